#pragma once

#include "numeric/least_squares.h"

#include <optional>
#include <span>

// Peaks and glitches in an amplitude spectrum, which holds the FFT length / 2 bins below the Nyquist frequency.

enum class PeakInterpolation { None = 0, Parabola = 1, Nuttall = 2, Sinc = 3 };

struct SpectralPeak {
    float position = 0; // in bins
    float amplitude = 0;
};

// The first largest magnitude from `start` up to, but without, `end`, refined unless it lies at either edge.
// An empty range gives amplitude 0.
SpectralPeak FindPeak(std::span<const float> spectrum, int start, int end, PeakInterpolation mode);

// Searches within a relative tolerance of a frequency, but over at least five bins and never below bin 5.
SpectralPeak FindPeakNear(std::span<const float> spectrum, float frequency, float tolerance, float frequencyStep,
                          PeakInterpolation mode = PeakInterpolation::Nuttall);

// y[k + 2] = amplitude sinc(c + d k) + a constant, for k from -2 to 2.
struct SincFit {
    enum class Outcome { Singular = -1, Converged = 0, IterationLimit = 1 };

    Outcome outcome = Outcome::IterationLimit;
    double d = 2;
    double c = 0.00001;
    double amplitude = 0;
    double rms = 0;
};
SincFit SincPeakFit(std::span<const float, 5> y, int minIterations, int maxIterations, double tolerancePercent);

struct GlitchRepair {
    enum class Outcome {
        Sound,    // the peak is no glitch
        Repaired, // a straight line has replaced it: search again
        Skip,     // it belongs to an end of the spectrum: search again from `nextStart`
    };

    Outcome outcome = Outcome::Sound;
    int nextStart = 0;
};
// Checks whether the peak at a bin is only a narrow spike or dip.
GlitchRepair RepairGlitch(std::span<float> spectrum, float peakBin);

// If the spectrum turns at this bin, replaces the 15 bins to either side by a quartic or cubic fitted without it.
// Returns how far that reaches upwards (quartic) or downwards (cubic), and 0 when nothing was changed.
int SmoothCorner(std::span<float> spectrum, float bin, bool quartic, const SolverReport& report = {});
