#include "analysis_fixture.h"
#include "storage/formats/record_files.h"
#include "support/records/test_records.h"

#include <fstream>
#include <numbers>

using testing::HasSubstr;

namespace {

constexpr double kSineHz = 31.25, kIntervalS = 250e-6;
constexpr int kSamples = 4096;

void SaveSineRecord(int fileNumber, const std::function<std::pair<double, double>(int channel)>& amplitudeAndLag)
{
    auto record = MakeTestRecord(kTestChannels, kSamples, 250'000, [&](int trace, int sample) {
        const auto [amplitude, lagDegrees] = amplitudeAndLag(trace + 1);
        return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * kSineHz * sample * kIntervalS -
                                                       lagDegrees * std::numbers::pi / 180));
    });
    record->m_fileType = FileType::Seg2;
    std::ranges::fill(record->m_ScaleFactors, 1.0f);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*record, "C:\\QV\\TestResults", fileNumber, segY).Ok());
}

void WriteScript(const std::filesystem::path& folder, std::string_view body)
{
    std::ofstream(folder / "analys.txt")
        << "TITLE HALVORN LINE TEST\nSETUP 48 0 48\nTEST 1 Lines\nSIGNAL_TYPE SINE 31.25 500 0\n"
           "ACTIVE_CHANNELS ALL 1-48\n"
        << body;
}

// What the input of a line of impedance z shows, against the level of the board's reference inputs: the
// divider of the test network that the analysis undoes.
double MeasuredLevel(double z, double reference)
{
    const double a = 10000, b = 10000, c = 48780, d = 1000;
    const double source = reference / (a / (a + c) + b / (b + d));
    return z * source * (2 * a * b + a * d + b * c) /
           (a * b * c + a * b * d + a * c * d + b * c * d + z * (a * b + a * d + b * c + c * d));
}

// The level that each line of a board of eight shows in the measuring record, for its leakage resistance in
// kilohm, when the reference record showed `reference` on all of them: the board's common return settles
// with the current that every line draws.
std::array<double, 8> LeakageLevels(const std::array<double, 8>& kiloOhm, double reference)
{
    constexpr double share = 0.9287912393124411;
    const double r = reference * share;
    std::array<double, 8> v{};
    double common = -10.0 / 11.0 * r;
    for (int iteration = 0; iteration < 50; ++iteration) {
        double sum = 0;
        for (std::size_t j = 0; j < 8; ++j) {
            v[j] = kiloOhm[j] * (r - 5.87 * common) / (48.7 + 5.87 * kiloOhm[j]);
            sum += v[j] / kiloOhm[j] - r;
        }
        common = 10.0 / 11.0 * sum / 8;
    }
    return v;
}

} // namespace

TEST_F(AnalysisFixture, TheImpedanceOfEachLineIsMeasuredAgainstTheReferencesOfItsBoard)
{
    std::filesystem::create_directories(Results());
    // Odd channels are the lines, even ones the board's references at 100 mV; line 11 has 1500 ohm, line 21
    // lags its board by 5 degrees more than it should.
    SaveSineRecord(1, [](int channel) -> std::pair<double, double> {
        if (channel % 2 == 0)
            return {100, 0};
        return {MeasuredLevel(channel == 11 ? 1500 : 1000, 100), channel == 21 ? 5 : 0};
    });
    WriteScript(Results(), "FILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS IMPEDANCE 900 1100 -2 2\n");
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    const auto rows = Rows(report, "CHAN          IMPEDANCE (ohm)");
    ASSERT_EQ(rows.size(), 24u);
    for (const auto& [channel, row] : rows) {
        ASSERT_EQ(channel % 2, 1) << channel;
        ASSERT_GE(row.size(), 2u) << channel;
        EXPECT_NEAR(Number(row[0]), channel == 11 ? 1500 : 1000, 2) << channel;
        EXPECT_NEAR(std::abs(Number(row[1])), channel == 21 ? 5 : 0, 0.05) << channel;
        EXPECT_EQ(Marked(row[0]), channel == 11) << channel;
        EXPECT_EQ(Marked(row[1]), channel == 21) << channel;
    }
    EXPECT_THAT(report, testing::ContainsRegex("IMPEDANCE SPECIFICATION \\(    1000.0 \\+/-    100.0 ohm \\) +"
                                               "\\*\\*\\*FAILED"));
    // The failed lines count toward the run's verdict.
    EXPECT_THAT(Report("SHORT.RPT"), HasSubstr("1 TEST(S) FAILED"));
}

