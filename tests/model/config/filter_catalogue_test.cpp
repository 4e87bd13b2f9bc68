#include "model/config/init_info.h"
#include "model/record/filt.h"
#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

namespace {

class FilterCatalogue : public testing::Test {
protected:
    FilterCatalogue()
    {
        std::filesystem::create_directories(folder);
        setenv("HALVORN_PROGRAM_DIR", TestHome().c_str(), 1);
    }
    ~FilterCatalogue() override { unsetenv("HALVORN_PROGRAM_DIR"); }

    void WriteFilter(const std::string& file, std::size_t size)
    {
        WriteWholeFile(folder / file, ByteWriter().Text("LOW_CUT_FILTER 10 12", size).Data());
    }

    bool Read(const std::vector<std::string>& files)
    {
        ByteWriter master;
        for (const std::string& file : files)
            master.Text(file, 100);
        WriteWholeFile(folder / "iir_mast.pq_", master.Data());
        return config.ReadFilterCatalogue();
    }

    const std::filesystem::path folder = TestHome() / "FILTERS";
    CInitInfo config;
};

TEST_F(FilterCatalogue, EndsAtTheFirstBadFileOrTheTwentyFifth)
{
    const std::string good(100, 'n'); // fills its record, without a zero
    WriteFilter(good, 480);
    WriteFilter("short", 479);
    EXPECT_TRUE(Read(std::vector(27, good)));
    EXPECT_EQ(config.GetNumFilters(), 25);
    EXPECT_FALSE(Read({good, good, "missing", good}));
    EXPECT_EQ(config.GetNumFilters(), 2);
    EXPECT_TRUE(Read({good, "short", good}));
    EXPECT_EQ(config.GetNumFilters(), 1);

    EXPECT_EQ(config.GetFilterDisplayName(0), "LOW_CUT_FILTER 10");
    EXPECT_EQ(config.GetFilterDisplayName(1), "");
    EXPECT_FALSE(config.IsFilterValidForSampleRate(11, 0) || config.IsFilterValidForSampleRate(0, -1));
}

TEST_F(FilterCatalogue, PassesTheSignalWhenNothingLoads)
{
    EXPECT_FALSE(config.ReadFilterCatalogue());
    WriteFilter("short", 400);
    WriteFilter("../outside", 480);
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{}, {"missing"}, {"short"}, {""}, {"..\\outside"}, {"../outside"}}) {
        config.m_Filters.clear();
        EXPECT_FALSE(Read(files));
        ASSERT_EQ(config.GetNumFilters(), 2);
        EXPECT_EQ(config.GetFilterDisplayName(1), "FILTER OUT");
        EXPECT_TRUE(config.IsFilterValidForSampleRate(10, 1));
        EXPECT_EQ(config.m_Filters[0].m_fCoefficients[10], FilterCoefficients{1.0f});
    }
}

TEST_F(FilterCatalogue, LoadsTheStandInFiltersExactly)
{
    std::filesystem::copy(BuildFolder() / "standin/FILTERS", folder);
    const ProgramRun judge = RunPython("tests/model/config/judge_filters.py", {folder});
    ASSERT_EQ(judge.exitCode, 0) << judge.errors;

    ASSERT_TRUE(config.ReadFilterCatalogue());
    std::string loaded;
    for (int filter = 0; filter < config.GetNumFilters(); ++filter) {
        EXPECT_TRUE(CFilt().Parse(config.GetFilterFileName(filter)));
        for (int rate = 0; rate < kNumSampleRates; ++rate) {
            loaded += fmt::sprintf("%s %d %d", config.GetFilterFileName(filter), kSampleIntervalsNs[rate],
                                   config.IsFilterValidForSampleRate(rate, filter));
            for (int i = 0; i < kNumFilterCoefficients; ++i)
                loaded += fmt::sprintf(" %.9e", config.GetFilterCoefficient(filter, rate, i));
            loaded += '\n';
        }
    }
    EXPECT_THAT(loaded, testing::StartsWith("FILTER OUT 20833 1 1.000000000e+00 0.0"));
    EXPECT_EQ(loaded, judge.output);
}

// No tape drives, and an operator who never touches them.
struct NoTapes : TapeDriveHost {
    std::vector<TapeDriveSlot> FindTapeDrives() override { return {}; }
    bool EditTapeDrives(TapeSettings&) override { return false; }
    void SetTapeCapacities(const std::array<int, kMaxTapeDrives>&) override {}
};

TEST_F(FilterCatalogue, TheStartUpReadsIt)
{
    WriteFilter("low", 480);
    ByteWriter master;
    WriteWholeFile(folder / "iir_mast.pq_", master.Text("low", 100).Data());
    NoTapes tapes;
    ASSERT_EQ(config.ReadIniFile(tapes), CInitInfo::ReadResult::Done);
    ASSERT_EQ(config.GetNumFilters(), 1);
    EXPECT_EQ(config.GetFilterFileName(0), "LOW_CUT_FILTER 10 12");
}

TEST(FilterDescription, ParsesWhatItWrites)
{
    const std::pair<const char*, const char*> cases[]{{"LOW_CUT_FILTER 10 12", "LOW_CUT_FILTER 10 12"},
                                                      {"HIGH_CUT_FILTER  250Hz\r\n24", "HIGH_CUT_FILTER 250 24"},
                                                      {"HIGH_CUT_FILTER 250", "HIGH_CUT_FILTER 250 0"},
                                                      {"NOTCH_FREQUENCY 60 9", "NOTCH_FREQUENCY 60"},
                                                      {"ANYTHING OUTPUT", "OUT"},
                                                      {"BAND_PASS 10 20", nullptr},
                                                      {"NOTCH_FREQUENCY", nullptr},
                                                      {"", nullptr}};
    for (const auto& [text, written] : cases) {
        CFilt filter{FilterType{4}, 1, 1};
        EXPECT_EQ(filter.Parse(text), written != nullptr) << text;
        EXPECT_EQ(filter.GetText(), written ? written : "INVALID FILTER");
    }
}

} // namespace
