#pragma once

// The bounce test's drive, as the line sees it, and what a measured step and swing say of the line and the geophone.

#include <array>
#include <span>

// The drive reaches the line through the divider Ra over Rb on one leg and Rc over Rd on the other. Ohms.
struct BounceCircuitOhms {
    double ra = 48700;
    double rc = 1000;
    double rb = 10000;
    double rd = 10000;

    double SourceOhms() const { return ra * rb / (ra + rb) + rc * rd / (rc + rd); }
    // A differential drive is split over both legs; a single-ended one drives the first alone.
    double OpenVolts(double drive, bool differential) const
    {
        const double first = rb / (ra + rb);
        return differential ? drive / 2 * (first + rd / (rc + rd)) : drive * first;
    }
};

// The resistance across the pair that lets the drive's open-circuit voltage fall to the step. A step of that voltage
// or more says nothing hangs on the line: infinity.
double LineResistance(double stepVolts, double drive, bool differential, const BounceCircuitOhms& circuit);

// V/(cm/s), from the swing's peak in volts that the drive's current through `resistance` set off in a coil of
// `massGrams`. 0 for a damping of 1 or more, which does not swing.
double GeophoneSensitivity(double resistance, double frequency, double damping, double peakVolts, bool differential,
                           double drive, double massGrams, const BounceCircuitOhms& circuit);

// The bounce model's parameters: A, B, alpha, beta, omega, ts.
using BounceParameters = std::array<double, 6>;

// The model's value, in millivolts, at the swing's first peak.
double ModelPeakValue(const BounceParameters& parameters);
