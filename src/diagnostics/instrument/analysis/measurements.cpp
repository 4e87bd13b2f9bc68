// The measurements of one channel's spectrum that the electrical analyses are built from. Levels are peak amplitudes
// of the spectrum; the RMS of a set of bins is the root of their summed squares over the root of 2.

#include "diagnostics/instrument/analysis/test_analysis.h"
#include "numeric/spectral_peaks.h"
#include "numeric/spectrum.h"
#include "numeric/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr float kSqrt2 = 1.41421356f;
constexpr int kLowestSearchedBin = 5;

int Truncate(double value)
{
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

// The bins around a multiple of a frequency: within a relative tolerance, but at least five.
std::pair<int, int> SearchWindow(float frequency, float step, double below, double above, int bins)
{
    int lo = Truncate(below * frequency / step), hi = 1 - Truncate(-above * frequency / step);
    if (hi - lo < 5) {
        lo = Truncate(frequency / step) - 2;
        hi = Truncate(frequency / step) + 3;
    }
    return {std::max(lo, kLowestSearchedBin), std::min(hi, bins)};
}

double SumOfSquares(std::span<const float> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0, [](double sum, float v) { return sum + double{v} * v; });
}

// Removes a peak's leakage from the bins around it.
void RemoveLeakage(std::span<float> spectrum, float position, float amplitude, int from, int to)
{
    for (int bin = std::max(from, 0); bin <= std::min(to, static_cast<int>(spectrum.size()) - 1); ++bin)
        spectrum[static_cast<std::size_t>(bin)] -= NuttallResponse(static_cast<float>(bin) - position) * amplitude;
}

float Interpolate(std::span<const float> spectrum, int bin, float level, float step)
{
    const float below = spectrum[static_cast<std::size_t>(bin)], above = spectrum[static_cast<std::size_t>(bin) + 1];
    const float fraction = above != below ? (level - below) / (above - below) : 0;
    return std::max(step * (static_cast<float>(bin) + fraction), 0.0f);
}

// The bins within a hertz of a power line's multiple found at `found`, that the noise leaves out: at least six.
std::pair<int, int> LineBand(float found, float step)
{
    int from = Truncate((found - 1) / step), to = Truncate((found + 1) / step) + 1;
    if (to - from < 5) {
        from = Truncate(found / step) - 2;
        to = Truncate(found / step) + 3;
    }
    return {from, to};
}

float LevelBelow(float amplitude, int levelDb)
{
    return amplitude / std::pow(10.0f, static_cast<float>(std::abs(levelDb)) / 20);
}

} // namespace

float CTestAnalysis::CommonModeReference(float& amplitude, float& frequency)
{
    const int bins = m_nFftLength / 2;
    const auto [lo, hi] = SearchWindow(frequency, m_fFrequencyStep, 0.95, 1.05, bins);
    std::ranges::fill(m_spectrum, 0.0f);
    int summed = 0;
    std::vector<float> magnitudes(static_cast<std::size_t>(bins));
    for (int trace = 0; trace < m_nTraces; ++trace) {
        const int channel = ChannelOf(trace);
        if (channel < 1 || channel > kMaxChannels || !m_active[static_cast<std::size_t>(channel - 1)] ||
            m_driven[static_cast<std::size_t>(channel - 1)] != 1)
            continue;
        Magnitudes(m_fftRecord->TraceBuffer(trace).first(static_cast<std::size_t>(m_nFftLength)), magnitudes);
        for (int bin = lo; bin < hi; ++bin)
            m_spectrum[static_cast<std::size_t>(bin)] += magnitudes[static_cast<std::size_t>(bin)];
        ++summed;
    }
    if (summed == 0)
        return std::numeric_limits<float>::quiet_NaN();
    frequency = m_fFrequencyStep * FindPeak(m_spectrum, lo, hi, 2).bin;
    const int system1 = m_systems.systems.empty() ? 0 : m_systems.systems.front().testedChannels;
    const float inputs = static_cast<float>(std::max({system1, summed, 1}));
    // The source feeds every input, each of 5000 ohm against the common line.
    amplitude *= (5000 / inputs) / (5000 / inputs + m_fSourceResistance);
    if (m_bInternal)
        amplitude /= 2;
    return frequency;
}

