#include "diagnostics/geophone/bounce_fit.h"
#include "sim/boards/physics/bounce.h"

#include <gmock/gmock.h>

namespace {

using testing::DoubleNear;

constexpr char kLine[] = "ANALYSIS BOUNCEFIT 14 OUTLIERS 10 7.5 2.5 200 2000 13 15 0.6 0.8 0.3 0.5 0 0 9 0\n";

// A spread of 14 Hz geophones with one of every kind of trouble.
struct Spread {
    std::vector<sim::Trace> traces;
    std::vector<BounceInput> inputs;

    void Add(const sim::LineUnderTest& line, bool active = true)
    {
        traces.push_back(sim::BounceTrace({.drive = 5}, line, {}, traces.size() + 1));
        inputs.push_back({.channel = static_cast<int>(inputs.size()) + 1, .active = active});
    }
    std::span<const BounceInput> Inputs()
    {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i].samples = traces[i];
        return inputs;
    }
};

constexpr sim::Geophone kPhone{.frequency = 14, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};

BounceSettings Settings(std::string_view line = kLine)
{
    return {.line = *ParseBounceFitLine(line), .sampleIntervalUs = 250, .driveMillivolts = 5000};
}

TEST(BounceFit, ReadsTheLine)
{
    const auto line = ParseBounceFitLine(kLine);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->markMode, MarkMode::Outliers);
    EXPECT_EQ(line->openThreshold, 10000);
    EXPECT_EQ(line->resistance.Reference(), 1100);
    EXPECT_EQ(line->frequency.HalfWidth(), 1);
    EXPECT_EQ(line->massGrams, 9);
    EXPECT_FALSE(line->onePass);
    EXPECT_TRUE(ParseBounceFitLine("ANALYSIS BOUNCEFIT 14 RANGE -10 7.5 2.5 a 2 3 4 5 6 7 8 0 0 9 1")->onePass);
    EXPECT_FALSE(ParseBounceFitLine("ANALYSIS BOUNCEFIT 14 RANGE 10 7.5 2.5 1 2 3 4 5 6 7 8 0 0 9"));
}

TEST(BounceFit, JudgesEachChannelOfASpread)
{
    Spread spread;
    for (int i = 0; i < 4; ++i)
        spread.Add({.phone = kPhone});
    spread.Add({.phone = {.frequency = 10, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9}});
    spread.Add({.fault = sim::LineFault::Open});
    spread.Add({.fault = sim::LineFault::Dead});
    spread.Add({.phone = kPhone}, false);
    spread.Add({.phone = kPhone});
    for (float& sample : spread.traces.back()) // beyond the converter's range
        sample = std::max(sample, -350.0f);
    // An open line held at the converter's limit for the rest of the record: its plateau has no end.
    spread.Add({.fault = sim::LineFault::Open});
    for (float& sample : spread.traces.back())
        sample = std::max(sample, -350.0f);
    ASSERT_EQ(spread.traces.back().back(), -350.0f) << "the fixture clips to the end";

    const auto settings = Settings();
    const auto truth = sim::ExpectedBounce({.drive = 5}, {.phone = kPhone});
    const BounceFitResult result = FitBounceRecord(spread.Inputs(), 4000, settings);
    ASSERT_EQ(result.ending, BounceFitResult::Ending::Done);
    EXPECT_EQ(result.activeChannels, 9);
    for (int i = 0; i < 4; ++i) {
        const ChannelFit& fit = result.channels[i];
        ASSERT_EQ(fit.outcome, BounceOutcome::Geophone) << i;
        EXPECT_THAT(fit.frequency, DoubleNear(truth.frequency, 0.01 * truth.frequency));
        EXPECT_THAT(fit.damping, DoubleNear(truth.damping, 0.01 * truth.damping));
        EXPECT_THAT(fit.totalRes, DoubleNear(truth.resistance, 0.01 * truth.resistance));
        EXPECT_THAT(fit.sensitivity, DoubleNear(truth.sensitivity, 0.02 * truth.sensitivity));
        EXPECT_GT(fit.fit, 95);
    }
    EXPECT_THAT(result.channels[4].frequency, DoubleNear(10, 0.1)) << "started from the median geophone";
    EXPECT_EQ(result.channels[5].outcome, BounceOutcome::Open);
    EXPECT_FALSE(result.channels[5].clipped);
    EXPECT_EQ(result.channels[6].outcome, BounceOutcome::NoOnset) << "a dead channel has no release";
    EXPECT_EQ(result.channels[7].outcome, BounceOutcome::Skipped);
    EXPECT_EQ(result.channels[8].outcome, BounceOutcome::Open);
    EXPECT_TRUE(result.channels[8].clipped);
    EXPECT_EQ(result.channels[9].outcome, BounceOutcome::Open);
    EXPECT_TRUE(result.channels[9].clipped);
    EXPECT_EQ(result.channels[9].totalRes, std::numeric_limits<double>::infinity()) << "no step to measure it by";
    EXPECT_EQ(result.failedChannels, 4) << "the open, the dead and the two clipped lines";
    ASSERT_TRUE(result.medians);
}

TEST(BounceFit, ASpreadWithoutGeophonesAndAStop)
{
    Spread open;
    for (int i = 0; i < 3; ++i)
        open.Add({.fault = sim::LineFault::Open});
    const auto none = FitBounceRecord(open.Inputs(), 4000, Settings());
    EXPECT_EQ(none.ending, BounceFitResult::Ending::NoGeophones);
    EXPECT_EQ(none.failedChannels, 3);

    Spread phones;
    for (int i = 0; i < 3; ++i)
        phones.Add({.phone = kPhone});
    auto settings = Settings();
    int asked = 0;
    settings.proceed = [&](int) { return ++asked < 2; };
    EXPECT_EQ(FitBounceRecord(phones.Inputs(), 4000, settings).ending, BounceFitResult::Ending::Stopped);
    EXPECT_EQ(asked, 2) << "the first pass only estimates, and the stop comes in the fitting pass";

    settings.proceed = {};
    settings.sampleIntervalUs = 0;
    EXPECT_EQ(FitBounceRecord(phones.Inputs(), 4000, settings).ending, BounceFitResult::Ending::BadInterval);
}

