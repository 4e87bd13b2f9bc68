#include "acquisition_rig.h"

#include "sim/boards/physics/signals.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

using namespace testing;

namespace {

std::vector<float> Numbers(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<float>(in), std::istream_iterator<float>()};
}

// The root of the mean square of a stretch of a trace.
double Rms(std::span<const float> samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += double{sample} * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Boards that correlate a sweep, recorded on channel 1, before they stack.
class CorrelatingBoards : public Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.system.FindBoards());
        CParams& live = rig.params.Live();
        live.m_iAcqCorrelationType = type;
        live.m_nClateMode = StackMode::BeforeCorrelation;
        live.m_nPilotLen = 1024;
        live.m_nRecordLen = 512;
        live.m_nAcqLen = live.m_nPilotLen + live.m_nRecordLen;
        live.m_iChanlMode[0] = ChannelMode::Pilot;
        live.m_PilotChanl = 1;
        rig.params.Publish();
        ASSERT_TRUE(rig.Begin());
    }

    // What the boards correlated the shot with.
    std::vector<float> PilotOfShot(int shot)
    {
        EXPECT_TRUE(rig.Shoot());
        EXPECT_TRUE(rig.shotWindow.WaitFor(shot));
        return Numbers(rig.system.boards.Command("get 1 1 pilot"));
    }

    AcquisitionRig rig{"--line 1 --running --signal sweep --noise 0 --instant --no-noise-monitor"};
    CorrelationType type = CorrelationType::None;
};

// With the pilot that the controller sends back, the pilot window shows that pilot's autocorrelation, its zero lag in
// the middle.
class CorrelatingWithThePcPilot : public CorrelatingBoards {
protected:
    CorrelatingWithThePcPilot() { type = CorrelationType::Standard; }
};

TEST_F(CorrelatingWithThePcPilot, ThePilotRecordIsTheSymmetricAutocorrelation)
{
    const std::vector<float> sent = PilotOfShot(1);
    const CSeisData& pilot = *rig.pool.PilotRecord();
    const auto lock = pilot.Lock();
    ASSERT_EQ(pilot.m_nChannels, 1);
    ASSERT_EQ(pilot.m_nSamples, 2 * 512);
    const std::span<const float> trace = pilot.TraceBuffer(0).first(1024);
    EXPECT_EQ(pilot.m_nFileNumber, 1);
    for (int lag = 0; lag < 512; ++lag)
        ASSERT_EQ(trace[511 - lag], trace[512 + lag]) << "lag " << lag;
    EXPECT_EQ(std::ranges::max(trace), trace[512]);
    // Zero lag is the pilot's energy, scaled as the correlator scales it.
    double energy = 0;
    for (const float sample : sent)
        energy += double{sample} * sample;
    EXPECT_NEAR(trace[512], energy / (262144.0 * sent.size()), 1e-3 * trace[512]);
}

// The sweep runs from 10 to 200 Hz: a high cut at 40 Hz leaves its start and takes its end away.
TEST_F(CorrelatingBoards, GetThePilotThroughTheAcquisitionPilotFilters)
{
    const std::vector<float> plain = PilotOfShot(1);
    CParams& live = rig.params.Live();
    live.m_bAcqEnablePilotFrqFilter = true;
    live.m_AcqPilotLowPassFilter.SetEnable(true);
    live.m_AcqPilotLowPassFilter.SetCutFrequency(40);
    rig.params.Publish();
    const std::vector<float> filtered = PilotOfShot(2);
    ASSERT_THAT(filtered, SizeIs(plain.size()));
    const std::span<const float> before(plain), after(filtered);
    const std::size_t quarter = plain.size() / 4;
    EXPECT_GT(Rms(after.subspan(quarter / 2, quarter / 2)), 0.5 * Rms(before.subspan(quarter / 2, quarter / 2)));
    EXPECT_LT(Rms(after.last(quarter)), 0.05 * Rms(before.last(quarter)));
}