float CTestAnalysis::CommonModeLevel(int trace, int count, float amplitude, float frequency)
{
    const std::span<const float> spectrum = LoadSpectrum(trace);
    double sum = 0;
    for (int k = 1; k <= count && frequency * static_cast<float>(k) < m_fNyquist; ++k)
        sum += std::pow(double{LevelAt(spectrum, frequency * static_cast<float>(k), 0.001f)}, 2);
    const float rms = ToMillivolts(trace, static_cast<float>(std::sqrt(sum))) / kSqrt2;
    WriteLong(fmt::sprintf("%14.5f ", rms));
    return 20 * std::log10(amplitude / (rms * kSqrt2));
}

float CTestAnalysis::CrosstalkReference(int count, float& frequency)
{
    WriteLong("         FNDMTL    RMS VALUE\n");
    WriteLong("          FREQ       (mV)\n");
    std::vector<float> values, frequencies;
    std::vector<int> indexes;
    for (int trace = 0; trace < m_nTraces && !m_bCommonMode; ++trace) {
        if (!TakesPart(trace, true))
            continue;
        const std::span<const float> spectrum = LoadSpectrum(trace);
        const Peak fundamental = FindPeakNear(spectrum, frequency, 0.05f);
        const float found = fundamental.bin * m_fFrequencyStep;
        double sum = std::pow(double{fundamental.amplitude}, 2);
        for (int k = 2; k <= count && found * static_cast<float>(k) < m_fNyquist; ++k)
            sum += std::pow(double{LevelAt(spectrum, found * static_cast<float>(k), 0.001f)}, 2);
        indexes.push_back(static_cast<int>(values.size()));
        values.push_back(ToMillivolts(trace, static_cast<float>(std::sqrt(sum))) / kSqrt2);
        frequencies.push_back(found);
    }
    if (values.empty())
        return std::numeric_limits<float>::quiet_NaN();
    const float median = MedianWithIndex(values, indexes);
    frequency = frequencies[static_cast<std::size_t>(indexes[indexes.size() / 2])];
    WriteLong(fmt::sprintf("MEDIAN: %8.3f %10.2f\n\n", frequency, median));
    return median;
}

float CTestAnalysis::CrosstalkLevel(int trace, int count, float frequency, float reference)
{
    const std::span<const float> spectrum = LoadSpectrum(trace);
    double sum = 0;
    for (int k = 1; k <= count && frequency * static_cast<float>(k) < m_fNyquist; ++k)
        sum += std::pow(double{LevelAt(spectrum, frequency * static_cast<float>(k), k == 1 ? 0.05f : 0.001f)}, 2);
    const float rms = ToMillivolts(trace, static_cast<float>(std::sqrt(sum))) / kSqrt2;
    WriteLong(fmt::sprintf("%10.5f ", rms));
    return 20 * std::log10(reference / rms);
}

