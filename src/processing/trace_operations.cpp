#include "processing/trace_operations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Index = std::ptrdiff_t;

int Truncated(double samples)
{
    constexpr double kLimit = std::numeric_limits<int>::max();
    return std::isnan(samples) ? 0 : static_cast<int>(std::clamp(samples, -kLimit, kLimit));
}

// The mean magnitude over a window that slides along a trace and shrinks at its end.
class SlidingLevel {
public:
    SlidingLevel(std::span<const float> trace, Index width) : m_trace(trace), m_end(std::min(width, std::ssize(trace)))
    {
        for (float sample : trace.first(m_end))
            m_sum += std::abs(sample);
    }

    bool AtEnd() const { return m_start >= std::ssize(m_trace); }
    Index Position() const { return m_start; }
    double Level() const { return m_sum / static_cast<double>(m_end - m_start); }

    void Advance()
    {
        if (AtEnd())
            return;
        if (m_end < std::ssize(m_trace))
            m_sum += std::abs(m_trace[m_end++]);
        m_sum -= std::abs(m_trace[m_start++]);
    }

private:
    std::span<const float> m_trace;
    Index m_start = 0;
    Index m_end;
    double m_sum = 0;
};

// The stretch may end beyond the trace. Returns the number of samples zeroed between the tapers.
Index MuteStretch(std::span<float> out, std::span<const float> in, Index start, Index end, Index taper)
{
    const Index n = std::ssize(in);
    const auto applyTaper = [&](Index at, Index fromEdge) {
        const double angle = std::numbers::pi * static_cast<double>(fromEdge) / static_cast<double>(taper);
        out[at] = std::trunc(in[at] * static_cast<float>(0.54 + 0.46 * std::cos(angle)));
    };
    for (Index at = start; at < std::min(start + taper, n); ++at)
        applyTaper(at, at - start);
    for (Index at = std::max<Index>(end - taper, 0); at < std::min(end, n); ++at)
        applyTaper(at, end - at);

    const Index zeroed = std::min(end - taper, n) - (start + taper);
    if (zeroed <= 0)
        return 0;
    std::ranges::fill(out.subspan(start + taper, zeroed), 0.0f);
    return zeroed;
}

} // namespace

int PilotLengthInSamples(double seconds, double sampleIntervalNs)
{
    return sampleIntervalNs > 0 ? Truncated(seconds * 1e9 / sampleIntervalNs) : 0;
}

int HoldoffInSamples(double milliseconds, double sampleIntervalNs)
{
    return sampleIntervalNs > 0 ? Truncated(milliseconds / (sampleIntervalNs / 1e6)) : 0;
}

void MirrorFirstHalf(std::span<float> samples)
{
    const std::size_t half = samples.size() / 2;
    std::ranges::copy(samples.first(half), samples.subspan(half).begin());
    std::ranges::reverse_copy(samples.last(half), samples.begin());
}

void MirrorPilotAboutCentre(std::span<float> samples)
{
    if (samples.size() < 3)
        return;
    const std::size_t half = samples.size() / 2, centre = samples.size() - 1 - half;
    std::ranges::copy_backward(samples.first(half + 1), samples.end());
    std::ranges::reverse_copy(samples.subspan(centre + 1, centre), samples.begin());
}

void MaximizeTrace(std::span<float> samples)
{
    if (samples.empty())
        return;
    const auto [low, high] = std::ranges::minmax(samples);
    const float peak = std::abs(low) > std::abs(high) ? low : high;
    std::ranges::replace_if(
        samples, [](float sample) { return sample != 0; }, peak);
}

void SpikeTrace(std::span<float> samples, double threshold, int holdoff)
{
    constexpr Index kNoBurst = -1;
    Index burst = kNoBurst;
    float peak = 0;
    for (Index i = 0; i < std::ssize(samples); ++i) {
        const float magnitude = std::abs(samples[i]);
        samples[i] = 0;
        if (!(magnitude > std::abs(threshold)))
            continue;
        peak = std::max(peak, magnitude);
        if (burst == kNoBurst)
            burst = i;
        if (i - burst >= holdoff) {
            samples[burst] = peak;
            burst = i;
            peak = 0;
        }
    }
    if (burst != kNoBurst)
        samples[burst] = peak;
}

double MuteNoiseBursts(std::span<float> out, std::span<const float> in, int mute, double threshold, int taper)
{
    if (in.empty() || mute < 1)
        return 0;
    Index zeroed = 0;
    for (SlidingLevel window(in, mute); !window.AtEnd(); window.Advance()) {
        if (!(window.Level() >= threshold))
            continue;
        const Index start = window.Position();
        do
            window.Advance();
        while (!window.AtEnd() && !(window.Level() < threshold));
        const Index end = window.Position() + mute - (window.AtEnd() ? 0 : 1);
        zeroed += MuteStretch(out, in, start, end, std::max(taper, 0));
    }
    return 100.0 * static_cast<double>(zeroed) / static_cast<double>(in.size());
}
