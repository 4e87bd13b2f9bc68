#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/commands/simple_filters.h"
#include "processing/commands/spike_filter.h"
#include "processing/trace_operations.h"
#include "support/harness/tools.h"
#include "test_block.h"

#include <gmock/gmock.h>

namespace {

using testing::Each;
using testing::ElementsAre;

CCorrelationFilter CorrelationWithChannel(int pilotChannel)
{
    CCorrelationFilter filter;
    filter.m_iPilotChannel = pilotChannel;
    filter.m_fPilotLenInSec = 1;
    return filter;
}

TEST(Correlation, EqualsTheDirectSum)
{
    Trace pilot = Sweep(2500, 1e6), data = Sweep(2500, 5e5, 300);
    std::ranges::transform(data, Sweep(2500, -2e5, 1100), data.begin(), std::plus{});
    const Trace sweepAlone = pilot;
    pilot[1400] = 9e6; // after the sweep, so no part of it

    TestBlock block({pilot, data});
    ASSERT_EQ(CorrelationWithChannel(1).Apply(block), ApplyResult::Applied);
    ASSERT_EQ(block.outputSampleCount, 1500);
    EXPECT_EQ(block.appliedFlags, Applied::kCorrelation);
    for (const auto& [in, out] : {std::pair{sweepAlone, block.out[0]}, {data, block.out[1]}}) {
        std::vector<double> direct(1500);
        for (int lag = 0; lag < 1500; ++lag) {
            for (int k = 0; k < 1000; ++k)
                direct[lag] += double{in[lag + k]} * pilot[k] / (262144.0 * 1000);
        }
        EXPECT_THAT(std::vector<double>(out.begin(), out.begin() + 1500),
                    testing::Pointwise(testing::DoubleNear(1e-5 * std::ranges::max(direct)), direct));
    }
}

TEST(Correlation, PilotQualityDoesNotDependOnTheAmplitude)
{
    const ProgramRun judge = RunPython("tests/processing/pilot_quality.py");
    ASSERT_EQ(judge.exitCode, 0) << judge.errors;
    const double expected = std::stod(judge.output);
    for (const auto& [counts, quality] : {std::pair{1e4, expected}, {4e6, expected}, {0.0, 0.0}}) {
        TestBlock block({Sweep(2500, counts)});
        ASSERT_EQ(CorrelationWithChannel(1).Apply(block), ApplyResult::Applied);
        EXPECT_NEAR(block.qcValue, quality, 1e-4 * expected) << counts;
    }
}

TEST(Correlation, RefusesAPilotThatDoesNotFit)
{
    TestBlock noListenTime({Sweep(1000, 1)}), block({Sweep(2000, 1)});
    EXPECT_EQ(CorrelationWithChannel(1).Apply(noListenTime), ApplyResult::NotStarted);
    EXPECT_EQ(CorrelationWithChannel(2).Apply(block), ApplyResult::NotStarted);
    EXPECT_EQ(block.out, block.in);

    auto filter = CorrelationWithChannel(1);
    filter.m_bUseCurrentHardwarePilot = true;
    filter.m_fPilotQualityCalibrationFactor = 0;
    EXPECT_EQ(filter.Apply(block), ApplyResult::NotStarted);
    block.hardwarePilotChannel = 1;
    EXPECT_EQ(filter.Apply(block), ApplyResult::Applied);
    EXPECT_EQ(block.qcValue, -1);
}

TEST(Filter, ALargeBlockFiltersEachSelectedChannelOnceAndNoOther)
{
    const Trace sweep = Sweep(16384, 1000);
    TestBlock block(std::vector(100, sweep));
    std::vector<std::uint16_t> channels;
    for (std::uint16_t channel = 200; channel > 100; --channel)
        channels.push_back(channel);
    block.channelNumbers = channels;
    auto filter = OnChannels<CHighPassFilter>("111-200");
    filter.SetCutFrequency(40);
    filter.SetRollOffDb(48);
    ASSERT_EQ(filter.Apply(block), ApplyResult::Applied);

    Trace filtered(sweep.size());
    DesignLowCutFilter(block.sampleIntervalNs, 40, 48).Apply(sweep, filtered);
    for (int trace = 0; trace < 100; ++trace) {
        EXPECT_TRUE(block.out[trace] == (trace < 90 ? filtered : sweep)) << trace;
        EXPECT_TRUE(block.in[trace] == sweep) << trace;
    }
    EXPECT_EQ(block.appliedFlags, Applied::kLowCut);
}

TEST(Filter, StillCopiesTheInputWhenItDoesNotRun)
{
    CZeroFilter disabled;
    disabled.SetEnable(false);
    TestBlock first({Trace{1, 2}}), second({Trace{1, 2}});
    EXPECT_EQ(disabled.Apply(first), ApplyResult::Disabled);
    EXPECT_EQ(CLowPassFilter().Apply(second), ApplyResult::NotStarted);
    EXPECT_EQ(first.out, first.in);
    EXPECT_EQ(second.out, second.in);

    second.outputTraces = {};
    EXPECT_EQ(CZeroFilter().Apply(second), ApplyResult::Failed);
}

TEST(SimpleFilters, GiveTheirSamples)
{
    const auto applied = [](CGenericCmd&& command, Trace trace) {
        TestBlock block({std::move(trace)});
        EXPECT_EQ(command.Apply(block), ApplyResult::Applied);
        return block.out[0];
    };
    CScaleFilter scale;
    scale.DecreaseParam1(100);
    EXPECT_THAT(applied(std::move(scale), {1, -2}), ElementsAre(-9, 18));
    EXPECT_THAT(applied(CMaximizeFilter(), {0, 2, 0, -5, 1}), ElementsAre(0, -5, 0, -5, -5));
    EXPECT_THAT(applied(CMaximizeFilter(), {-3, 3}), ElementsAre(3, 3));
    EXPECT_THAT(applied(CTimeShiftFilter(), {0, 1, 2, 3}), ElementsAre(1, 0, 1, 2));
    EXPECT_THAT(applied(CTimeShiftFilter(), {0, 1, 2, 3, 4}), ElementsAre(2, 1, 0, 1, 2));
    EXPECT_THAT(applied(CZeroFilter(), {1, 2}), Each(0));

    Trace even = {1, 2, 3, 4, 5, 6}, odd = {1, 2, 3, 4, 5, 6, 7};
    MirrorFirstHalf(even);
    MirrorFirstHalf(odd);
    EXPECT_THAT(even, ElementsAre(3, 2, 1, 1, 2, 3));
    EXPECT_THAT(odd, ElementsAre(7, 3, 2, 1, 2, 3, 7));
}

TEST(SimpleFilters, TheSumIncludesItsDestinationOnlyWhenSelected)
{
    using enum ApplyResult;
    for (const auto& [selection, destination, result, third] : {std::tuple{"1-2", 3, Applied, 11.0f},
                                                                {"1-3", 3, Applied, 111},
                                                                {"*", -1, NotStarted, 100},
                                                                {"1", 4, NotStarted, 100},
                                                                {"1", 0, Failed, 100}}) {
        TestBlock block({{1}, {10}, {100}});
        auto sum = OnChannels<CSumChannel>(selection);
        sum.m_iDestinationChannel = destination;
        EXPECT_EQ(sum.Apply(block), result) << selection;
        EXPECT_THAT(block.out, ElementsAre(Trace{1}, Trace{10}, Trace{third})) << selection;
    }
}

TEST(Spikes, OnePerBurstAndTheOpeningSampleCountsForTheBurstBefore)
{
    const Trace bursts = {0.4f, 1, -5, 2, 0, 0, 7, 3, 0.5f};
    for (const auto& [threshold, holdoff, expected] : {std::tuple{0.5, 99, Trace{0, 7, 0, 0, 0, 0, 0, 0, 0}},
                                                       {-0.5, 4, {0, 7, 0, 0, 0, 0, 3, 0, 0}},
                                                       {0.5, 0, {0, 5, 2, 7, 0, 0, 3, 0, 0}},
                                                       {7, 4, Trace(9)}}) {
        Trace trace = bursts;
        SpikeTrace(trace, threshold, holdoff);
        EXPECT_EQ(trace, expected) << holdoff;
    }
}

TEST(Spikes, TheThresholdFollowsEachChannelsGain)
{
    const std::array<float, 4> scales = {1, 0.25f, 0.0625f, 0.01f};
    const std::array<std::uint16_t, 2> gains = {0, 36};
    TestBlock block(std::vector(3, Trace{2, 20, 200}));
    block.gainScales = scales;
    block.preampGainsDb = gains;
    CSpikeFilter filter;
    filter.m_lfThresholdInMV = 1;
    ASSERT_EQ(filter.Apply(block), ApplyResult::Applied);
    EXPECT_THAT(block.out, ElementsAre(Trace{200, 0, 0}, Trace{0, 0, 200}, Trace{0, 200, 0}));
}

TEST(NoiseSuppression, MutesABurstWithSoftEdgesButNotNearTheSource)
{
    Trace trace(20, 100);
    std::fill_n(trace.begin() + 8, 4, 10000);
    const std::array<float, 3> positions = {50, 51, 150};
    const std::array<float, 4> scales = {1, 1, 1, 1};
    TestBlock block(std::vector(3, trace));
    block.receiverPositions = positions;
    block.sourcePosition = 50;
    block.gainScales = scales;
    CNoiseSuppressionFilter filter;
    filter.SetEnable(true);
    filter.m_iMuteWindowInSample = 3;
    filter.m_iTaperWindowInSample = 2;
    filter.m_lfThresholdFunctionCoefA = 1e5;
    filter.m_lfThresholdFunctionCoefB = -1;
    ASSERT_EQ(filter.Apply(block), ApplyResult::Applied);

    EXPECT_EQ(block.out[0], trace);
    EXPECT_EQ(block.out[1], trace);
    std::ranges::copy(Trace{100, 54, 0, 0, 0, 0, 8, 54}, trace.begin() + 6);
    EXPECT_THAT(block.out[2], testing::Pointwise(testing::FloatNear(1), trace));

    const Trace lastsToTheEnd = {0, 0, 0, 0, 0, 90, 90, 90};
    Trace muted = lastsToTheEnd;
    EXPECT_EQ(MuteNoiseBursts(muted, lastsToTheEnd, 3, 10, 1), 50);
    EXPECT_THAT(muted, Each(0));
}

TEST(Commands, StepTheirParametersAndStopAtZero)
{
    for (const auto& [from, steps, to] : {std::tuple{0.25, 1, 0.24}, {0.1, 10, 0.0}, {1, 100, 0.0}, {30, 100, 20.0}}) {
        CLowPassFilter filter;
        filter.SetCutFrequency(from);
        EXPECT_TRUE(filter.DecreaseParam1(steps));
        EXPECT_DOUBLE_EQ(filter.GetCutFrequency(), to);
    }
    EXPECT_FALSE(CStopBandFilter().IncreaseParam2(1));
    CNoiseSuppressionFilter noise;
    noise.DecreaseParam2(201);
    EXPECT_EQ(noise.GetParam2Text(), "Graph Height = 0 Pixels ");
}

TEST(Commands, DescribeThemselves)
{
    EXPECT_EQ(OnChannels<CHighPassFilter>("1-24").GetDescription(),
              "Enable  -Low Cut Filter On 24 Channels (Low Cut Frq=0 , RollOff=24 )");
    EXPECT_EQ(CNoiseSuppressionFilter().GetDescription(),
              "Disable  -Noise Suppression  (Factor D= 0%, Wnd 200 Pixels, Mute 100, Taper 100,T(X)=(0/100 +1)"
              "(1*2.14748e+09|X-Xs|^(0))  =  2.14748e+09|X-Xs|^(0)");
}

} // namespace