float CTestAnalysis::DynamicRange(int trace, int count, float frequency, float lineFrequency)
{
    const std::span<float> spectrum = LoadSpectrum(trace);
    const int bins = static_cast<int>(spectrum.size());
    const Peak fundamental = FindPeakNear(spectrum, frequency, 0.05f);
    const float peakRms = ToMillivolts(trace, fundamental.amplitude) / kSqrt2;
    WriteLong(fmt::sprintf("%8.3f %10.2f", fundamental.bin * m_fFrequencyStep, peakRms));

    // What the window spreads of the fundamental beyond its own main lobe.
    const int centre = static_cast<int>(fundamental.bin);
    const float offset = fundamental.bin - static_cast<float>(centre);
    for (int j = 11; j <= 99; ++j) {
        if (centre + j >= 0 && centre + j < bins)
            spectrum[static_cast<std::size_t>(centre + j)] -=
                NuttallResponse(static_cast<float>(j) - offset) * fundamental.amplitude;
        if (centre - j > 0 && centre - j < bins)
            spectrum[static_cast<std::size_t>(centre - j)] -=
                NuttallResponse(static_cast<float>(j) + offset) * fundamental.amplitude;
    }
    auto removePeaks = [&](float base, int multiples, double below, double above) {
        for (int k = 1; k <= multiples && base * static_cast<float>(k) < m_fNyquist; ++k) {
            const auto [lo, hi] = SearchWindow(base * static_cast<float>(k), m_fFrequencyStep, below, above, bins);
            const Peak peak = FindPeak(spectrum, lo, hi, 2);
            const int at = static_cast<int>(peak.bin);
            RemoveLeakage(spectrum, peak.bin, peak.amplitude, at - 4, at + 4);
        }
    };
    const float fundamentalHz = fundamental.bin * m_fFrequencyStep;
    if (count >= 2 && fundamentalHz > 0)
        for (int k = 2; k <= count && fundamentalHz * static_cast<float>(k) < m_fNyquist; ++k) {
            const auto [lo, hi] =
                SearchWindow(fundamentalHz * static_cast<float>(k), m_fFrequencyStep, 0.999, 1.001, bins);
            const Peak peak = FindPeak(spectrum, lo, hi, 2);
            const int at = static_cast<int>(peak.bin);
            RemoveLeakage(spectrum, peak.bin, peak.amplitude, at - 4, at + 4);
        }
    if (lineFrequency > 0)
        removePeaks(lineFrequency, static_cast<int>(m_fNyquist / lineFrequency), 0.95, 1.05);
    std::fill(spectrum.begin() + std::clamp(centre - 25, 0, bins), spectrum.begin() + std::clamp(centre + 26, 0, bins),
              0.0f);

    const float noise =
        ToMillivolts(
            trace, static_cast<float>(std::sqrt(SumOfSquares(spectrum.subspan(std::min(kLowestSearchedBin, bins)))))) /
        kSqrt2;
    WriteLong(fmt::sprintf("%8.3f ", noise));
    return 20 * std::log10(peakRms / noise);
}

float CTestAnalysis::CleanPeakAmplitude(std::span<float> spectrum)
{
    int start = kLowestSearchedBin;
    Peak previous{-1, -1};
    Peak peak;
    for (int pass = 0; pass < 100; ++pass) {
        peak = FindPeak(spectrum, start, static_cast<int>(spectrum.size()), 0);
        if (peak.bin == previous.bin && peak.amplitude == previous.amplitude)
            break;
        previous = peak;
        const GlitchRepair repair = RepairGlitch(spectrum, peak.bin);
        if (repair.outcome == GlitchRepair::Outcome::Sound)
            break;
        if (repair.outcome == GlitchRepair::Outcome::Skip)
            start = std::max(start, repair.nextStart);
    }
    return peak.amplitude;
}

float CTestAnalysis::LowCorner(int trace, int levelDb)
{
    const std::span<float> spectrum = LoadSpectrum(trace);
    const int bins = static_cast<int>(spectrum.size());
    const float level = LevelBelow(CleanPeakAmplitude(spectrum), levelDb);
    if (bins < 3)
        return -1;
    bool smoothed = false;
    for (int bin = 1; bin < bins - 1; ++bin) {
        if (spectrum[static_cast<std::size_t>(bin) + 1] <= level)
            continue;
        // A glitch at the first crossing is smoothed away, and the scan starts again.
        if (!smoothed) {
            smoothed = true;
            if (SmoothCorner(spectrum, static_cast<float>(bin + 1), false) != 0) {
                bin = 0;
                continue;
            }
        }
        return Interpolate(spectrum, bin, level, m_fFrequencyStep);
    }
    return -1;
}

