#include "numeric/spectral_peaks.h"

#include "numeric/spectrum.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The window smears the DC term over the bins below this one.
constexpr int kLowestBin = 5;
constexpr double kSmoothStepDb = 0.05;

// Truncates, and is safe for any value.
int ToBin(double position)
{
    constexpr double kLimit = 1 << 30;
    return position > 0 ? static_cast<int>(std::min(position, kLimit)) : 0;
}

double Sinc(double x)
{
    return x == 0 ? 1 : std::sin(x) / x;
}

double SincSlope(double x)
{
    return x == 0 ? 0 : (std::cos(x) - Sinc(x)) / x;
}

SpectralPeak PeakAt(double position, double amplitude)
{
    return {static_cast<float>(position), static_cast<float>(amplitude)};
}

SpectralPeak RefineFromNeighbours(std::span<const float> spectrum, int bin, PeakInterpolation mode)
{
    const double below = spectrum[bin - 1], centre = spectrum[bin], above = spectrum[bin + 1];
    const double curvature = (below + above) / 2 - centre, slope = (above - below) / 2;
    const double offset = curvature != 0 ? -slope / (2 * curvature) : 0;
    if (mode != PeakInterpolation::Nuttall)
        return PeakAt(bin + offset, (curvature * offset + slope) * offset + centre);

    constexpr std::array kOffsetCorrection = {-0.0007, 1.2273, -0.2898, -0.3295};
    const double corrected = (offset >= 0 ? 1 : -1) * EvaluatePolynomial(kOffsetCorrection, std::abs(offset));
    return PeakAt(bin + corrected, centre / NuttallResponse(static_cast<float>(corrected)));
}

double DbBetween(std::span<const float> spectrum, int from, int to)
{
    return 20 * (std::log10(double{spectrum[to]}) - std::log10(double{spectrum[from]}));
}

// The steps in dB into and out of a bin.
struct Steps {
    Steps(std::span<const float> spectrum, int bin)
    {
        if (bin >= 1 && bin + 1 < std::ssize(spectrum)) {
            in = DbBetween(spectrum, bin - 1, bin);
            out = DbBetween(spectrum, bin, bin + 1);
        }
    }

    bool Turns() const { return (in < 0) != (out < 0); }
    bool IsSteep() const { return std::abs(in) > kSmoothStepDb || std::abs(out) > kSmoothStepDb; }
    bool IsUneven() const { return IsSteep() || std::abs(in + out) > kSmoothStepDb; }

    double in = 0, out = 0;
};

constexpr int kGlitchHalfWidth = 3;

struct GlitchEdge {
    int bin;
    bool tall = false; // the walk met a bin more than 6 dB from the peak
};

// Walks away from the peak, up to an edge that every uneven bin pushes one further until it reaches `limit`.
GlitchEdge FindGlitchEdge(std::span<const float> spectrum, int peak, int direction, int limit)
{
    constexpr double kTallDb = 6;
    GlitchEdge edge{peak + direction * kGlitchHalfWidth};
    for (int bin = peak + direction; bin != edge.bin; bin += direction) {
        edge.tall |= std::abs(DbBetween(spectrum, peak, bin)) > kTallDb;
        if (Steps(spectrum, bin).IsUneven() && direction * (limit - edge.bin) > 0)
            edge.bin += direction;
    }
    return edge;
}

constexpr int kLowestRepairableBin = 8;

int HighestRepairableBin(std::span<const float> spectrum)
{
    return static_cast<int>(spectrum.size()) - 5;
}

} // namespace

SpectralPeak FindPeak(std::span<const float> spectrum, int start, int end, PeakInterpolation mode)
{
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(spectrum.size()));
    if (start >= end)
        return PeakAt(start, 0);
    const auto largest = std::ranges::max_element(spectrum.begin() + start, spectrum.begin() + end, {},
                                                  [](float value) { return std::abs(value); });
    const int bin = static_cast<int>(largest - spectrum.begin());
    if (bin == start || bin == end - 1 || mode == PeakInterpolation::None)
        return PeakAt(bin, std::abs(*largest));

    if (mode == PeakInterpolation::Sinc && bin > start + 1 && bin < end - 2) {
        constexpr int kMinIterations = 20, kMaxIterations = 100;
        constexpr double kTolerancePercent = 0.01;
        const SincFit fit =
            SincPeakFit(spectrum.subspan(bin - 2).first<5>(), kMinIterations, kMaxIterations, kTolerancePercent);
        if (fit.outcome == SincFit::Outcome::Converged)
            return PeakAt(bin - fit.c / fit.d, fit.amplitude);
    }
    return RefineFromNeighbours(spectrum, bin, mode);
}

