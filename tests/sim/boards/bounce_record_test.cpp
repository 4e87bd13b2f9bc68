#include "bench.h"
#include "sim/boards/board/recorder.h"
#include "sim/boards/control.h"
#include "sim/boards/physics/bounce.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

using namespace sim;

namespace {

constexpr int kLength = 512;
constexpr int kDelayMs = -20; // the trigger at sample 80
constexpr int kRelease = 80;
constexpr int kStep = kRelease + 2; // the drive has fallen, the coupling capacitor has not yet let go

// The bounce block as the controller sends it: DRIVE OUT over the output mask, no input on the oscillator.
std::vector<std::int32_t> BounceBlock(std::int32_t outputs, float volts)
{
    return {outputs, 0, 6006, 0, 11, std::bit_cast<std::int32_t>(volts), 0, 0, 0, 0, 0, 0, 0, 1};
}

// The step that the release gives on a line that ends in a resistance, in counts at the low gain.
double StepCounts(double ohms, double volts)
{
    const BounceCircuit circuit{.drive = volts};
    return circuit.OpenVolts() * 1000 * ohms / (ohms + circuit.SourceOhms()) / MillivoltsPerCount(2);
}

struct Recorded {
    std::vector<Trace> channels; // of board 1
};

Recorded Shoot(Bench& bench)
{
    bench.Shoot();
    Recorded record;
    for (int channel = 1; channel <= 8; ++channel)
        record.channels.push_back(bench.Channel(channel, kLength));
    return record;
}

double Rms(std::span<const float> samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace

// Each line answers the release by what hangs on it: a resistor steps by its divider, an open line by the whole
// open-circuit voltage (and clips), a dead one says nothing, a geophone steps and swings. Before the trigger every
// line is quiet, since the coupling capacitor has charged to what the drive held.
TEST(BounceRecord, EachLineAnswersTheReleaseAtTheTrigger)
{
    Bench bench("--test-boards --noise 0 --geophone 14,0.5,375,0.28,11");
    for (const char* order : {"channel 1 1 2 resistor 1000", "channel 1 1 3 open", "channel 1 1 4 dead",
                              "channel 1 1 5 leaky 20000", "channel 1 1 6 noise 0"})
        RunControlCommand(bench.system, order);
    bench.SetUp({{kDelay, kDelayMs}});
    bench.Send(Code::TestBoardParameters, BounceBlock(15, 1.0f));
    const Recorded record = Shoot(bench);

    for (int channel = 0; channel < 8; ++channel) {
        const Trace& trace = record.channels[channel];
        EXPECT_LT(Rms(std::span(trace).first(kRelease - 1)), 100) << "quiet before the trigger: " << channel + 1;
    }
    const Trace& resistor = record.channels[1];
    EXPECT_NEAR(resistor[kStep], -StepCounts(1000, 1), 0.01 * StepCounts(1000, 1));
    // The input's coupling capacitor lets go of it at 0.08 Hz.
    EXPECT_NEAR(resistor[kLength - 1], resistor[kStep] * std::exp(-2 * 3.14159 * 0.08 * (kLength - kStep) / 4000.0),
                0.002 * StepCounts(1000, 1));
    EXPECT_EQ(record.channels[2][kRelease + 40], -(1 << 20)) << "an open line clips";
    EXPECT_LT(Rms(record.channels[3]), 100) << "a dead line is noise alone";

    // A geophone steps by its coil's resistance and swings about that level until its damping has stilled it.
    const Trace& phone = record.channels[0];
    const double step = -StepCounts(375, 1);
    EXPECT_GT(std::abs(phone[kStep + 8] - phone[kStep] * 0.999), 0.05 * std::abs(step)) << "it swings";
    EXPECT_NEAR(phone[kLength - 1], step, 0.07 * std::abs(step));
    // The leak lowers the line's resistance, and so its step.
    EXPECT_GT(record.channels[4][kLength - 1], phone[kLength - 1]);
    // Without noise the line's own part is exactly the same on two equal lines.
    EXPECT_NE(record.channels[0], record.channels[6]);
    EXPECT_EQ(std::ranges::count(std::span(record.channels[5]).first(kRelease - 1), 0.0f), kRelease - 1);
}

// DRIVE OUT drives the lines of inputs j and j + 4 by bit j of its mask, at the block's amplitude; the others hear
// their geophones in the earth. Without an oscillator board the block changes nothing.
TEST(BounceRecord, TheOutputMaskPicksTheLinesAndTheAmplitudeScalesTheStep)
{
    Bench bench("--test-boards --noise 0");
    RunControlCommand(bench.system, "channel 1 1 all resistor 1000");
    bench.SetUp({{kDelay, kDelayMs}});
    bench.Send(Code::TestBoardParameters, BounceBlock(5, 0.5f));
    const Recorded record = Shoot(bench);
    for (int channel = 0; channel < 8; ++channel) {
        const bool driven = channel % 2 == 0;
        const float stepped = record.channels[channel][kStep];
        if (driven)
            EXPECT_NEAR(stepped, -StepCounts(1000, 0.5), 0.01 * StepCounts(1000, 0.5)) << channel + 1;
        else
            EXPECT_GT(std::abs(stepped + StepCounts(1000, 0.5)), 0.5 * StepCounts(1000, 0.5)) << channel + 1;
    }

    Bench plain("--noise 0");
    RunControlCommand(plain.system, "channel 1 1 all resistor 1000");
    plain.SetUp({{kDelay, kDelayMs}});
    plain.Send(Code::TestBoardParameters, BounceBlock(15, 0.5f));
    Bench earth("--noise 0");
    earth.SetUp({{kDelay, kDelayMs}});
    EXPECT_EQ(Shoot(plain).channels, Shoot(earth).channels);
}

// The phone test steps every line at 0.5 V, on every board, until it is switched off.
TEST(BounceRecord, ThePhoneTestStepsEveryLine)
{
    Bench bench("--noise 0");
    RunControlCommand(bench.system, "channel 1 1 all resistor 1000");
    bench.SetUp({{kDelay, kDelayMs}});
    bench.Send(Code::PhoneTest, {1});
    const Recorded stepped = Shoot(bench);
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_NEAR(stepped.channels[channel][kStep], -StepCounts(1000, 0.5), 0.01 * StepCounts(1000, 0.5));

    Bench switchedOff("--noise 0");
    switchedOff.SetUp({{kDelay, kDelayMs}});
    switchedOff.Send(Code::PhoneTest, {1});
    switchedOff.Send(Code::PhoneTest, {0});
    Bench earth("--noise 0");
    earth.SetUp({{kDelay, kDelayMs}});
    EXPECT_EQ(Shoot(switchedOff).channels, Shoot(earth).channels);
}

TEST(BounceRecord, TheControlSocketRefusesWhatIsNoLine)
{
    Bench bench("");
    for (const char* order : {"channel 1 1 9 open", "channel 1 1 1 broken", "channel 1 1 1 leaky",
                              "channel 1 1 1 geophone 10,0.6,375", "channel 1 1 1 geophone 10,1.5,375,0.28,11"})
        EXPECT_THROW(RunControlCommand(bench.system, order), std::invalid_argument) << order;
    EXPECT_THROW(ParseOptions("--geophone 10,0.6"), std::invalid_argument);
    EXPECT_EQ(ParseOptions("--geophone 4.5,0.56,375,0.28,11").geophone.frequency, 4.5);
}