float CTestAnalysis::HighCorner(int trace, int levelDb)
{
    const std::span<float> spectrum = LoadSpectrum(trace);
    const int bins = static_cast<int>(spectrum.size());
    // Undoes the low pass of the source resistance against the inputs' capacitance.
    for (int bin = bins - 1; bin >= 1; --bin) {
        const double x = 2 * M_PI * bin * m_fFrequencyStep * 2.2e-8 * m_fSourceResistance * m_fSourceLoad;
        spectrum[static_cast<std::size_t>(bin)] *= static_cast<float>(std::sqrt(1 + x * x));
    }
    const float level = LevelBelow(CleanPeakAmplitude(spectrum), levelDb);
    // A spectrum of nothing reaches every level of its peak, and shows no corner.
    if (!(level > 0))
        return -1;
    bool smoothed = false;
    for (int bin = bins - 1; bin >= 1; --bin) {
        if (spectrum[static_cast<std::size_t>(bin)] < level)
            continue;
        if (!smoothed) {
            smoothed = true;
            if (SmoothCorner(spectrum, static_cast<float>(bin), true) != 0) {
                bin = bins;
                continue;
            }
        }
        // A spectrum at or above the level up to its top bin crosses it beyond the record, which holds no corner.
        return bin + 1 < bins ? Interpolate(spectrum, bin, level, m_fFrequencyStep) : -1;
    }
    return -1;
}

CTestAnalysis::NotchEdges CTestAnalysis::NotchWidth(int trace, int level1Db, int level2Db, float notchFrequency)
{
    const std::span<float> spectrum = LoadSpectrum(trace);
    const int bins = static_cast<int>(spectrum.size());
    NotchEdges edges;
    if (bins < 4)
        return edges;
    const float peak = CleanPeakAmplitude(spectrum);
    // The scans start inside the spectrum, whatever notch the script names.
    const int centre =
        static_cast<int>(std::clamp(notchFrequency / m_fFrequencyStep, 2.0f, static_cast<float>(bins - 2)));
    int lowest = centre - 1, highest = centre;

    auto lowerEdge = [&](float level) -> float {
        bool smoothed = false;
        for (int bin = centre - 1; bin >= 1; --bin) {
            if (spectrum[static_cast<std::size_t>(bin)] < level)
                continue;
            if (!smoothed) {
                smoothed = true;
                if (SmoothCorner(spectrum, static_cast<float>(bin), true) != 0) {
                    bin = centre;
                    continue;
                }
            }
            // An edge lies where the level is crossed: a spectrum above it from the centre on shows no notch there.
            if (!(spectrum[static_cast<std::size_t>(bin) + 1] < level))
                break;
            lowest = bin;
            return Interpolate(spectrum, bin, level, m_fFrequencyStep);
        }
        lowest = 1;
        return -1;
    };
    auto upperEdge = [&](float level) -> float {
        bool smoothed = false;
        for (int bin = centre; bin < bins - 1; ++bin) {
            if (spectrum[static_cast<std::size_t>(bin) + 1] <= level)
                continue;
            if (!smoothed) {
                smoothed = true;
                if (SmoothCorner(spectrum, static_cast<float>(bin + 1), false) != 0) {
                    bin = centre - 1;
                    continue;
                }
            }
            if (!(spectrum[static_cast<std::size_t>(bin)] <= level))
                break;
            highest = bin;
            return Interpolate(spectrum, bin, level, m_fFrequencyStep);
        }
        highest = bins - 2;
        return -1;
    };
    edges.low1 = lowerEdge(LevelBelow(peak, level1Db));
    edges.low2 = lowerEdge(LevelBelow(peak, level2Db));
    edges.high1 = upperEdge(LevelBelow(peak, level1Db));
    edges.high2 = upperEdge(LevelBelow(peak, level2Db));

    const auto first = spectrum.begin() + std::max(lowest, 1), last = spectrum.begin() + std::max(highest, lowest) + 1;
    const int minimum = std::clamp(static_cast<int>(std::min_element(first, last) - spectrum.begin()), 1, bins - 2);
    const float below = spectrum[static_cast<std::size_t>(minimum) - 1],
                at = spectrum[static_cast<std::size_t>(minimum)],
                above = spectrum[static_cast<std::size_t>(minimum) + 1];
    // The vertex of the parabola through the three bins, kept between their neighbours.
    const float curvature = (below + above) / 2 - at;
    const float offset = curvature > 0 ? std::clamp((above - below) / 2 / (2 * curvature), -0.5f, 0.5f) : 0;
    const float position = static_cast<float>(minimum) - offset;
    edges.minimum = m_fFrequencyStep * position;
    return edges;
}

