#include "processing/pilot_correlator.h"

#include "numeric/fft.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

void PadAndTransform(std::span<const float> samples, std::span<float> spectrum)
{
    const auto end = std::ranges::copy(samples.first(std::min(samples.size(), spectrum.size())), spectrum.begin()).out;
    std::fill(end, spectrum.end(), 0.0f);
    RealFft(spectrum, FftDirection::Forward);
}

// Of samples first to last, relative to the peak; an index below 0 is mirrored.
double RelativePowerMean(std::span<const float> trace, int first, int last, double peak, int power)
{
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += std::pow(trace[std::abs(i)] / peak, power);
    return std::pow(sum / (last - first + 1), 1.0 / power);
}

} // namespace

PilotCorrelator::PilotCorrelator(std::span<const float> pilot, int traceSamples)
    : m_spectrum(std::bit_ceil(static_cast<unsigned>(std::max(traceSamples, 2)))),
      m_outputSamples(std::max(traceSamples - static_cast<int>(pilot.size()), 0))
{
    // The round trip through the transform multiplies by half its length, which makes this 262144.
    constexpr double kDivisor = 131072;
    const double scale =
        1 / (kDivisor * static_cast<double>(std::max<std::size_t>(pilot.size(), 1) * m_spectrum.size()));
    PadAndTransform(pilot, m_spectrum);
    for (float& value : m_spectrum)
        value = static_cast<float>(value * scale);
}

void PilotCorrelator::Correlate(std::span<const float> trace, std::span<float> out) const
{
    CorrelateByRealFft(trace, m_spectrum, out.first(static_cast<std::size_t>(m_outputSamples)));
}

double PilotQualityFromTrace(std::span<const float> autocorrelation, double calibration)
{
    constexpr double kTailLevel = 0.05, kNorm = 4.31663958;
    constexpr int kWindowPower = 8, kTailPower = 12, kHalfWindow = 5;
    if (autocorrelation.empty())
        return -1;
    float peak = 0;
    for (float sample : autocorrelation)
        peak = std::max(peak, std::abs(sample));
    return AutocorrelationQuality(autocorrelation, peak, calibration, kTailLevel, kWindowPower, kTailPower, kHalfWindow,
                                  kNorm);
}

double AutocorrelationQuality(std::span<const float> trace, double peak, double calibration, double level, int p, int q,
                              int half, double norm)
{
    const int n = static_cast<int>(trace.size());
    for (int start = 0; start < n - half && peak > 0; ++start) {
        if (RelativePowerMean(trace, start - half, start + half, peak, p) <= level)
            return calibration / RelativePowerMean(trace, start, n - 1, peak, q) / norm;
    }
    return 0;
}
