#include "bounce_fixtures.h"
#include "widgets/continue_flag.h"

#include <gmock/gmock.h>

#include <chrono>

namespace {

using enum BounceParam;
using testing::HasSubstr;

constexpr int kChannels = 8;

// Two records: channel 1 a sound geophone twice, channel 2 a 10 Hz one and then not interpretable, 3 and 4 open
// lines (4 clipped), 5 never interpretable, 6 not in the test. Channels 7 and 8 are not in the record.
struct TwoRecords {
    CPlotLineRudTest plot{kChannels, TestOptions(), kFitLine};

    TwoRecords()
    {
        EXPECT_TRUE(plot.TakeFit(
            FitOf({GeophoneFit({1, 98, 14, 0.6, 1000, 0.4}), GeophoneFit({2, 97, 10, 0.7, 1100, 0.4}),
                   OtherFit(3, BounceOutcome::Open, false, 1e6), OtherFit(4, BounceOutcome::Open, true, 2e6),
                   OtherFit(5, BounceOutcome::NotEstimated), OtherFit(6, BounceOutcome::Skipped)})));
        EXPECT_TRUE(
            plot.TakeFit(FitOf({GeophoneFit({1, 96, 16, 0.7, 1200, 0.4}), OtherFit(2, BounceOutcome::NoSpec),
                                OtherFit(3, BounceOutcome::Open, false, 3e6),
                                OtherFit(4, BounceOutcome::Open, true, 2e6), OtherFit(5, BounceOutcome::NoOnset)})));
    }
};

// Each channel's means count only the records that fitted it, and its latest state decides what stands in its place.
TEST(BouncePlot, KeepsTheMeansOfWhatEachRecordFitted)
{
    TwoRecords run;
    const CPlotLineRudTest& plot = run.plot;
    EXPECT_EQ(plot.TestCount(), 2);
    EXPECT_EQ(plot.EstimationFailures(), 3);
    ASSERT_EQ(plot.RowCount(), 5) << "only the channels that were tested have rows";

    EXPECT_EQ(plot.GetStatText(0, Frequency), "15.0");
    EXPECT_EQ(plot.GetStatText(0, Damping), "0.65");
    EXPECT_EQ(plot.GetStatText(0, Resistance), "1100");
    EXPECT_EQ(plot.GetStatText(0, Sensitivity), "0.400");
    EXPECT_EQ(plot.GetStatText(0, Reliability), "97.0");
    EXPECT_EQ(plot.GetStatText(1, Frequency), "*** CAN NOT INTERPRET CHANNEL");
    EXPECT_EQ(plot.GetStatText(1, Damping), "");
    EXPECT_EQ(plot.GetStatText(2, Reliability), "OPEN CHANNEL");
    EXPECT_EQ(plot.GetStatText(2, Resistance), "2000000") << "an open line's resistance is still a mean";
    EXPECT_EQ(plot.GetStatText(2, Frequency), "");
    EXPECT_EQ(plot.GetOpenText(2), " OPEN CHANNEL");
    EXPECT_EQ(plot.GetOpenText(3), " CLIPPED (OPEN) CHANNEL");
    EXPECT_EQ(plot.GetOpenText(0), "");
    // Channel 1's 16 Hz fails the second record's frequency; channel 2's 10 Hz failed the first.
    EXPECT_EQ(plot.ResultText(Frequency), "FAILED");
    EXPECT_EQ(plot.ResultText(Damping), "PASSED");
    EXPECT_THAT(plot.StatusText(), HasSubstr("Total tests 2, Test displayed 2, ch#1: Resistance=1200 Ohm"));
}

// A stopped fit changes nothing; a spread without a geophone is said and leaves the statistics; the next record goes
// on from them.
TEST(BouncePlot, AStopOrASpreadWithoutGeophonesLeavesTheStatistics)
{
    TwoRecords run;
    CPlotLineRudTest& plot = run.plot;
    const std::string before = ReportOf(plot);
    const std::string status = plot.StatusText();

    EXPECT_FALSE(plot.TakeFit(FitOf({GeophoneFit({1, 90, 30, 0.1, 10, 0.1})}, BounceFitResult::Ending::Stopped)));
    EXPECT_EQ(ReportOf(plot), before);
    EXPECT_EQ(plot.StatusText(), status);

    EXPECT_TRUE(plot.TakeFit(FitOf({OtherFit(1, BounceOutcome::Open, false, 1e7), OtherFit(2, BounceOutcome::Open)},
                                   BounceFitResult::Ending::NoGeophones)));
    EXPECT_EQ(plot.StatusText(), "CAN NOT DETECT ANY GEOPHONES!");
    EXPECT_EQ(ReportOf(plot), before);

    EXPECT_TRUE(plot.TakeFit(FitOf({GeophoneFit({1, 98, 14, 0.6, 1100, 0.4})})));
    EXPECT_EQ(plot.TestCount(), 3);
    EXPECT_EQ(plot.GetStatText(0, Frequency), "14.7");
    EXPECT_THAT(plot.StatusText(), HasSubstr("Total tests 3"));
}

// Limits come from the words of the BOUNCEFIT line that are numbers, and from nowhere else.
TEST(BouncePlot, JudgesOnlyByTheLimitsTheLineGives)
{
    const BounceLimits full = BounceLimitsOf(BounceFitLineOf(CGeophoneAndCable{}));
    ASSERT_TRUE(full[1] && full[3] && full[0]);
    EXPECT_NEAR(full[1]->low, 12.6, 1e-9);
    EXPECT_NEAR(full[1]->high, 15.4, 1e-9);
    EXPECT_NEAR(full[3]->low, 288, 1e-9);
    EXPECT_EQ(full[0]->low, 80);
    EXPECT_GT(full[0]->high, 1e9) << "the reliability has no upper limit";

    // A set that names no resistance, sensitivity or reliability limits leaves those names in the line.
    constexpr char kPartial[] =
        "ANALYSIS BOUNCEFIT 14 BOTH 10 3 2.5 totalres_min totalres_max 13 15 0.6 0.8 sensitivity_min 0.5 fit_min "
        "fit_max 6 0";
    const BounceLimits partial = BounceLimitsOf(kPartial);
    EXPECT_FALSE(partial[0]);
    EXPECT_TRUE(partial[1]);
    EXPECT_TRUE(partial[2]);
    EXPECT_FALSE(partial[3]);
    EXPECT_FALSE(partial[4]);

    CPlotLineRudTest plot(2, TestOptions(), kPartial);
    ASSERT_TRUE(plot.TakeFit(FitOf({GeophoneFit({1, 10, 14, 0.7, 5, 9}), GeophoneFit({2, 10, 20, 0.7, 5, 9})})));
    EXPECT_EQ(plot.ResultText(Resistance), "PASSED");
    EXPECT_EQ(plot.ResultText(Sensitivity), "PASSED");
    EXPECT_EQ(plot.ResultText(Reliability), "PASSED");
    EXPECT_EQ(plot.ResultText(Frequency), "FAILED");
    const auto lines = plot.ReportLines();
    const auto row = [&](int channel) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(fmt::sprintf("%7d  ", channel));
        });
        return found == lines.end() ? std::string() : *found;
    };
    EXPECT_EQ(row(1), "      1    14.0    0.700         9.000             5          10.0 \n");
    EXPECT_EQ(row(2), "      2    20.0*   0.700         9.000             5          10.0 \n");
}

