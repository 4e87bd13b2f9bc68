#pragma once

#include <span>

// Fills the first length / 2 values of a four-term Nuttall window.
// Returns the factor that restores the amplitudes of a tapered series.
float ComputeNuttallWindow(int length, std::span<float> halfWindow);
// Multiplies both ends of the series by the half window.
void ApplyTaper(std::span<float> data, std::span<const float> halfWindow);
// The window's relative amplitude response at this distance from a spectral line.
float NuttallResponse(float bins);

// One value for each pair of real and imaginary part. `out` may be the buffer of the pairs.
void Magnitudes(std::span<const float> pairs, std::span<float> out);
// 20 log10 of each pair's amplitude times `scale`: minus infinity where both parts are 0. `out` may be the buffer of
// the pairs.
void AmplitudeDecibels(std::span<const float> pairs, float scale, std::span<float> out);
// Removes jumps of half a turn from a series of phases in radians.
void UnwrapHalfTurns(std::span<float> phases);
