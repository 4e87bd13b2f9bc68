#pragma once

// Limits on record lengths that the timing and the correlation dialogs share.

#include <cmath>

// SEG-D and SEG-Y traces hold at most this many samples.
inline constexpr int kMaxSegDySamples = 16000;
// The boards correlate at most this many samples.
inline constexpr int kMaxCorrelatedSamples = 65536;

// SEG-D revision 8048 counts its record length in steps of 0.512 s, from 0.512 s to 101.888 s. A length within one
// sample interval of a step is taken.
inline bool IsSegD8048Length(double seconds, double intervalSec)
{
    constexpr double kStep = 0.512;
    if (seconds <= 0.511 || seconds >= 101.889)
        return false;
    const double steps = seconds / kStep;
    return std::abs(steps - std::round(steps)) * kStep <= intervalSec;
}