// The boards record a sweep on the pilot channel and its echoes on the others, and correlate with the pilot that the
// controller sends back to them.
TEST_F(CorrelatingBoards, EchoesOfASweepPeakAtTheirLagsAndMatchNumPy)
{
    ASSERT_TRUE(rig.Shoot());
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->samples, 512);

    const std::vector<float> pilot = Numbers(rig.system.boards.Command("get 1 1 pilot"));
    ASSERT_THAT(pilot, SizeIs(1024)) << "the boards got the pilot back";
    const double rate = rig.params.Snapshot()->GetSampleRateHzForIndex(rig.params.Snapshot()->m_nSRateNdx);
    const float peak = std::ranges::max(pilot, {}, [](float sample) { return std::abs(sample); });

    std::ostringstream judged;
    for (const sim::Echo& echo : sim::kEchoes)
        judged << std::lround(echo.lag * rate) << ' ' << echo.strength << ' ';
    judged << '\n';
    for (const float sample : pilot)
        judged << sample << ' ';
    judged << '\n';
    for (int trace = 1; trace < record->channels; ++trace) {
        const std::vector<float>& samples = record->traces[trace];
        for (const sim::Echo& echo : sim::kEchoes) {
            const auto lag = static_cast<std::size_t>(std::lround(echo.lag * rate));
            EXPECT_NEAR(samples[lag] / std::abs(peak), echo.strength, 0.05) << "trace " << trace << " lag " << lag;
        }
        for (const float sample : samples)
            judged << sample << ' ';
        judged << '\n';
    }
    const auto file = TestHome() / "sweep.txt";
    std::ofstream(file) << judged.str();
    const ProgramRun judge = RunPython("tests/network/acquisition/sweep_judge.py", {file.string()});
    EXPECT_EQ(judge.exitCode, 0) << judge.output << judge.errors;
}

// Boards that do not correlate leave it to the controller's quality check, which correlates the record itself.
TEST(Correlation, TheQualityCheckCorrelatesARecordThatTheBoardsDidNot)
{
    AcquisitionRig rig("--line 1 --running --signal sweep --noise 0 --instant --no-noise-monitor");
    ASSERT_TRUE(rig.system.FindBoards());
    CParams& live = rig.params.Live();
    live.m_nPilotLen = 1024;
    live.m_nAcqLen = 1536;
    live.m_iChanlMode[0] = ChannelMode::Pilot;
    live.m_PilotChanl = 1;
    const double rate = live.GetSampleRateHzForIndex(live.m_nSRateNdx);
    live.m_CorrelationB.m_bCorrelationOn = true;
    live.m_CorrelationB.m_iPilotChannel = 1;
    live.m_CorrelationB.m_fPilotLenInSec = static_cast<float>(1024 / rate);
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());
    ASSERT_TRUE(rig.Shoot());
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->samples, 512);
    const std::vector<float>& autocorrelation = record->traces[0];
    const float peak = autocorrelation[0];
    EXPECT_EQ(std::ranges::max(autocorrelation), peak) << "the pilot correlated with itself peaks at 0";
    for (int trace = 1; trace < record->channels; ++trace)
        for (const sim::Echo& echo : sim::kEchoes) {
            const auto lag = static_cast<std::size_t>(std::lround(echo.lag * rate));
            EXPECT_NEAR(record->traces[trace][lag] / peak, echo.strength, 0.05) << "trace " << trace;
        }
}

// With a random source the pilot is the sum of the wacker channels. All geophones hear the same blows, and both runs
// have the same seed, so two wacker channels at the same gain give twice what one gives.
TEST(RandomSource, ThePilotIsTheSumOfTheWackerChannels)
{
    const auto pilotWith = [](int wackers) {
        AcquisitionRig rig("--line 1 --running --signal impacts --noise 0 --instant --no-noise-monitor");
        EXPECT_TRUE(rig.system.FindBoards());
        CParams& live = rig.params.Live();
        live.m_nClateMode = StackMode::BeforeCorrelation;
        live.m_iAcqCorrelationType = CorrelationType::RandomSource;
        live.m_nPilotLen = 1024;
        live.m_nRecordLen = 512;
        live.m_nAcqLen = live.m_nPilotLen + live.m_nRecordLen;
        for (int k = 0; k < wackers; ++k) {
            live.m_iChanlMode[k] = ChannelMode::Wacker;
            live.m_SpikeC.m_SpikeParam[k].m_iSpikeChannel = k + 1;
        }
        rig.params.Publish();
        EXPECT_TRUE(rig.Begin());
        EXPECT_TRUE(rig.Shoot());
        EXPECT_TRUE(rig.shotWindow.WaitFor(1));
        return Numbers(rig.system.boards.Command("get 1 1 pilot"));
    };
    const std::vector<float> one = pilotWith(1);
    const std::vector<float> two = pilotWith(2);
    ASSERT_THAT(one, SizeIs(1024));
    ASSERT_THAT(two, SizeIs(1024));
    EXPECT_GT(Rms(one), 1.0);
    for (std::size_t i = 0; i < one.size(); ++i)
        ASSERT_NEAR(two[i], 2 * one[i], 1e-3 * std::abs(one[i]) + 1) << "sample " << i;
}

} // namespace
