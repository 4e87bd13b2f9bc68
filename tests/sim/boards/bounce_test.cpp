#include "sim/boards/physics/bounce.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

constexpr sim::BounceCircuit kCircuit{.drive = 5};

// The swing alone: the line with the geophone less the same line with a resistor of the coil's resistance in its place.
sim::Trace Swing(const sim::Geophone& phone, const sim::BounceRecording& recording)
{
    const auto with = sim::BounceTrace(kCircuit, {.phone = phone}, recording, 1);
    const auto without =
        sim::BounceTrace(kCircuit, {.fault = sim::LineFault::Resistor, .resistorOhms = phone.resistance}, recording, 1);
    sim::Trace swing(with.size());
    for (std::size_t i = 0; i < swing.size(); ++i)
        swing[i] = with[i] - without[i];
    return swing;
}

TEST(Bounce, TheReleaseStepsByWhatTheDividersLetThrough)
{
    const sim::BounceRecording recording{.release = 400.5, .noiseMillivolts = 0};
    const double openMillivolts = kCircuit.OpenVolts() * 1000;
    for (const double ohms : {100.0, 375.0, 5000.0}) {
        const auto trace =
            sim::BounceTrace(kCircuit, {.fault = sim::LineFault::Resistor, .resistorOhms = ohms}, recording, 1);
        EXPECT_EQ(trace[400], 0);
        const double step = openMillivolts * ohms / (ohms + kCircuit.SourceOhms());
        EXPECT_NEAR(trace[401], -step, 1e-3 * step) << ohms;
    }
    // Nothing on the line: the whole open-circuit voltage, after the pair's capacitance has let go of it.
    const auto open = sim::BounceTrace(kCircuit, {.fault = sim::LineFault::Open}, recording, 1);
    EXPECT_NEAR(open[440], -openMillivolts, 0.01 * openMillivolts);
    EXPECT_GT(open[401], open[440]);
}

TEST(Bounce, TheCoilSwingsAtItsFrequencyAndLoadedDamping)
{
    const sim::Geophone phone{.frequency = 10, .damping = 0.3, .resistance = 400, .sensitivity = 0.3, .mass = 11};
    const sim::BounceRecording recording{.couplingHertz = 0.001, .noiseMillivolts = 0};
    const auto swing = Swing(phone, recording);
    const auto truth = sim::ExpectedBounce(kCircuit, {.phone = phone});
    ASSERT_GT(truth.damping, phone.damping);

    // Interpolated zero crossings half a damped period apart, and the extremes between them falling by the log
    // decrement.
    std::vector<double> crossings;
    std::vector<double> extremes;
    double extreme = 0;
    for (std::size_t i = 402; i < swing.size(); ++i) {
        if (std::abs(swing[i]) > std::abs(extreme))
            extreme = swing[i];
        if ((swing[i - 1] < 0) != (swing[i] < 0)) {
            crossings.push_back(i - 1 + swing[i - 1] / (swing[i - 1] - swing[i]));
            extremes.push_back(std::abs(extreme));
            extreme = 0;
        }
    }
    ASSERT_GE(crossings.size(), 3u);
    const double halfPeriod = (crossings[2] - crossings[0]) / 2 / recording.rate;
    const double damped = 2 * pi * truth.frequency * std::sqrt(1 - truth.damping * truth.damping);
    EXPECT_NEAR(halfPeriod, pi / damped, 1e-4);
    const double decrement = std::log(extremes[0] / extremes[1]);
    EXPECT_NEAR(decrement, pi * truth.damping / std::sqrt(1 - truth.damping * truth.damping), 1e-3);
    EXPECT_LT(swing[403], 0) << "the coil swings back against the drive's current";
}

TEST(Bounce, FaultsAndNoise)
{
    const sim::BounceRecording recording;
    const auto dead = sim::BounceTrace(kCircuit, {.fault = sim::LineFault::Dead}, recording, 5);
    double power = 0;
    for (const float sample : dead)
        power += sample * sample;
    EXPECT_NEAR(std::sqrt(power / dead.size()), recording.noiseMillivolts, 0.1 * recording.noiseMillivolts);

    EXPECT_EQ(sim::BounceTrace(kCircuit, {}, recording, 5), sim::BounceTrace(kCircuit, {}, recording, 5));
    EXPECT_NE(sim::BounceTrace(kCircuit, {}, recording, 5), sim::BounceTrace(kCircuit, {}, recording, 6));

    const sim::LineUnderTest leaky{.fault = sim::LineFault::Leaky, .leakOhms = 20000};
    const auto truth = sim::ExpectedBounce(kCircuit, leaky);
    EXPECT_NEAR(truth.resistance, 375 * 20000 / 20375.0, 1e-9);
    EXPECT_GT(truth.damping, sim::ExpectedBounce(kCircuit, {}).damping);
}

} // namespace

namespace {

// The leakage drive's answer meets the currents at every node: each pair's, fed by leg one and leaking to the
// return, and the return's, fed by leg two and collecting the leaks. A sound board hears the dividers' open-circuit
// voltage on every line, whatever hangs across its pairs; a leak pulls its own line down.
TEST(Bounce, TheLeakageDriveHearsEachPairAgainstTheCommonReturn)
{
    const sim::BounceCircuit circuit{.drive = 0.15};
    std::vector<sim::LineUnderTest> lines(8, {.phone = {.frequency = 14, .resistance = 375}});
    lines[1].fault = sim::LineFault::Resistor;
    lines[1].resistorOhms = 900;
    const auto sound = sim::LeakageShares(circuit, lines);
    for (const double share : sound)
        EXPECT_NEAR(share, circuit.OpenVolts() / circuit.drive, 1e-3 * share);

    lines[2].groundOhms = 3000;
    const auto shares = sim::LeakageShares(circuit, lines);
    EXPECT_LT(shares[2], 0.5 * shares[0]);
    const double e1 = circuit.drive / 2, e2 = -circuit.drive / 2;
    const double k = 1 + circuit.ra / circuit.rb;
    // The return's level, from the first pair's currents; every other pair and the return itself must agree.
    const double u0 = shares[0] * circuit.drive;
    const double g = (e1 - u0 * (k + circuit.ra / lines[0].groundOhms)) / k;
    double leaks = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const double u = shares[j] * circuit.drive, v = u + g;
        EXPECT_NEAR((e1 - v) / circuit.ra, v / circuit.rb + u / lines[j].groundOhms, 1e-12) << j;
        leaks += u / lines[j].groundOhms;
    }
    const double n = static_cast<double>(lines.size());
    EXPECT_NEAR(n * ((e2 - g) / circuit.rc - g / circuit.rd) + leaks, 0, 1e-12);
}

} // namespace
