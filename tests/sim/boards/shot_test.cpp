#include "bench.h"
#include "sim/boards/control.h"
#include "sim/boards/physics/signals.h"

#include <gmock/gmock.h>

using namespace sim;
using testing::Each;

namespace {

Trace Times(float factor, Trace trace)
{
    for (float& sample : trace)
        sample *= factor;
    return trace;
}

int Peak(const Trace& trace, int begin, int end)
{
    const auto smaller = [](float a, float b) { return std::abs(a) < std::abs(b); };
    return std::max_element(trace.begin() + begin, trace.begin() + end, smaller) - trace.begin();
}

// Stack-only mode, with the saving mode and the limit of AUTO_SAVE.
void SetUpStack(Bench& bench, SaveMode saving, int limit)
{
    bench.SetUp({{kStackMode, 1}});
    bench.Send(Code::AutoSave, {static_cast<int>(saving), limit});
}

} // namespace

TEST(Earth, FirstBreaksAreTheDirectWaveAndThenTheHeadWave)
{
    for (const int delay : {0, -10}) {
        Bench bench("--noise 0");
        bench.SetUp({{kDelay, delay}});
        bench.Shoot();
        for (int geophone = 0; geophone < 24; ++geophone) {
            const double offset = 2 + 2.0 * geophone;
            const double head = offset / 1800 + 2 * 5 * std::sqrt(1 / (500.0 * 500) - 1 / (1800.0 * 1800));
            const Trace trace = bench.Channel(geophone % 8 + 1, 512, 1, geophone / 8 + 1);
            const auto onset = std::ranges::find_if(trace, [](float sample) { return sample != 0; }) - trace.begin();
            EXPECT_NEAR(onset, (std::min(offset / 500, head) - delay / 1000.0) * 4000, 1.01) << geophone;
        }
    }
}

TEST(Reflection, EachGeophoneHearsOnlyThePeakOnTheHyperbola)
{
    const Site site = ParseOptions("--spacing 10 --source 0 --reflection 0.1,2000").site;
    ASSERT_EQ(site.kind, SignalKind::Reflection);
    const Wavefield wavefield(site, {.rate = 4000, .length = 1024}, 1);
    for (int geophone = 0; geophone < 24; ++geophone) {
        const Trace trace = wavefield.AtGeophone(geophone);
        const double arrival = std::hypot(0.1, geophone * 10.0 / 2000);
        const int peak = Peak(trace, 0, 1024);
        EXPECT_NEAR(peak, arrival * 4000, 0.51) << geophone;
        EXPECT_GT(trace[peak], 0) << "a zero-phase wavelet, positive at its peak";
        EXPECT_LT(std::abs(trace[Peak(trace, 0, peak - 200)]), 1e-6) << "nothing 50 ms before it";
    }
    EXPECT_THROW(ParseOptions("--reflection 0.1"), std::invalid_argument);
}

TEST(Recorder, GainMultipliesCountsAndClipsAtFullScale)
{
    Bench bench("--noise 0 --signal sweep");
    bench.SetUp();
    bench.Send(Code::SetGains, {0b10});
    bench.Shoot();
    const Trace low = bench.Channel(1, 512), high = bench.Channel(2, 512);
    const int peak = Peak(low, 0, 512);
    EXPECT_NEAR(high[peak] / low[peak], 3.977, 0.001);

    Trace loud{0.4f, -2.6f, 2e6f, -3e6f};
    EXPECT_EQ(Quantise(loud), 2);
    EXPECT_EQ(loud, (Trace{0, -3, kFullScale, -kFullScale}));
}

TEST(Recorder, FiltersAndMutes)
{
    Trace impulse{1, 0, 0, 0};
    ApplyFilter(impulse, {2, 1, 0, -0.5f, 0, 0, 1, 0, 0}); // 2 (1 + 1/z) (1 + 1/z²) / (1 - 0.5/z)
    EXPECT_EQ(impulse, (Trace{2, 3, 3.5f, 3.75f}));

    Trace burst{1, 1, 1, 1, 50, -50, 1, 1, 1};
    EXPECT_EQ(MuteBursts(burst, 20, 2, 0), 4);
    EXPECT_EQ(burst, (Trace{1, 1, 1, 0, 0, 0, 0, 1, 1}));
}