float CTestAnalysis::HarmonicDistortion(int trace, int count, float frequency)
{
    const std::span<const float> spectrum = LoadSpectrum(trace);
    const Peak fundamental = FindPeakNear(spectrum, frequency, 0.05f);
    const float found = fundamental.bin * m_fFrequencyStep;
    WriteLong(fmt::sprintf("%8.3f ", found));
    // The harmonics below the Nyquist frequency, of which the spectrum holds no term.
    int harmonics = 0;
    while (found > 0 && harmonics < count && found * static_cast<float>(harmonics + 2) < m_fNyquist)
        ++harmonics;
    double sum = 0;
    for (int k = 1; k <= harmonics; ++k) {
        const float level = LevelAt(spectrum, found * static_cast<float>(k + 1), 0.001f);
        sum += double{level} * level;
        if (k <= 5)
            WriteLong(fmt::sprintf("%9.5f ", level * 100 / fundamental.amplitude));
    }
    for (int k = std::max(harmonics, 0); k < 5; ++k)
        WriteLong("          ");
    // A fundamental found so high that it has no harmonic in the record is not shown to be clean.
    if (harmonics < 1)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::sqrt(sum) * 100 / fundamental.amplitude);
}

void CTestAnalysis::NoiseLevels(int trace, int count, float lineFrequency, float& dc, float& ac)
{
    const std::span<const float> pairs = m_fftRecord->TraceBuffer(trace);
    dc = m_fftRecord->m_ScaleFactors[static_cast<std::size_t>(trace)] * m_fAmplitudeNorm * pairs[0] /
         static_cast<float>(m_nFftLength);
    const std::span<float> spectrum = LoadSpectrum(trace);
    const int bins = static_cast<int>(spectrum.size());
    for (int k = 1; lineFrequency > 0 && k <= count && lineFrequency * static_cast<float>(k) < m_fNyquist; ++k) {
        const float f = lineFrequency * static_cast<float>(k);
        const int lo = Truncate(0.9 * f / m_fFrequencyStep),
                  hi = std::min(bins, 1 - Truncate(-1.1 * f / m_fFrequencyStep));
        const float found = FindPeak(spectrum, lo, hi, 0).bin * m_fFrequencyStep;
        const auto [from, to] = LineBand(found, m_fFrequencyStep);
        std::fill(spectrum.begin() + std::clamp(from, 0, bins), spectrum.begin() + std::clamp(to + 1, 0, bins), 0.0f);
    }
    ac = ToMillivolts(trace, static_cast<float>(std::sqrt(SumOfSquares(spectrum.subspan(std::min(1, bins)))))) / kSqrt2;
}

int CTestAnalysis::LineClearedBins(int count, float lineFrequency) const
{
    // Each multiple's band is taken where the multiple lies; the peak found near it moves the band by a few bins.
    const int bins = m_nFftLength / 2;
    std::vector<bool> cleared(static_cast<std::size_t>(std::max(bins, 0)));
    for (int k = 1; lineFrequency > 0 && k <= count && lineFrequency * static_cast<float>(k) < m_fNyquist; ++k) {
        const auto [from, to] = LineBand(lineFrequency * static_cast<float>(k), m_fFrequencyStep);
        for (int bin = std::max(from, 1); bin <= std::min(to, bins - 1); ++bin)
            cleared[static_cast<std::size_t>(bin)] = true;
    }
    return static_cast<int>(std::ranges::count(cleared, true));
}
