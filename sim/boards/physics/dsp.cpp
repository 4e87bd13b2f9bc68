#include "sim/boards/physics/dsp.h"

#include "numeric/fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

std::vector<double> Spectrum(const Trace& trace, std::size_t size)
{
    std::vector<double> spectrum(trace.begin(), trace.end());
    spectrum.resize(size);
    RealFftDouble(spectrum, FftDirection::Forward);
    return spectrum;
}

// `count` samples of the full convolution, from sample `first` on.
Trace Convolution(const Trace& a, const Trace& b, std::size_t first, std::size_t count, double scale)
{
    const std::size_t size = std::bit_ceil(std::max({a.size() + b.size(), first + count, std::size_t{8}}));
    std::vector<double> x = Spectrum(a, size);
    const std::vector<double> y = Spectrum(b, size);
    x[0] *= y[0];
    x[1] *= y[1];
    for (std::size_t i = 2; i < size; i += 2) {
        const double real = x[i] * y[i] - x[i + 1] * y[i + 1];
        x[i + 1] = x[i] * y[i + 1] + x[i + 1] * y[i];
        x[i] = real;
    }
    RealFftDouble(x, FftDirection::Inverse);

    Trace result(count);
    for (std::size_t i = 0; i < count; ++i)
        result[i] = static_cast<float>(x[first + i] * scale * 2 / static_cast<double>(size));
    return result;
}

int Silence(Trace& trace, int begin, int end, int taper)
{
    int zeroed = 0;
    for (int i = begin; i < end; ++i) {
        const int inside = std::min(i - begin, end - 1 - i);
        zeroed += inside >= taper;
        trace[i] =
            inside >= taper ? 0 : std::trunc(trace[i] * (0.54 + 0.46 * std::cos(std::numbers::pi * inside / taper)));
    }
    return zeroed;
}

} // namespace

void ApplyFilter(Trace& trace, const FilterCoefficients& c)
{
    if (c[0] == 0 || c == FilterCoefficients{1})
        return;
    std::array<std::array<double, 2>, 2> state{};
    for (float& sample : trace) {
        double x = double{c[0]} * sample;
        for (std::size_t section = 0; section < state.size(); ++section) {
            const float* k = &c[1 + 4 * section];
            auto& [first, second] = state[section];
            const double y = x + first;
            first = k[0] * x - k[2] * y + second;
            second = k[1] * x - k[3] * y;
            x = y;
        }
        sample = static_cast<float>(x);
    }
}

int Quantise(Trace& trace)
{
    // Adding and subtracting this rounds a float within the range, and leaves no negative zero.
    constexpr float kRounder = 0x1.8p23f;
    int clipped = 0;
    for (float& sample : trace) {
        const bool within = std::abs(sample) <= kFullScale;
        clipped += !within;
        sample = within ? sample + kRounder - kRounder : std::copysign(kFullScale, sample);
    }
    return clipped;
}

int MuteBursts(Trace& trace, float threshold, int window, int taper)
{
    const int length = static_cast<int>(trace.size());
    window = std::clamp(window, 1, std::max(length, 1));
    std::vector<double> sums(length + 1);
    for (int i = 0; i < length; ++i)
        sums[i + 1] = sums[i] + std::abs(trace[i]);

    int zeroed = 0, begin = 0, end = 0;
    for (int at = 0; at < length; ++at) {
        const int last = std::min(at + window, length);
        if (!(sums[last] - sums[at] >= double{threshold} * (last - at)))
            continue;
        if (at > end) {
            zeroed += Silence(trace, begin, end, taper);
            begin = at;
        }
        end = last;
    }
    return zeroed + Silence(trace, begin, end, taper);
}

Trace Convolve(const Trace& a, const Trace& b)
{
    return Convolution(a, b, 0, a.size(), 1);
}

Trace Correlate(const Trace& trace, const Trace& pilot, std::size_t lags)
{
    double energy = 0, peak = 0;
    for (const double sample : pilot) {
        energy += sample * sample;
        peak = std::max(peak, std::abs(sample));
    }
    if (energy == 0)
        return Trace(lags);
    return Convolution(trace, Trace(pilot.rbegin(), pilot.rend()), pilot.size() - 1, lags, peak / energy);
}

} // namespace sim
