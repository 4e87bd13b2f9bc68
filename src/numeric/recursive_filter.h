#pragma once

#include <span>
#include <vector>

// A causal recursive filter, run in double precision as a chain of second-order sections: as one recursion of
// order 8, a cut far below the sample rate would diverge. A default filter passes its input unchanged.
class RecursiveFilter {
public:
    // y[n] = sum of feedForward[j] x[n - j] + sum from j = 1 of feedback[j] y[n - j]
    struct Section {
        double feedback[3] = {1, 0, 0};
        double feedForward[3] = {1, 0, 0};
    };

    RecursiveFilter() = default;
    RecursiveFilter(int order, std::vector<Section> sections);

    int Order() const { return m_order; }

    // Filters one trace, starting at rest. `out` is at least as long as `in` and may be the same buffer.
    // Several threads may use one filter at once.
    void Apply(std::span<const float> in, std::span<float> out) const;

private:
    int m_order = 0;
    std::vector<Section> m_sections;
};

// Butterworth filters of order 4 for 24 dB an octave and 8 for 48 dB. Every design is a pass-through (order 0) for
// a frequency of 0, which means "off", and for one above half the sample rate.
RecursiveFilter DesignHighCutFilter(int sampleIntervalNs, double cutHz, int rollOffDb);
RecursiveFilter DesignLowCutFilter(int sampleIntervalNs, double cutHz, int rollOffDb);

// Zeros on the unit circle, poles at radius 0.9; the gain is not normalised.
RecursiveFilter DesignNotchFilter(int sampleIntervalNs, double notchHz);

// Substitutes s = (1 - 1/z) / (1 + 1/z) into an analog transfer function, given by rising powers of s.
// All four spans have order + 1 entries; the results have the signs of `RecursiveFilter::Section`.
void BilinearTransform(std::span<const double> analogDen, std::span<const double> analogNum, std::span<double> feedback,
                       std::span<double> feedForward);