SpectralPeak FindPeakNear(std::span<const float> spectrum, float frequency, float tolerance, float frequencyStep,
                          PeakInterpolation mode)
{
    const double centre = double{frequency} / frequencyStep;
    int start = ToBin(centre * (1.0 - tolerance)), end = ToBin(centre * (1.0 + tolerance)) + 1;
    if (end - start <= 4) {
        start = ToBin(centre) - 2;
        end = ToBin(centre) + 3;
    }
    return FindPeak(spectrum, std::max(start, kLowestBin), end, mode);
}

SincFit SincPeakFit(std::span<const float, 5> y, int minIterations, int maxIterations, double tolerancePercent)
{
    using Points = std::array<double, 5>;
    constexpr Points kOnes = {1, 1, 1, 1, 1}, kOffsets = {-2, -1, 0, 1, 2};
    const Points values = {y[0], y[1], y[2], y[3], y[4]};

    SincFit fit;
    const auto endedAs = [&fit](SincFit::Outcome outcome) {
        fit.outcome = outcome;
        return fit;
    };
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        Points shape, byD, byC, residuals;
        std::ranges::transform(kOffsets, shape.begin(), [&](double k) { return Sinc(fit.c + fit.d * k); });
        const auto linear = Solve2x2LeastSquares(shape, kOnes, values);
        if (!linear)
            return endedAs(SincFit::Outcome::Singular);
        const auto [amplitude, base] = *linear;

        double squares = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            byC[i] = amplitude * SincSlope(fit.c + fit.d * kOffsets[i]);
            byD[i] = byC[i] * kOffsets[i];
            residuals[i] = values[i] - (amplitude * shape[i] + base);
            squares += residuals[i] * residuals[i];
        }
        fit.amplitude = amplitude;
        fit.rms = std::sqrt(squares / values.size());

        const auto step = Solve2x2LeastSquares(byD, byC, residuals);
        if (!step)
            return endedAs(SincFit::Outcome::Singular);
        const auto [stepD, stepC] = *step;
        fit.d += stepD;
        fit.c += stepC;
        if (iteration > minIterations && std::abs(stepC / fit.c) * 100 < tolerancePercent)
            return endedAs(SincFit::Outcome::Converged);
    }
    return endedAs(SincFit::Outcome::IterationLimit);
}

GlitchRepair RepairGlitch(std::span<float> spectrum, float peakBin)
{
    using Outcome = GlitchRepair::Outcome;
    const int peak = ToBin(peakBin), topLimit = static_cast<int>(spectrum.size()) - 2;
    if (peak > HighestRepairableBin(spectrum))
        return {Outcome::Skip, peak};
    const GlitchEdge upper = FindGlitchEdge(spectrum, peak, +1, topLimit);
    if (peak < kLowestRepairableBin)
        return {Outcome::Skip, upper.bin};
    if (const Steps steps(spectrum, peak); !steps.Turns() || !steps.IsSteep())
        return {Outcome::Sound};

    const GlitchEdge lower = FindGlitchEdge(spectrum, peak, -1, kLowestBin);
    if (lower.bin <= kLowestBin && !upper.tall)
        return {Outcome::Skip, upper.bin};
    const int first = lower.tall ? peak - kGlitchHalfWidth : lower.bin;
    const int last = upper.tall ? peak + kGlitchHalfWidth : upper.bin;
    for (int bin = first + 1; bin < last; ++bin)
        spectrum[bin] = std::lerp(spectrum[first], spectrum[last], static_cast<float>(bin - first) / (last - first));
    return {Outcome::Repaired};
}

int SmoothCorner(std::span<float> spectrum, float bin, bool quartic, const SolverReport& report)
{
    constexpr int kReach = 15;
    const int centre = ToBin(bin);
    if (centre < kLowestRepairableBin || centre > HighestRepairableBin(spectrum))
        return 0;
    if (const Steps steps(spectrum, centre); !steps.Turns() || !(std::abs(steps.in - steps.out) > kSmoothStepDb))
        return 0;

    // Bins count from the centre: the powers of a high bin number would leave the fit no precision.
    const int first = std::max(centre - kReach, 1), last = std::min<int>(centre + kReach, std::ssize(spectrum) - 1);
    std::vector<double> x, y;
    for (int i = first; i <= last; ++i) {
        if (i != centre) {
            x.push_back(i - centre);
            y.push_back(spectrum[i]);
        }
    }
    constexpr std::array kPowers = {0, 1, 2, 3, 4};
    std::array<double, kPowers.size()> polynomial{};
    if (!PolynomialLeastSquares(x, y, polynomial, std::span(kPowers).first(quartic ? 5 : 4), report))
        return 0;
    for (int i = first; i <= last; ++i)
        spectrum[i] = static_cast<float>(EvaluatePolynomial(polynomial, i - centre));
    return quartic ? last - centre : centre - first;
}
