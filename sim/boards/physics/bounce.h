#pragma once

// A line under the bounce test: the test board drives a current through the geophone, which holds its coil off centre,
// and then lets go: its drive falls to 0 V and the dividers stay across the line. The coil swings back and the board
// records what the line says through its coupling capacitor; the board's input itself draws no current.

#include "sim/boards/physics/geophone.h"
#include "sim/boards/physics/signals.h"

#include <complex>
#include <span>

namespace sim {

// The drive reaches the line through two dividers, Ra over Rb and Rc over Rd. Ohms and volts.
struct BounceCircuit {
    double ra = 48700;
    double rc = 1000;
    double rb = 10000;
    double rd = 10000;
    double drive = 5;         // volts at the test board's output
    bool differential = true; // the drive is split over both legs
    double tapOhms = 500e3;   // what an input that taps the drive presents across leg one's lower resistor

    double OpenVolts() const;
    // What an input that the oscillator connects to the drive reads of it: the open-circuit voltage with leg one's
    // divider loaded by the input itself. The return leg, which the input reads against, carries no such load.
    double TappedVolts() const;
    double SourceOhms() const;
};

// What can be wrong with a line: nothing, no geophone at its end, no signal reaching the board, a leak across the
// pair, or a resistor where the geophone should be.
enum class LineFault { None, Open, Dead, Leaky, Resistor };

struct LineUnderTest {
    Geophone phone;
    LineFault fault = LineFault::None;
    double leakOhms = 100e6;     // across the pair; a sound cable's insulation
    double resistorOhms = 0;     // for LineFault::Resistor
    double cableFarads = 100e-9; // between the pair; only an open line shows it
    double groundOhms = 100e6;   // from the pair to the ground; only the leakage drive shows it
};

struct BounceRecording {
    double rate = 4000; // samples a second
    int length = 4000;
    double release = 400.3;      // samples from the first to the moment the drive lets go
    double couplingHertz = 0.08; // the board input's high-pass corner
    double noiseMillivolts = 0.01;
};

// The line's voltage at the board, in millivolts, before the converter.
Trace BounceTrace(const BounceCircuit& circuit, const LineUnderTest& line, const BounceRecording& recording,
                  std::uint64_t seed);

// What an ideal measurement would find: the resistance across the pair and, with a geophone, its damping as the
// dividers load it after the release, and its sensitivity as the bounce sees it. The swing is held by the coil's own
// sensitivity and shows through the divider of the coil and what shunts it, so a bounce measures the geometric mean
// of the open and the loaded sensitivity.
struct BounceTruth {
    double resistance = 0;
    double frequency = 0;
    double damping = 0;
    double sensitivity = 0;
};
BounceTruth ExpectedBounce(const BounceCircuit& circuit, const LineUnderTest& line);

// A line driven by a steady sine through the same dividers: its impedance in ohms (what hangs on it, with the coil's
// motion as seen at its terminals, its insulation and, on an open line, its capacitance), and what share of the
// drive's open-circuit voltage it keeps at its input. A dead line keeps nothing.
std::complex<double> LineImpedance(const LineUnderTest& line, double hertz);
std::complex<double> DrivenShare(const BounceCircuit& circuit, const LineUnderTest& line, double hertz);
// The leakage drive of a board's lines: leg one drives each pair (its two wires alike, so no current flows through
// what hangs across it), leg two the board's common return, the ground to which every pair leaks through its
// insulation. Each input hears its pair against that return. Gives for each line the part of the drive it hears.
std::vector<double> LeakageShares(const BounceCircuit& circuit, std::span<const LineUnderTest> lines);

} // namespace sim
