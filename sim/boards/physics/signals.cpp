#include "sim/boards/physics/signals.h"

#include "sim/boards/physics/dsp.h"
#include "sim/boards/physics/random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

using std::numbers::pi;

constexpr double kSourceMillivolts = 20;

struct Reflector {
    double time; // straight down and up
    double velocity;
    double strength;
};
constexpr Reflector kReflectors[] = {
    {0.060, 1250, 0.9}, {0.105, 1500, -0.6}, {0.210, 1800, 0.5}, {0.380, 2100, -0.3}, {0.700, 2500, 0.2}};

// A ringing that begins exactly at its time, so that there is a first break to pick.
void AddArrival(Trace& trace, const Window& window, double time, double frequency, double amplitude, double cycles = 2)
{
    frequency = std::min(frequency, window.rate / 5);
    const double start = (time - window.delay) * window.rate;
    const double span = cycles / frequency * window.rate;
    const auto index = [&](double at) { return static_cast<int>(std::clamp<double>(std::ceil(at), 0, trace.size())); };
    for (int i = index(start), end = index(start + span); i < end; ++i) {
        const double part = (i - start) / span;
        const double envelope = 2.5 * std::sqrt(part) * (1 - part) * std::sqrt(1 - part);
        trace[i] += static_cast<float>(amplitude * envelope * std::sin(2 * pi * cycles * part));
    }
}

// The answer of the layered earth to a blow.
Trace EarthResponse(const Window& window, double offset)
{
    using namespace earth;
    Trace trace(window.length);
    const double spreading = 1 / std::sqrt(offset + 1);
    AddArrival(trace, window, offset / kTopVelocity, 80, 20 * spreading * std::exp(-offset / 40));

    const double criticalAngle = std::asin(kTopVelocity / kBedrockVelocity);
    if (offset >= 2 * kTopThickness * std::tan(criticalAngle)) {
        const double intercept = 2 * kTopThickness * std::cos(criticalAngle) / kTopVelocity;
        AddArrival(trace, window, intercept + offset / kBedrockVelocity, 90, 7 * spreading);
    }

    for (const Reflector& reflector : kReflectors) {
        const double time = std::hypot(reflector.time, offset / reflector.velocity);
        AddArrival(trace, window, time, 110 - 80 * reflector.time, 0.08 * reflector.strength / time, 1.5);
    }

    // Ground roll is dispersive: its long waves run ahead of its short ones.
    const double roll = 9 * spreading * std::exp(-offset / 150);
    AddArrival(trace, window, offset / kGroundRollVelocity, 24, roll, 2.5);
    AddArrival(trace, window, offset / (0.8 * kGroundRollVelocity), 38, 0.6 * roll, 3);
    return trace;
}

// One reflection hyperbola: a zero-phase wavelet whose peak lies on the time of the ray down to the reflector and up
// to the geophone.
Trace Reflection(const Window& window, const Site& site, double offset)
{
    constexpr double kPeakFrequency = 40;
    constexpr double kMillivolts = 2;
    const double frequency = std::min(kPeakFrequency, window.rate / 5);
    const double time = std::hypot(site.reflectionTime, offset / site.reflectionVelocity);
    Trace trace(window.length);
    for (int i = 0; i < window.length; ++i) {
        const double lag = pi * frequency * (i / window.rate + window.delay - time);
        trace[i] = static_cast<float>(kMillivolts * (1 - 2 * lag * lag) * std::exp(-lag * lag));
    }
    return trace;
}

int SourceLength(const Window& window)
{
    return window.pilotLength > 0 ? window.pilotLength : window.length / 2;
}

// Linear, from 10 Hz to 200 Hz or a quarter of the rate, with its first and last twentieth tapered.
Trace Sweep(const Window& window)
{
    const double duration = SourceLength(window) / window.rate;
    const double low = 10, high = std::min(200.0, window.rate / 4);
    Trace trace(window.length);
    for (int i = 0; i < window.length; ++i) {
        const double time = i / window.rate + window.delay;
        if (time < 0 || time >= duration)
            continue;
        const double taper = std::min(1.0, 20 * std::min(time, duration - time) / duration);
        const double phase = 2 * pi * time * (low + (high - low) * time / (2 * duration));
        trace[i] = static_cast<float>(kSourceMillivolts * taper * std::sin(phase));
    }
    return trace;
}

Trace Impacts(const Window& window, Random random)
{
    Trace trace(window.length);
    const double duration = SourceLength(window) / window.rate;
    for (double time = 0.005; time < duration - 0.01; time += 0.04 + 0.12 * random.Uniform())
        AddArrival(trace, window, time, 150, kSourceMillivolts, 1);
    return trace;
}

Trace Echoes(const Trace& source, const Window& window)
{
    Trace trace(source.size());
    for (const Echo& echo : kEchoes) {
        const auto lag = static_cast<std::size_t>(std::lround(echo.lag * window.rate));
        for (std::size_t i = lag; i < trace.size(); ++i)
            trace[i] += static_cast<float>(echo.strength) * source[i - lag];
    }
    return trace;
}

} // namespace

float EncodedSample(int line, int board, int channel, int shot, int index)
{
    const std::array identity{line, board, channel, shot};
    if (index < std::ssize(identity))
        return static_cast<float>(identity[index]);
    const std::int64_t key = ((std::int64_t{shot} * 64 + line) * 256 + board) * 16 + channel;
    return static_cast<float>(static_cast<int>(Random{key << 20 | index}.Next() >> 47) - 0x10000);
}

Wavefield::Wavefield(const Site& site, const Window& window, int shot) : m_site(site), m_window(window)
{
    // On the earth, the source is the one that the boards have been set up for.
    const bool longOnEarth = site.kind == SignalKind::Earth && window.correlating;
    if (site.kind == SignalKind::Impacts || (longOnEarth && window.randomSource)) {
        m_source = Impacts(window, {site.seed, shot});
    } else if (site.kind == SignalKind::Sweep || longOnEarth) {
        m_source = Sweep(window);
    } else {
        m_source.resize(window.length);
        AddArrival(m_source, window, 0, 150, kSourceMillivolts, 1);
    }
}

Trace Wavefield::AtGeophone(int geophone) const
{
    const double offset = std::abs(geophone * m_site.spacing - m_site.source);
    if (m_site.kind == SignalKind::Reflection)
        return Reflection(m_window, m_site, offset);
    if (m_site.kind != SignalKind::Earth)
        return Echoes(m_source, m_window);

    if (!m_window.correlating)
        return EarthResponse(m_window, offset);

    // The source carries the delay. It spreads its work over time, so the ground moves less than under a blow.
    Trace trace = Convolve(m_source, EarthResponse({.rate = m_window.rate, .length = m_window.length}, offset));
    const auto scale = static_cast<float>(50 / (kSourceMillivolts * m_window.rate));
    for (float& sample : trace)
        sample *= scale;
    return trace;
}

} // namespace sim