TEST(Recorder, TakesBothFiltersAndTheMuteThresholdsFromTheCommands)
{
    const auto word = [](float value) { return std::bit_cast<std::int32_t>(value); };
    Bench bench("--noise 0");
    bench.SetUp();
    bench.Shoot();
    const Trace plain = bench.Channel(2, 512);
    bench.Send(Code::AllDataDone, {0});

    bench.SetUp({{kFilter1, word(2)}, {kFilter2, word(-3)}});
    const std::int32_t never = word(716);
    bench.Send(Code::NoiseSuppression, {1, 8, 0, word(1), never, never, never, never, never, never, never});
    bench.Shoot();
    EXPECT_EQ(bench.Channel(2, 512), Times(-6, plain));
    const Trace muted = bench.Channel(1, 512);
    const float loudest = std::abs(muted[Peak(muted, 0, 512)]) * MillivoltsPerCount(2);
    EXPECT_GT(loudest, 0);
    EXPECT_LT(loudest, 8);
}

TEST(Stack, IsSentAtItsLimitAndSparesFrozenChannels)
{
    Bench bench("--noise 0");
    bench.SetUp();
    bench.Shoot();
    const Trace first = bench.Channel(1, 512), second = bench.Channel(2, 512);
    bench.Send(Code::AllDataDone, {0});

    SetUpStack(bench, SaveMode::AtLimit, 4);
    for (int shot = 1; shot <= 4; ++shot) {
        bench.Send(Code::SetFreeze, {shot > 1 ? 0b10 : 0});
        bench.Shoot();
        EXPECT_EQ(ByteReader(bench.received.at(0).data).Seek(24).I32(), shot);
        EXPECT_EQ(bench.Count(Code::ShotStatus), shot == 4 ? 3 : 0);
        EXPECT_EQ(bench.Count(Code::TriggerEnable), shot == 4 ? 0 : 3);
    }
    EXPECT_EQ(bench.Channel(1, 512), Times(4, first));
    EXPECT_EQ(bench.Channel(2, 512), second);
    bench.Send(Code::AllDataDone, {0});
    EXPECT_EQ(bench.system.BoardAt(1, 3).recorder.StackCount(), 0);
}

TEST(Stack, UnstackRestoresTheSumAndNegativePolarityCancels)
{
    Bench bench("--noise 0");
    SetUpStack(bench, SaveMode::Off, 1);
    bench.Shoot();
    const Trace single = bench.Channel(5, 512);
    bench.Send(Code::AllDataDone, {0});
    bench.Shoot();
    EXPECT_EQ(bench.Channel(5, 512), Times(2, single));
    bench.Send(Code::AllDataDone, {-1});

    bench.SetUp({{kStackMode, 1}, {kPolarityPositive, 0}});
    bench.Shoot();
    EXPECT_THAT(bench.Channel(5, 512), Each(0));
}

TEST(Correlation, PeaksAtTheEchoesWithThePilotThatTheControllerSendsBack)
{
    for (const bool impacts : {false, true}) {
        Bench bench(impacts ? "--signal impacts" : "--signal sweep");
        bench.SetUp(
            {{kStackMode, impacts ? 4 : 5}, {kAcqLength, 4512}, {kPilotLength, 4000}, {kWhackerCount, impacts}});
        bench.Send(Code::SetActive, {impacts ? 1 << 16 : 1, 9, 10, 11, 12, 13, 14, 15, 16, 0xFF}, 2);
        bench.Shoot();
        const Trace pilot = bench.Samples(impacts ? Code::WhackerData : Code::PilotData, 1, 2);
        ASSERT_EQ(pilot.size(), 4000u);

        bench.Send(Code::BeginPilot);
        for (int first = 0; first < 4000; first += 250) {
            std::vector<std::int32_t> words{4 * first, 0, 0, 0, 16000};
            for (int i = first; i < first + 250; ++i)
                words.push_back(std::bit_cast<std::int32_t>(pilot[i]));
            bench.Send(Code::PilotSamples, words);
        }
        EXPECT_EQ(bench.Count(Code::ShotData), 0);
        bench.Send(Code::EndPilot);

        const Trace trace = bench.Channel(3, 512);
        for (const Echo& echo : kEchoes) {
            const int lag = std::lround(echo.lag * 4000);
            EXPECT_NEAR(Peak(trace, lag - 40, lag + 40), lag, 1);
            EXPECT_NEAR(trace[lag] / std::abs(pilot[Peak(pilot, 0, 4000)]), echo.strength, 0.06);
        }
    }
}

