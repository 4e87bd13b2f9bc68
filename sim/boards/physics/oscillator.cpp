#include "sim/boards/physics/oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr std::size_t kBlockSize = 56;
constexpr double kShortestPulse = 15.625e-6; // s; each further type doubles it

// A stepped sweep: the frequency climbs from the start by a step every so often; the double kinds come back down, and
// the repeating kinds start again.
double SweepFrequency(const OscillatorSetting& setting, double seconds)
{
    const double span = setting.stopFrequency - setting.frequency;
    if (setting.stepHz <= 0 || setting.stepMs <= 0 || span <= 0)
        return setting.frequency;
    const int stepsUp = static_cast<int>(std::ceil(span / setting.stepHz));
    const bool twoWay = setting.sweep == 2 || setting.sweep == 4;
    const bool repeats = setting.sweep == 3 || setting.sweep == 4;
    const int cycle = twoWay ? 2 * stepsUp : stepsUp + 1;
    int step = static_cast<int>(seconds * 1000 / setting.stepMs);
    if (repeats)
        step %= cycle;
    else
        step = std::min(step, twoWay ? cycle : stepsUp);
    const int up = twoWay && step > stepsUp ? 2 * stepsUp - step : step;
    return std::min(setting.frequency + up * setting.stepHz, setting.stopFrequency);
}

bool IsSine(std::int32_t type)
{
    return type >= OscillatorSetting::kSine && type <= OscillatorSetting::kLastSine;
}

double Frequency(const OscillatorSetting& setting, double seconds)
{
    return setting.sweep != 0 ? SweepFrequency(setting, std::max(seconds, 0.0)) : setting.frequency;
}

bool DrivesLinesOut(const OscillatorSetting& setting, int channel)
{
    return setting.outputs != 0 && IsSine(setting.type) && !(setting.inputs >> channel & 1);
}

double Waveform(const OscillatorSetting& setting, double seconds)
{
    const double millivolts = setting.volts * 1000;
    if (setting.type >= OscillatorSetting::kFirstPulse && setting.type <= OscillatorSetting::kLastPulse) {
        const double width = kShortestPulse * std::exp2(setting.type - OscillatorSetting::kFirstPulse);
        return seconds >= 0 && seconds < width ? millivolts : 0;
    }
    if (setting.type == OscillatorSetting::kDcLevel)
        return millivolts;
    if (IsSine(setting.type))
        return millivolts * std::sin(2 * std::numbers::pi * Frequency(setting, seconds) * seconds);
    return 0;
}

} // namespace

std::optional<OscillatorSetting> OscillatorSetting::Read(ByteSpan block)
{
    if (block.size() < kBlockSize)
        return std::nullopt;
    ByteReader in(block);
    OscillatorSetting setting;
    setting.outputs = in.U32();
    setting.inputs = in.U32() & 0xFF;
    in.Skip(4); // a constant the board does not look at
    setting.driven = in.U32() & 0xFF;
    setting.type = in.I32();
    setting.volts = in.F32();
    setting.sweep = in.I32();
    setting.frequency = in.F32();
    setting.stopFrequency = in.F32();
    setting.stepHz = in.F32();
    setting.stepMs = in.I32();
    setting.startAtTrigger = in.I32() != 0;
    setting.startNow = in.I32() != 0;
    if (!in.Ok() || !std::isfinite(setting.volts) || !std::isfinite(setting.frequency))
        return std::nullopt;
    return setting;
}

bool Oscillator::Take(ByteSpan block, Time now)
{
    const std::optional<OscillatorSetting> setting = OscillatorSetting::Read(block);
    if (!setting)
        return false;
    if (m_triggered)
        m_changes.push_back({std::chrono::duration<double>(now - m_trigger).count(), *setting});
    else
        m_before = *setting;
    return true;
}

void Oscillator::Trigger(Time now)
{
    if (!m_changes.empty())
        m_before = m_changes.back().setting;
    m_changes.clear();
    m_trigger = now;
    m_triggered = true;
}

const OscillatorSetting& Oscillator::At(double seconds, double* since) const
{
    const OscillatorSetting* setting = &m_before;
    *since = 0;
    for (const Change& change : m_changes)
        if (change.seconds <= seconds) {
            setting = &change.setting;
            *since = change.seconds;
        }
    return *setting;
}

bool Oscillator::Connects(int channel) const
{
    const OscillatorSetting& setting = m_changes.empty() ? m_before : m_changes.back().setting;
    return (m_before.inputs | setting.inputs) >> channel & 1;
}

double Oscillator::Millivolts(int channel, double seconds) const
{
    double since = 0;
    const OscillatorSetting& setting = At(seconds, &since);
    if (!(setting.inputs >> channel & 1) || !(setting.driven >> channel & 1))
        return 0;
    return Waveform(setting, SignalTime(setting, seconds, since));
}

double Oscillator::SignalTime(const OscillatorSetting& setting, double seconds, double since)
{
    // A signal started by the block itself, not by the trigger, runs from its arrival.
    const bool fromArrival = setting.startNow || (!setting.startAtTrigger && since > 0);
    return fromArrival ? seconds - since : seconds;
}

bool Oscillator::DrivesOut(int channel) const
{
    return DrivesLinesOut(m_before, channel) || std::ranges::any_of(m_changes, [&](const Change& change) {
               return DrivesLinesOut(change.setting, channel);
           });
}

double Oscillator::DrivenMillivolts(int channel, double seconds, const Share& share) const
{
    double since = 0;
    const OscillatorSetting& setting = At(seconds, &since);
    if (!DrivesLinesOut(setting, channel))
        return 0;
    const double t = SignalTime(setting, seconds, since);
    const double frequency = Frequency(setting, t);
    const std::complex<double> kept = share(frequency, !(setting.outputs >> (channel % 4) & 1));
    return setting.volts * 1000 * std::abs(kept) * std::sin(2 * std::numbers::pi * frequency * t + std::arg(kept));
}

bool Oscillator::DrivesAgainstReturn(int channel) const
{
    const OscillatorSetting& setting = m_changes.empty() ? m_before : m_changes.back().setting;
    return DrivesLinesOut(setting, channel) && (setting.outputs >> (channel % 4) & 1) &&
           (setting.driven >> channel & 1);
}

bool Oscillator::TapsDrive(int channel) const
{
    const OscillatorSetting& setting = m_changes.empty() ? m_before : m_changes.back().setting;
    return IsSine(setting.type) && (setting.outputs >> (channel % 4) & 1) && (setting.inputs >> channel & 1);
}

std::optional<double> Oscillator::BounceVolts(int channel) const
{
    const OscillatorSetting& setting = m_before;
    const bool drivesLine = setting.outputs >> (channel % 4) & 1;
    if (setting.type != OscillatorSetting::kDcLevel || !drivesLine || Connects(channel))
        return std::nullopt;
    return setting.volts;
}

} // namespace sim
