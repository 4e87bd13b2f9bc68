#pragma once

#include <span>
#include <vector>

// Correlates traces with one pilot in the frequency domain. With a pilot of L samples, output sample j is the sum of
// trace[j + k] pilot[k] over k below L, divided by 262144 L.
class PilotCorrelator {
public:
    // `pilot` is the sweep alone, which is shorter than the traces.
    PilotCorrelator(std::span<const float> pilot, int traceSamples);

    int GetOutputSampleCount() const { return m_outputSamples; }

    // Writes GetOutputSampleCount() samples to `out`, which may be the trace's own buffer. A shorter trace counts as
    // followed by zeros, which is how the pilot is correlated with itself. Several threads may call this at once.
    void Correlate(std::span<const float> trace, std::span<float> out) const;

private:
    std::vector<float> m_spectrum; // packed, with the divisor in it
    int m_outputSamples;
};

// The ratio of a correlated pilot's peak to its tail, scaled by the calibration factor; -1 for no samples.
double PilotQualityFromTrace(std::span<const float> autocorrelation, double calibration);

// The tail starts where the p-norm mean over 2 half + 1 samples first falls to `level` times the peak, and is measured
// by its q-norm mean. 0 when there is no peak or the trace never falls that low.
double AutocorrelationQuality(std::span<const float> trace, double peak, double calibration, double level, int p, int q,
                              int half, double norm);