TEST(Correlation, IsAbortedWithoutAPilotChannel)
{
    Bench bench("");
    bench.SetUp({{kStackMode, 4}, {kPilotLength, 100}});
    bench.Shoot();
    EXPECT_EQ(bench.Count(Code::AcquireAborted), 1);
    EXPECT_EQ(RunControlCommand(bench.system, "phase"), "ready");
}

TEST(ShotCycle, EverySampleCrossesAPoorCableAndARepeaterOnlyAnnouncesItself)
{
    Bench bench("--line 2,r,1 --line 1 --signal encoded --instant");
    bench.SetUp({{kAcqLength, 4096}});
    bench.Send(Code::ManualTrigger, {}, 1);
    bench.Send(Code::AllDataDone, {0});
    bench.Run(2s);
    bench.received.clear();
    for (const char* command : {"loss 0.05", "repeat 0.05", "reorder 0.05", "trigger"})
        RunControlCommand(bench.system, command);
    bench.Run(8s);

    EXPECT_EQ(bench.Count(Code::ShotStatus), 4);
    for (const auto& [line, board] : {std::pair{1, 1}, {1, 2}, {1, 4}, {2, 1}}) {
        const Trace samples = bench.Samples(Code::ShotData, line, board);
        ASSERT_EQ(samples.size(), 8u * 4096);
        for (int i = 0; i < 8 * 4096; ++i)
            ASSERT_EQ(samples[i], EncodedSample(line, board, i / 4096 + 1, 2, i % 4096));
    }
    bench.Run(60s);
    EXPECT_EQ(bench.Count(Code::TriggerEnable), 5);
}

TEST(ShotCycle, HoldsTheRecordThroughBothOfTheControllersWaits)
{
    Bench bench("");
    bench.SetUp();
    RunControlCommand(bench.system, "set 1 2 withheld-shots 1");
    bench.Send(Code::ManualTrigger, {}, 1);
    bench.Send(Code::Disarm);
    bench.Run(9s);
    EXPECT_EQ(bench.Count(Code::ShotStatus), 2);
    bench.Send(Code::GiveMeDataAgain);
    EXPECT_EQ(bench.Count(Code::ShotStatus), 5);
    bench.Run(18s);
    EXPECT_EQ(RunControlCommand(bench.system, "phase"), "holding");
    bench.Run(5s);
    EXPECT_EQ(RunControlCommand(bench.system, "phase"), "ready");
}

TEST(ShotCycle, ARepeatedTriggerCommandFiresOnceAndFullSensitivityFiresByItself)
{
    Bench bench("");
    SetUpStack(bench, SaveMode::AtLimit, 1000);
    bench.Shoot();
    --bench.sequence;
    bench.Shoot();
    EXPECT_EQ(bench.system.Cycle().Shots(), 1);
    bench.Send(Code::TriggerSensitivity, {100});
    bench.Run(5s);
    EXPECT_GT(bench.system.Cycle().Shots(), 3);
}

TEST(BoardSystem, FallsQuietWhenTheControllerHasGone)
{
    Bench bench("");
    bench.SetUp();
    bench.listening = false;
    bench.Shoot();
    bench.Run(120s);
    EXPECT_EQ(bench.due, kNever);
}

// A noisy board: its channels carry its own level, the others the site's.
TEST(Recorder, ABoardOfItsOwnNoiseLevel)
{
    Bench quiet("--noise 0");
    Bench noisy("--noise 0");
    RunControlCommand(noisy.system, "set 1 2 noise 400");
    for (Bench* bench : {&quiet, &noisy}) {
        bench->SetUp();
        bench->Shoot();
    }
    EXPECT_EQ(quiet.Channel(8, 512, 1, 1), noisy.Channel(8, 512, 1, 1));
    const Trace a = quiet.Channel(8, 512, 1, 2);
    const Trace b = noisy.Channel(8, 512, 1, 2);
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        squares += (static_cast<double>(b[i]) - a[i]) * (static_cast<double>(b[i]) - a[i]);
    // The level is that of the recorded counts.
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(a.size())), 400, 40);
}
