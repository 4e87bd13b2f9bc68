#include "bench.h"
#include "sim/boards/board/recorder.h"
#include "sim/boards/physics/oscillator.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace sim;

namespace {

// A block as the controller lays it out, word by word.
struct Block {
    std::int32_t outputs = 0, inputs = 255, constant = 6006, driven = 255, type = 12;
    float volts = 0.1f;
    std::int32_t sweep = 0;
    float frequency = 30.2734375f, stop = 0, step = 0;
    std::int32_t stepMs = 0, atTrigger = 0, now = 0, outputDrive = 0;

    std::vector<std::int32_t> Words() const
    {
        return {outputs,
                inputs,
                constant,
                driven,
                type,
                std::bit_cast<std::int32_t>(volts),
                sweep,
                std::bit_cast<std::int32_t>(frequency),
                std::bit_cast<std::int32_t>(stop),
                std::bit_cast<std::int32_t>(step),
                stepMs,
                atTrigger,
                now,
                outputDrive};
    }
    Bytes Encoded() const
    {
        ByteWriter out;
        for (const std::int32_t word : Words())
            out.I32(word);
        return out.Release();
    }
};

double Rms(const Trace& trace)
{
    double sum = 0;
    for (const float sample : trace)
        sum += double(sample) * sample;
    return std::sqrt(sum / trace.size());
}

// The eight channels of board 1 after one shot.
std::vector<Trace> Record(std::string_view options, const std::optional<Block>& block)
{
    Bench bench(options);
    bench.SetUp();
    if (block)
        bench.Send(Code::TestBoardParameters, block->Words());
    bench.Shoot();
    std::vector<Trace> traces;
    for (int channel = 1; channel <= 8; ++channel)
        traces.push_back(bench.Channel(channel, 512));
    return traces;
}

} // namespace

// Whatever the geophones send, the connected inputs hear the oscillator board.
TEST(Oscillator, DrivenInputsHearTheSineAndTerminatedOnesNothing)
{
    for (const char* signal : {"earth", "encoded"}) {
        const std::vector<Trace> traces =
            Record(std::string("--test-boards --noise 0 --signal ") + signal, Block{.driven = 170});
        const double counts = 100 / MillivoltsPerCount(2);
        for (int channel = 1; channel <= 8; ++channel)
            if (channel % 2 == 0)
                EXPECT_NEAR(Rms(traces[channel - 1]), counts / std::numbers::sqrt2, counts * 0.01)
                    << signal << " " << channel;
            else
                EXPECT_EQ(Rms(traces[channel - 1]), 0) << signal << " " << channel;
    }
}

TEST(Oscillator, InputsItDoesNotConnectAndBoardsWithoutItHearTheGeophones)
{
    for (const char* signal : {"earth", "encoded"}) {
        const std::string options = std::string("--noise 0 --signal ") + signal;
        const std::vector<Trace> geophones = Record(options, std::nullopt);
        EXPECT_GT(Rms(geophones[1]), 0) << signal;
        EXPECT_EQ(Record("--test-boards " + options, Block{.inputs = 0}), geophones) << signal;
        EXPECT_EQ(Record(options, Block{}), geophones) << signal;
    }
}

TEST(Oscillator, ABlockThatArrivesDuringTheRecordActsFromThen)
{
    const Time trigger{};
    Oscillator oscillator;
    ASSERT_TRUE(oscillator.Take(Block{.type = 0}.Encoded(), trigger - 1s));
    oscillator.Trigger(trigger);
    ASSERT_TRUE(oscillator.Take(Block{.volts = 1, .frequency = 10}.Encoded(), trigger + 100ms));
    ASSERT_TRUE(oscillator.Take(Block{.type = 0}.Encoded(), trigger + 300ms));
    EXPECT_EQ(oscillator.Millivolts(0, 0.099), 0);
    EXPECT_NEAR(oscillator.Millivolts(0, 0.125), 1000, 1e-6) << "a quarter period after it arrived";
    EXPECT_EQ(oscillator.Millivolts(0, 0.301), 0);

    // The next record starts with the last setting.
    oscillator.Trigger(trigger + 2s);
    EXPECT_EQ(oscillator.Millivolts(0, 0.125), 0);
}

TEST(Oscillator, PulsesDcAndSweepsFollowTheirTypes)
{
    struct Case {
        Block block;
        double seconds;
        double millivolts;
    };
    const Case cases[] = {
        {{.type = 1, .volts = 0.5f, .atTrigger = 1}, 10e-6, 500}, // 15.625 us wide
        {{.type = 1, .volts = 0.5f, .atTrigger = 1}, 20e-6, 0},
        {{.type = 4, .volts = 0.5f, .atTrigger = 1}, 120e-6, 500}, // 125 us
        {{.type = 4, .volts = 0.5f, .atTrigger = 1}, 130e-6, 0},
        {{.type = 11, .volts = 0.25f}, 0.7, 250},
        // 10 Hz for the first 100 ms, then 20 Hz: a quarter period of 20 Hz after 0.1 s is at its peak.
        {{.volts = 1, .sweep = 1, .frequency = 10, .stop = 30, .step = 10, .stepMs = 100, .atTrigger = 1},
         0.1125,
         1000},
        {{.volts = 1, .sweep = 1, .frequency = 10, .stop = 30, .step = 10, .stepMs = 100, .atTrigger = 1}, 0.025, 1000},
    };
    for (const Case& test : cases) {
        Oscillator oscillator;
        ASSERT_TRUE(oscillator.Take(test.block.Encoded(), Time{}));
        oscillator.Trigger(Time{} + 1s);
        EXPECT_NEAR(oscillator.Millivolts(3, test.seconds), test.millivolts, 1e-3)
            << test.block.type << " at " << test.seconds;
    }
    EXPECT_FALSE(Oscillator().Take(Bytes(40), Time{})) << "a short block is refused";
}
