#pragma once

// The arithmetic of a board's program.

#include "sim/boards/physics/signals.h"

namespace sim {

// A gain and two second-order sections: g, then b1, b2, a1, a2 of each (1 + b1/z + b2/z²) / (1 + a1/z + a2/z²).
using FilterCoefficients = std::array<float, 9>;

// A gain of 0 stands for no filter.
void ApplyFilter(Trace& trace, const FilterCoefficients& coefficients);

// Rounds to whole counts within the converter's range. Gives the number of samples that were beyond it.
inline constexpr float kFullScale = 1 << 20;
int Quantise(Trace& trace);

// Silences every window whose mean magnitude reaches the threshold, with a taper inside both ends of each silent
// stretch. Gives the number of samples that became 0.
int MuteBursts(Trace& trace, float threshold, int window, int taper);

// As long as the first.
Trace Convolve(const Trace& a, const Trace& b);

// Lags 0 to `lags` - 1, scaled so that an echo of the pilot peaks at the height that the echo had.
Trace Correlate(const Trace& trace, const Trace& pilot, std::size_t lags);

} // namespace sim