TEST_F(AnalysisFixture, AnImpedanceLineWithoutItsFourLimitsIsRefused)
{
    std::filesystem::create_directories(Results());
    SaveSineRecord(1, [](int) { return std::pair{100.0, 0.0}; });
    WriteScript(Results(), "FILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS IMPEDANCE 900 1100 -2\n");
    ASSERT_TRUE(Analyse());
    EXPECT_THAT(frame.LogLines(), testing::Contains("*** INVALID ANALYSIS IMPEDANCE LINE IN ANALYSIS SCRIPT FILE\n"));
    EXPECT_THAT(Report("LONG.RPT"), HasSubstr("...SKIPPED"));
}

TEST_F(AnalysisFixture, TheLeakageTestNamesTheLeakyLinesAndFailsABoardWithoutReference)
{
    std::filesystem::create_directories(Results());
    // Board 2 (channels 9-16) has a line of 2 megohm (channel 12) and one of 10 (channel 14); the rest hold.
    // Board 6 (channels 41-48) gave nothing in the reference record.
    std::array<double, 8> board2{};
    board2.fill(1e7);
    board2[3] = 2000;
    board2[5] = 10000;
    std::array<double, 8> healthy{};
    healthy.fill(1e7);
    const auto leaky = LeakageLevels(board2, 200), sound = LeakageLevels(healthy, 200);
    SaveSineRecord(1, [](int channel) { return std::pair{channel > 40 ? 0.0 : 200.0, 0.0}; });
    SaveSineRecord(2, [&](int channel) {
        const auto j = static_cast<std::size_t>((channel - 1) % 8);
        return std::pair{channel >= 9 && channel <= 16 ? leaky[j] : sound[j], 0.0};
    });
    WriteScript(Results(),
                "CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20\n"
                "FILE 2\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20\n");
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    std::istringstream lines(report.substr(std::min(report.find("CHANNEL    RESISTANCE (MOHM)"), report.size())));
    std::map<int, std::string> rows;
    for (std::string line; std::getline(lines, line) && !line.starts_with("LINE LEAKAGE");)
        if (std::smatch match; std::regex_match(line, match, std::regex(R"( *(\d+) +(\S+))")))
            rows[std::stoi(match[1].str())] = match[2].str();
    ASSERT_EQ(rows.size(), 48u);
    for (const auto& [channel, value] : rows) {
        if (channel == 12) {
            EXPECT_TRUE(Marked(value)) << value;
            EXPECT_NEAR(Number(value), 2.0, 0.1);
        } else if (channel == 14) {
            EXPECT_FALSE(Marked(value)) << value;
            EXPECT_NEAR(Number(value), 10.0, 0.5);
        } else if (channel > 40) {
            // No number is no sound line.
            EXPECT_TRUE(value.ends_with("nan***")) << channel << " " << value;
        } else {
            EXPECT_TRUE(value.starts_with(">20[")) << channel << " " << value;
        }
    }
    EXPECT_THAT(report, testing::ContainsRegex("LINE LEAKAGE SPECIFICATION \\( >      5.0 MOHM \\) +\\*\\*\\*FAILED"));
    EXPECT_THAT(report, HasSubstr("WORST CASE CHN: 12  2.00 MOHM"));
    // The eight lines of no number fail with the leaky one.
    EXPECT_THAT(Report("SHORT.RPT"), HasSubstr("TOTAL NUMBER OF FAILED CHANNEL IS 9."));
}

TEST_F(AnalysisFixture, TheLeakageTestNeedsItsConnectionAndWindowedSpectra)
{
    std::filesystem::create_directories(Results());
    SaveSineRecord(1, [](int) { return std::pair{200.0, 0.0}; });
    WriteScript(Results(),
                "FILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20\nTEST 2 Again\nCONNECT_INPUT EXTERNAL\n"
                "FILE 1\nANALYSIS CABLE_LEAKAGE 5 20\n");
    ASSERT_TRUE(Analyse());
    EXPECT_THAT(frame.LogLines(),
                testing::IsSupersetOf({"*** CABLE LEAKAGE TEST REQUIRES CONNECT_INPUT LINE IN SCRIPT FILE\n",
                                       "*** CABLE LEAKAGE TEST REQUIRES ANALYSIS DO_WINDOWFFT LINE IN SCRIPT FILE\n"}));
    EXPECT_THAT(Report("SHORT.RPT"), HasSubstr("2 TEST(S) SKIPPED"));
}
