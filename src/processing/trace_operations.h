#pragma once

#include <span>

// Operations on the samples of one trace, in place.

// A time as a whole number of samples, truncated; 0 where that is no number.
int PilotLengthInSamples(double seconds, double sampleIntervalNs);
int HoldoffInSamples(double milliseconds, double sampleIntervalNs);

// a b c d e f g h becomes d c b a a b c d.
void MirrorFirstHalf(std::span<float> samples);
// a b c d e f g h becomes d c b a b c d e: zero lag moves to the centre.
void MirrorPilotAboutCentre(std::span<float> samples);

// Every sample that is not zero takes the value of the peak, with the peak's sign.
void MaximizeTrace(std::span<float> samples);

// Leaves one spike at the start of each burst of samples above |threshold|, and zeros elsewhere. A burst lasts
// `holdoff` samples. Its spike is its peak magnitude, in which the sample that opens a burst counts for the one before.
void SpikeTrace(std::span<float> samples, double threshold, int holdoff);

// Zeroes each stretch in which the mean magnitude over `mute` samples reaches the threshold, with half a Hamming window
// of `taper` samples at either edge. `out` is another buffer and starts as a copy of `in`. Returns the percentage
// zeroed.
double MuteNoiseBursts(std::span<float> out, std::span<const float> in, int mute, double threshold, int taper);
