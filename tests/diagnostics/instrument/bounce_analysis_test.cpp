#include "analysis_fixture.h"
#include "sim/boards/physics/bounce.h"
#include "storage/formats/record_files.h"
#include "support/records/test_records.h"

#include <fstream>

using testing::HasSubstr;

namespace {

constexpr sim::Geophone kPhone{.frequency = 14, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};
constexpr int kOpen = 10, kLow = 20, kDead = 30;

// A bounce record of the spread, driven at 5 V by the internal test system, saved as the run would save it.
void SaveBounceRecord(int fileNumber)
{
    std::vector<sim::Trace> traces;
    for (int channel = 1; channel <= kTestChannels; ++channel) {
        sim::LineUnderTest line{.phone = kPhone};
        if (channel == kOpen)
            line.fault = sim::LineFault::Open;
        if (channel == kDead)
            line.fault = sim::LineFault::Dead;
        if (channel == kLow)
            line.phone.frequency = 10;
        traces.push_back(sim::BounceTrace({.drive = 5}, line, {}, channel));
    }
    auto record =
        MakeTestRecord(kTestChannels, 4000, 250'000, [&](int trace, int sample) { return traces[trace][sample]; });
    record->m_fileType = FileType::Seg2;
    std::ranges::fill(record->m_ScaleFactors, 1.0f);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*record, "C:\\QV\\TestResults", fileNumber, segY).Ok());
}

void WriteScript(const std::filesystem::path& folder, const std::string& bounceFit)
{
    std::ofstream(folder / "analys.txt")
        << "TITLE HALVORN GEOPHONE TEST\nSETUP 48 0 48\nTEST 1 Bounce\nSIGNAL_TYPE BOUNCE 5000 1\nDRIVE OUT ALL\n"
           "FILE 1\n"
        << bounceFit << "\n";
}

} // namespace

TEST_F(AnalysisFixture, TheBounceFitJudgesEachGeophoneOfTheSpread)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1100 13 15 0.6 0.8 0.3 0.5 0 0 9 0");
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    sim::Geophone low = kPhone;
    low.frequency = 10;
    const auto rows = Rows(report, "Chan    Resistance");
    for (int channel = 1; channel <= kTestChannels; ++channel) {
        if (channel == kDead) {
            EXPECT_FALSE(rows.contains(channel)) << "a dead channel shows no release";
            continue;
        }
        ASSERT_TRUE(rows.contains(channel)) << channel;
        const std::vector<std::string>& row = rows.at(channel);
        if (channel == kOpen) {
            EXPECT_THAT(row, testing::Contains(HasSubstr("OPEN"))) << channel;
            continue;
        }
        ASSERT_EQ(row.size(), 5u) << channel;
        const auto truth = sim::ExpectedBounce({.drive = 5}, {.phone = channel == kLow ? low : kPhone});
        EXPECT_NEAR(Number(row[0]), truth.resistance, 0.01 * truth.resistance) << channel;
        EXPECT_NEAR(Number(row[2]), truth.damping, 0.01) << channel;
        EXPECT_NEAR(Number(row[3]), truth.sensitivity, 0.01) << channel;
        EXPECT_EQ(Marked(row[1]), channel == kLow) << channel;
        EXPECT_NEAR(Number(row[1]), truth.frequency, 0.01 * truth.frequency) << channel;
    }
    EXPECT_THAT(report, HasSubstr("BOUNCE AMPLITUDE, mV: 5000"));
    EXPECT_THAT(report, testing::ContainsRegex("NATURAL FREQUENCY SPECIFICATION \\(    14.0\\+/-     1.0 Hz \\) +"
                                               "\\*\\*\\*FAILED"));
    EXPECT_THAT(Report("SHORT.RPT"), testing::ContainsRegex("FAILED CHANNEL\\(S\\):\n +20 +(9\\.99|10\\.00)"));
}

TEST_F(AnalysisFixture, ABounceFitLineWithTooFewValuesFails)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1100 13 15 0.6 0.8 0.3 0.5 0 0 9");
    ASSERT_TRUE(Analyse());
    EXPECT_THAT(Report("LONG.RPT"), HasSubstr("*** WRONG ANALYSIS BOUNCEFIT FORMAT"));
}