// The statistics file lists the rows in display order with the open lines' texts; the CSV names a clipped line
// CLIPPED, not OPEN CHANNEL; the log report counts each channel's failures.
TEST(BouncePlot, WritesTheStatisticsTheCsvAndTheReport)
{
    TwoRecords run;
    EXPECT_EQ(ReportOf(run.plot),
              "GEOPHONE SPEC: Spread A\n"
              "TOTAL TESTS 2\n"
              "BOUNCE AMPLITUDE, mV 5000\n"
              "CHANNEL FREQUENCY(Hz)  DAMPING RESISTANCE(Ohms) SENSITIVITY(V/cm/sec) RELIABILITY(%)\n"
              "1      15.0          0.65        1100                0.400             97.0\n"
              "2 *** CAN NOT INTERPRET CHANNEL\n"
              "3 OPEN CHANNEL\n"
              "4 CLIPPED (OPEN) CHANNEL\n"
              "5 *** CAN NOT INTERPRET CHANNEL\n");

    std::ostringstream csv;
    ASSERT_TRUE(run.plot.WriteCsvReport(csv));
    EXPECT_EQ(csv.str(), "CHANNEL, RESISTANCE(Ohms), RELIABILITY(%), FREQUENCY(Hz), POSITION(m), STATUS\n"
                         "1, 1200.0, 96.0, 16.0, 5.00, GEOPHONE DETECTED\n"
                         "2, 0.0, 0.0, 0.0, 0.00, CAN NOT INTERPRET CHANNEL\n"
                         "3, 3000000.0, 0.0, 0.0, 0.00, OPEN CHANNEL\n"
                         "4, 2000000.0, 0.0, 0.0, 0.00, CLIPPED\n"
                         "5, 0.0, 0.0, 0.0, 0.00, CAN NOT INTERPRET CHANNEL\n");
    EXPECT_FALSE(CPlotLineRudTest(4, TestOptions(), kFitLine).WriteCsvReport(csv)) << "nothing before a record";

    const auto lines = run.plot.ReportLines();
    EXPECT_EQ(lines[2], "GEOPHONE FREQUENCY TEST:       FAILED\n");
    EXPECT_THAT(lines, testing::Contains("      4  CLIPPED (OPEN) CHANNEL\n"));
    EXPECT_THAT(lines, testing::Contains("\nTOTAL TESTS: 2\nTOTAL GEOPHONE ESTMATION FAILURES 3\n"));
    // Channel 1 failed the frequency once (16 Hz), channel 2 once (10 Hz).
    EXPECT_THAT(lines, testing::Contains("      1      1*        0              0                0            0 \n"));
    EXPECT_THAT(lines, testing::Contains("      2      1*        0              0                0            0 \n"));
}

