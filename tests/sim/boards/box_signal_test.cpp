#include "bench.h"
#include "sim/boards/board/recorder.h"
#include "sim/boards/control.h"
#include "sim/serial/test_boxes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace sim;

namespace {

double Rms(const Trace& trace)
{
    double sum = 0;
    for (const float sample : trace)
        sum += double(sample) * sample;
    return std::sqrt(sum / trace.size());
}

TestBoxes::Box SineBox(unsigned drive)
{
    return {.prod = 0, .drive = drive, .oscillator = 1, .function = 0, .frequency = "31.25", .amplitude = "100.0"};
}

// Channels 1 to 16 of line 1 after one shot, with the commands that a chain of portable boxes gives the boards.
std::vector<Trace> Record(const std::vector<TestBoxes::Box>& boxes)
{
    Bench bench("--noise 0");
    bench.SetUp();
    for (const std::string& command : TestBoxes::SpreadCommands(boxes, 5))
        RunControlCommand(bench.system, command);
    bench.Shoot();
    std::vector<Trace> traces;
    for (int board = 1; board <= 2; ++board)
        for (int channel = 1; channel <= 8; ++channel)
            traces.push_back(bench.Channel(channel, 512, 1, board));
    return traces;
}

// What a box's output stage of 50 ohm leaves of its signal across so many inputs of 20 kOhm in parallel.
double Loaded(int inputs)
{
    const double load = 20000.0 / inputs;
    return load / (load + 50);
}

} // namespace

// Box 1 drives the odd lines of its first group: channels 1 to 11 of the spread that are odd hear its sine, the rest
// of what it holds hears nothing. In common mode the boards' inputs keep almost nothing of it, and in production mode
// the box lets the geophones through.
TEST(TestBoxSignal, TheDrivenLinesOfABoxInTestModeHearItsSignalInsteadOfTheirGeophones)
{
    const double sine = 100 / MillivoltsPerCount(2) / std::numbers::sqrt2;
    const std::vector<Trace> driven = Record({SineBox(0x1)});
    for (int channel = 1; channel <= 16; ++channel)
        if (channel <= 12 && channel % 2 == 1)
            EXPECT_NEAR(Rms(driven[channel - 1]), sine * Loaded(6), sine * 1e-4) << channel;
        else
            EXPECT_EQ(Rms(driven[channel - 1]), 0) << channel;

    TestBoxes::Box common = SineBox(0x3);
    common.mode = 1;
    const std::vector<Trace> rejected = Record({common});
    EXPECT_GT(Rms(rejected[1]), 0);
    EXPECT_LT(Rms(rejected[1]), sine * 1e-4);

    const std::vector<Trace> earth = Record({});
    EXPECT_GT(Rms(earth[0]), 0);
    TestBoxes::Box production = SineBox(0x3);
    production.prod = 1;
    EXPECT_EQ(Record({production}), earth);
}

// Box 2 takes its drive from the first box's signal while the first box shares it, and its own otherwise.
TEST(TestBoxSignal, ABoxOnTheSharedSignalDrivesTheFirstBoxsSignal)
{
    const double counts = 100 / MillivoltsPerCount(2) / std::numbers::sqrt2;
    TestBoxes::Box first = SineBox(0);
    TestBoxes::Box second = SineBox(0x1);
    second.oscillator = 0;
    second.driveSource = 0;
    // The second box holds the spread's channels from 61 on: line 1's eighth board, and beyond.
    const auto channel61 = [&] {
        Bench bench("--noise 0 --boards 8");
        bench.SetUp();
        for (const std::string& command : TestBoxes::SpreadCommands({first, second}, 5))
            RunControlCommand(bench.system, command);
        bench.Shoot();
        return Rms(bench.Channel(5, 512, 1, 8));
    };
    EXPECT_EQ(channel61(), 0) << "each box its own signal, and the second has none";
    first.external = 1;
    // Of the odd lines from 61 on, only 61 and 63 reach a board.
    EXPECT_NEAR(channel61(), counts * Loaded(2), counts * 1e-4);
}

TEST(TestBoxSignal, APulseComesAtItsDelayAndLastsItsWidth)
{
    TestBoxes::Box box = SineBox(0x2);
    box.function = 1;
    box.oscillator = 0;
    box.amplitude = "50";
    box.width = "1000"; // us
    box.delay = "10";   // ms
    const Trace trace = Record({box})[1];
    const double counts = 50 * Loaded(6) / MillivoltsPerCount(2);
    // 4000 samples a second: the pulse covers samples 40 to 43.
    EXPECT_EQ(trace[39], 0);
    EXPECT_NEAR(trace[40], counts, 1);
    EXPECT_NEAR(trace[43], counts, 1);
    EXPECT_EQ(trace[44], 0);
    EXPECT_EQ(Rms(Record({box})[0]), 0) << "an odd line, not driven";
}

// The more inputs a box drives, the more its output stage is loaded; the spread ends where the boards end. A channel
// whose preamplifier is 2 % high records 2 % more, and its neighbours are as they were.
TEST(TestBoxSignal, TheInputsThatABoxDrivesLoadItsOutputStage)
{
    const double sine = 100 / MillivoltsPerCount(2) / std::numbers::sqrt2;
    for (const auto& [drive, inputs] : {std::pair{0x3U, 12}, std::pair{0x3FU, 24}}) {
        const std::vector<Trace> driven = Record({SineBox(drive)});
        EXPECT_NEAR(Rms(driven[0]), sine * Loaded(inputs), sine * 1e-4) << inputs << " inputs";
    }

    Bench bench("--noise 0");
    bench.SetUp();
    RunControlCommand(bench.system, "channel 1 1 3 gain 1.02");
    for (const std::string& command : TestBoxes::SpreadCommands({SineBox(0x3)}, 5))
        RunControlCommand(bench.system, command);
    bench.Shoot();
    EXPECT_NEAR(Rms(bench.Channel(3, 512)) / Rms(bench.Channel(2, 512)), 1.02, 1e-4);
    EXPECT_NEAR(Rms(bench.Channel(2, 512)), sine * Loaded(12), sine * 1e-4);
}

TEST(TestBoxSignal, TheBoardsRefuseAMalformedCommand)
{
    Bench bench("");
    for (const char* command : {"box 0 8 all quiet", "box 8 1 all quiet", "box 1 8 some quiet", "box 1 8 all sine 100",
                                "box 1 8 all hum", "box 1 8 all quiet loud", "box 1 8 all sine 100 10 stage 0 50"})
        EXPECT_THROW(RunControlCommand(bench.system, command), std::invalid_argument) << command;
    EXPECT_NO_THROW(RunControlCommand(bench.system, "box 1 8 even pulse 100 500 2 common"));
}