TEST(BounceFit, AnyNumberOfWorkersGivesTheSerialResultsInOrder)
{
    // Geophones that differ, so that a channel fitted from another's state or start would show it, among the troubles.
    Spread spread;
    for (int i = 0; i < 24; ++i) {
        sim::LineUnderTest line{.phone = kPhone};
        line.phone.frequency = 9 + i % 7;
        line.phone.resistance = 400 + 90 * i;
        line.fault = i == 3 ? sim::LineFault::Open : i == 8 ? sim::LineFault::Dead : sim::LineFault::None;
        spread.Add(line, i != 11);
    }
    spread.inputs[14].selected = false;
    for (float& sample : spread.traces[17])
        sample = std::max(sample, -350.0f);

    struct Run {
        BounceFitResult result;
        std::vector<std::pair<int, int>> told; // pass, channel
        std::vector<int> percents;
    };
    const auto fit = [&](int workers, int stopAt = 0) {
        Run run;
        auto settings = Settings();
        settings.workers = workers;
        settings.status = [&](int pass, int channel) { run.told.emplace_back(pass, channel); };
        settings.proceed = [&](int percent) {
            run.percents.push_back(percent);
            return stopAt == 0 || static_cast<int>(run.percents.size()) < stopAt;
        };
        run.result = FitBounceRecord(spread.Inputs(), 4000, settings);
        return run;
    };
    const Run serial = fit(1);
    ASSERT_EQ(serial.result.ending, BounceFitResult::Ending::Done);
    EXPECT_EQ(serial.result.channels[17].outcome, BounceOutcome::Open);
    EXPECT_EQ(serial.result.channels[14].outcome, BounceOutcome::NotSelected);
    EXPECT_EQ(serial.told.size(), 2 * 22u) << "both passes tell of each channel they fit";
    const Run stopped = fit(1, 10);
    ASSERT_EQ(stopped.result.ending, BounceFitResult::Ending::Stopped);
    EXPECT_EQ(stopped.percents.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(stopped.result.channels[i], serial.result.channels[i]) << i;
    for (std::size_t i = 9; i < spread.inputs.size(); ++i)
        EXPECT_EQ(stopped.result.channels[i].outcome, BounceOutcome::Skipped) << "not reached: " << i;

    for (const int workers : {0, 3, 8}) {
        const Run parallel = fit(workers);
        EXPECT_EQ(parallel.result.ending, serial.result.ending);
        EXPECT_EQ(parallel.result.medians, serial.result.medians) << workers;
        EXPECT_EQ(parallel.result.failedChannels, serial.result.failedChannels);
        for (std::size_t i = 0; i < spread.inputs.size(); ++i)
            EXPECT_EQ(parallel.result.channels[i], serial.result.channels[i]) << workers << " workers, trace " << i;
        EXPECT_EQ(parallel.told, serial.told);
        EXPECT_EQ(parallel.percents, serial.percents);

        const Run parallelStop = fit(workers, 10);
        EXPECT_EQ(parallelStop.percents, stopped.percents);
        for (std::size_t i = 0; i < spread.inputs.size(); ++i)
            EXPECT_EQ(parallelStop.result.channels[i], stopped.result.channels[i])
                << workers << " workers, trace " << i;
    }
}

// A line is open only above the threshold. A sensitive light geophone swings so far that its first lobe looks like
// the start of an open line's decay, and two exponentials fit it with a step of some 6000 ohms: such a channel is one
// whose parameters cannot be estimated, while a true open line still reads open.
TEST(BounceFit, NoLineBelowTheOpenThresholdIsReadOpen)
{
    std::vector<sim::Trace> traces;
    std::vector<BounceInput> inputs;
    for (int i = 0; i < 24; ++i) {
        sim::LineUnderTest line;
        if (i == 23)
            line.phone = {.sensitivity = 0.55, .mass = 6};
        if (i == 4)
            line.fault = sim::LineFault::Open;
        traces.push_back(sim::BounceTrace({.drive = 1}, line, {.length = 4096, .release = 800.4}, i + 11));
        inputs.push_back({.channel = i + 1, .active = true});
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i].samples = traces[i];
    const BounceSettings settings{
        .line =
            *ParseBounceFitLine("ANALYSIS BOUNCEFIT 14 OUTLIERS 10 3 2.5 288 352 12.6 15.4 0.375 0.625 0.45 0.55 80 "
                                "100 6 1\n"),
        .sampleIntervalUs = 250,
        .driveMillivolts = 1000};
    const BounceFitResult result = FitBounceRecord(inputs, 4096, settings);
    ASSERT_EQ(result.ending, BounceFitResult::Ending::Done);
    EXPECT_NE(result.channels[23].outcome, BounceOutcome::Open) << result.channels[23].totalRes << " ohm";
    EXPECT_EQ(result.channels[4].outcome, BounceOutcome::Open);
    for (std::size_t i = 0; i < result.channels.size(); ++i) {
        if (const ChannelFit& fit = result.channels[i]; fit.outcome == BounceOutcome::Open && !fit.clipped) {
            EXPECT_GT(fit.totalRes, 10000) << "channel " << i + 1;
        }
    }
}

} // namespace