// Simulated geophones through the whole fit: the sound ones read their values, the odd one fails its frequency, and
// the open line is named.
TEST(BouncePlot, FitsASimulatedSpread)
{
    const sim::Geophone odd{.frequency = 10, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};
    const auto record = BounceRecord({{.phone = kPhone14},
                                      {.phone = kPhone14},
                                      {.phone = kPhone14},
                                      {.phone = odd},
                                      {.fault = sim::LineFault::Open}});
    CPlotLineRudTest plot(5, TestOptions(), kFitLine);
    ASSERT_TRUE(plot.ProcessTestRecord(*record, {}));
    const sim::BounceTruth truth = sim::ExpectedBounce({.drive = 5}, {.phone = kPhone14});
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(std::stod(plot.GetStatText(row, Frequency)), truth.frequency, 0.01 * truth.frequency + 0.05);
        EXPECT_NEAR(std::stod(plot.GetStatText(row, Resistance)), truth.resistance, 0.01 * truth.resistance + 0.5);
    }
    EXPECT_NEAR(std::stod(plot.GetStatText(3, Frequency)), 10, 0.15);
    EXPECT_EQ(plot.GetOpenText(4), " OPEN CHANNEL");
    EXPECT_EQ(plot.ResultText(Frequency), "FAILED");
}

// The operator's Stop reaches a fit under way through the continue flag, which the fit reads before each channel.
TEST(BouncePlot, AStopEndsTheFitWithinASecond)
{
    std::vector<sim::LineUnderTest> lines(24, {.phone = kPhone14});
    const auto record = BounceRecord(lines);
    CPlotLineRudTest plot(24, TestOptions(), kFitLine);
    SetContinueFlag(true);
    int calls = 0;
    std::chrono::steady_clock::time_point stopped{};
    const bool taken = plot.ProcessTestRecord(*record, [&](int percent) {
        if (++calls == 10) {
            stopped = std::chrono::steady_clock::now();
            SetContinueFlag(false);
        }
        return ReportProgressAndCheckCancel(std::max(percent, 1));
    });
    const auto took = std::chrono::steady_clock::now() - stopped;
    EXPECT_FALSE(taken);
    EXPECT_GE(calls, 10);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_FALSE(plot.HasResults()) << "a stopped fit leaves nothing";
    EXPECT_TRUE(ContinueFlag()) << "the stop is taken once";
}

} // namespace
