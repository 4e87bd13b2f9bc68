#include "sim/boards/board/recorder.h"

#include "sim/boards/physics/random.h"

#include <cmath>

namespace sim {
namespace {

constexpr std::size_t kHeaderFixedSize = 212;
constexpr int kNoiseBlockSamples = 40;
// The phone test holds every line at the bounce signal's own default drive.
constexpr double kPhoneTestVolts = 0.5;

Trace EncodedTrace(const Place& place, int channel, int shot, int length)
{
    Trace trace(length);
    for (int i = 0; i < length; ++i)
        trace[i] = EncodedSample(place.line, place.board, channel + 1, shot, i);
    return trace;
}

// The preamplifier, with its own noise; `error` is its gain against the nominal one.
void Amplify(Trace& trace, int gain, double noise, Random random, double error = 1)
{
    const auto counts = static_cast<float>(error / MillivoltsPerCount(gain));
    for (float& sample : trace)
        sample = sample * counts + static_cast<float>(noise) * random.Normal();
}

std::optional<double> BounceVolts(const Oscillator* oscillator, bool phoneTest, int channel)
{
    if (const std::optional<double> volts = oscillator ? oscillator->BounceVolts(channel) : std::nullopt)
        return volts;
    return phoneTest ? std::optional(kPhoneTestVolts) : std::nullopt;
}

bool MeansNoData(int statusWord)
{
    return statusWord == 99999997 || statusWord == 99999998;
}

} // namespace

float MillivoltsPerCount(int gain)
{
    constexpr float kFactors[] = {0.0026974f, 0.00067536f, 0.00016985f, 0.000042704f};
    return kFactors[std::clamp(gain, 0, 3)];
}

int Recorder::Gain(const Settings& settings, int channel) const
{
    return settings.highGain[channel] ? m_traits.highGain : m_traits.lowGain;
}

std::vector<int> Recorder::RecordedChannels() const
{
    std::vector<int> channels;
    for (int channel = 0; channel < std::min(m_traits.channels, kBoardChannels); ++channel)
        if (m_settings.Recorded()[channel])
            channels.push_back(channel);
    return channels;
}

void Recorder::Begin(const Settings& settings, int shot)
{
    const bool fitsStack = settings.Listening() == Listening() && settings.Stacking() == m_settings.Stacking() &&
                           settings.RecordLength() == m_settings.RecordLength();
    if (!fitsStack || settings.Stacking() == StackMode::Replace)
        Clear();
    m_settings = settings;
    m_shot = shot;
    ++m_stackCount;
    m_stackBefore = m_stack;
}

Trace Recorder::Bounce(const Site& site, int channel, double volts) const
{
    const Window window = Listening();
    const InputLine& input = m_traits.lines[static_cast<std::size_t>(channel)];
    // The drive falls at the trigger, somewhere within a sample: the oscillator board does not run on the
    // converter's clock.
    Random board{site.seed, m_shot, m_place.line, m_place.board};
    const BounceRecording recording{.rate = window.rate,
                                    .length = window.length,
                                    .release = -window.delay * window.rate + board.Uniform(),
                                    .noiseMillivolts = input.noiseMillivolts};
    Random line{site.seed, m_shot, m_place.firstGeophone + channel};
    return BounceTrace({.drive = volts}, input.line, recording, line.Next());
}

Trace Recorder::DrivenLine(const Site& site, const Oscillator& oscillator, int channel) const
{
    const Window window = Listening();
    const InputLine& input = m_traits.lines[static_cast<std::size_t>(channel)];
    const BounceCircuit circuit;
    // The leakage drive holds all of the board's lines that it drives together through their common return.
    std::optional<double> leakage;
    if (oscillator.DrivesAgainstReturn(channel)) {
        std::vector<LineUnderTest> lines;
        std::size_t own = 0;
        for (int other = 0; other < static_cast<int>(m_traits.lines.size()); ++other) {
            if (!oscillator.DrivesAgainstReturn(other))
                continue;
            if (other == channel)
                own = lines.size();
            lines.push_back(m_traits.lines[static_cast<std::size_t>(other)].line);
        }
        leakage = LeakageShares(circuit, lines)[own];
    }
    const Oscillator::Share share = [&](double hertz, bool reference) {
        return reference ? std::complex<double>(circuit.OpenVolts() / circuit.drive)
               : leakage ? std::complex<double>(*leakage)
                         : DrivenShare(circuit, input.line, hertz);
    };
    Random noise{site.seed, m_shot, m_place.firstGeophone + channel, 1};
    Trace trace(window.length);
    for (int i = 0; i < window.length; ++i)
        trace[i] = static_cast<float>(oscillator.DrivenMillivolts(channel, window.delay + i / window.rate, share) +
                                      input.noiseMillivolts * noise.Normal());
    return trace;
}

Recorder::Channel Recorder::DigitiseChannel(const Site& site, const Wavefield& wavefield, const Oscillator* oscillator,
                                            bool phoneTest, int channel) const
{
    Channel result{.stackCount = 1, .gain = Gain(m_settings, channel)};
    Trace& trace = result.samples;
    // An input that the oscillator board connects hears it instead of its geophone, and a line that a test drives
    // answers the drive: only an undisturbed input records what the geophones send.
    const bool connected = oscillator && oscillator->Connects(channel);
    const std::optional<double> bounce = connected ? std::nullopt : BounceVolts(oscillator, phoneTest, channel);
    const bool drivenOut = !connected && !bounce && oscillator && oscillator->DrivesOut(channel);
    const int geophone = m_place.firstGeophone + channel;
    const auto box = site.boxSignals ? site.boxSignals->find(geophone) : BoxSignals::const_iterator();
    const bool boxDriven = site.boxSignals && box != site.boxSignals->end();
    if (site.kind == SignalKind::Encoded && !connected && !bounce && !drivenOut && !boxDriven) {
        trace = EncodedTrace(m_place, channel, m_shot, Listening().length);
        return result;
    }

    const bool atSource = m_settings.pilot[channel] || m_settings.whacker[channel];
    if (connected) {
        const Window window = Listening();
        trace.resize(window.length);
        const BounceCircuit circuit;
        const double tapped = oscillator->TapsDrive(channel) ? circuit.TappedVolts() / circuit.drive : 1;
        for (int i = 0; i < window.length; ++i)
            trace[i] = static_cast<float>(tapped * oscillator->Millivolts(channel, window.delay + i / window.rate));
    } else if (bounce) {
        trace = Bounce(site, channel, *bounce);
    } else if (drivenOut) {
        trace = DrivenLine(site, *oscillator, channel);
    } else if (boxDriven) {
        const Window window = Listening();
        trace.resize(window.length);
        for (int i = 0; i < window.length; ++i)
            trace[i] = static_cast<float>(box->second.Millivolts(window.delay + i / window.rate));
    } else {
        trace = atSource ? wavefield.AtSource() : wavefield.AtGeophone(geophone);
    }
    Amplify(trace, result.gain, site.noise, {site.seed, m_shot, geophone},
            m_traits.lines[static_cast<std::size_t>(channel)].gain);
    result.clipped = Quantise(trace);
    ApplyFilter(trace, m_settings.Filter(kFilter1));
    ApplyFilter(trace, m_settings.Filter(kFilter2));
    Quantise(trace);
    if (m_settings.muting)
        result.muted = MuteBursts(trace, m_settings.muteMillivolts[channel] / MillivoltsPerCount(result.gain),
                                  m_settings.muteWindow, m_settings.muteTaper);
    return result;
}

void Recorder::Digitise(const Site& site, const Wavefield& wavefield, const Oscillator* oscillator, bool phoneTest)
{
    m_fresh = {};
    for (const int channel : RecordedChannels())
        m_fresh[channel] = DigitiseChannel(site, wavefield, oscillator, phoneTest, channel);
    if (m_settings.Stacking() == StackMode::StackThenCorrelate)
        AddToStack();
}

void Recorder::AddToStack()
{
    const float polarity = m_settings.parameters[kPolarityPositive] ? 1 : -1;
    for (const int channel : RecordedChannels()) {
        const Channel fresh = std::move(m_fresh[channel]);
        Channel& sum = m_stack[channel];
        sum.samples.resize(fresh.samples.size());
        if (sum.stackCount == 0)
            sum.gain = fresh.gain;
        if (m_settings.frozen[channel] && m_settings.Stacking() != StackMode::Replace)
            continue;

        const float weight = polarity * (MillivoltsPerCount(fresh.gain) / MillivoltsPerCount(sum.gain));
        for (std::size_t i = 0; i < fresh.samples.size(); ++i)
            sum.samples[i] += weight * fresh.samples[i];
        ++sum.stackCount;
        sum.muted = fresh.muted;
        sum.clipped += fresh.clipped;
    }
}

bool Recorder::StackIsComplete() const
{
    return m_settings.Stacking() == StackMode::Replace || m_stackCount >= m_settings.stackLimit;
}

bool Recorder::NeedsPilot() const
{
    return m_settings.Stacking() == StackMode::CorrelateThenStack ||
           (m_settings.Stacking() == StackMode::StackThenCorrelate && StackIsComplete());
}

std::vector<Packet> Recorder::PilotPackets() const
{
    const Window window = Listening();
    const Memory& memory = m_settings.Stacking() == StackMode::StackThenCorrelate ? m_stack : m_fresh;
    std::vector<Packet> packets;
    for (const int channel : RecordedChannels()) {
        if (!(window.randomSource ? m_settings.whacker : m_settings.pilot)[channel] || window.pilotLength == 0)
            continue;
        Trace pilot = memory[channel].samples;
        pilot.resize(window.pilotLength);
        const TransferHeader header{.channel = static_cast<std::uint32_t>(m_settings.systemChannel[channel])};
        if (window.randomSource)
            AppendTransfer(packets, Code::WhackerHeader, {}, header);
        AppendTransfer(packets, window.randomSource ? Code::WhackerData : Code::PilotData,
                       ByteWriter().WriteArray(pilot).Data(), header);
        if (!window.randomSource)
            break;
    }
    return packets;
}

void Recorder::Finish(const Trace& pilot)
{
    const bool stacked = m_settings.Stacking() == StackMode::StackThenCorrelate;
    if (NeedsPilot())
        for (const int channel : RecordedChannels()) {
            Trace& trace = (stacked ? m_stack : m_fresh)[channel].samples;
            trace = Correlate(trace, pilot, m_settings.RecordLength());
        }
    if (!stacked)
        AddToStack();
}

bool Recorder::IsToBeSent() const
{
    return StackIsComplete() ||
           (m_settings.Stacking() != StackMode::StackThenCorrelate && m_settings.saveMode != SaveMode::AtLimit);
}

std::vector<Packet> Recorder::ShotPackets() const
{
    const std::vector<int> channels = RecordedChannels();
    const Window window = Listening();
    const int trueLength = window.correlating ? m_settings.RecordLength() : window.length;
    const int length = m_traits.traceLength > 0 ? m_traits.traceLength : trueLength;

    ByteWriter header, samples, muted, clipped;
    header.U32(channels.size()).I32(m_shot).I32(window.length).I32(length).I32(window.pilotLength);
    header.F32(static_cast<float>(window.rate)).I32(m_settings.parameters[kDelay]).F32(0).Seek(kHeaderFixedSize);
    muted.U32(m_settings.muting);
    samples.Reserve(channels.size() * length * sizeof(float));
    for (const int channel : channels) {
        const Channel& sum = m_stack[channel];
        const std::size_t held = std::min<std::size_t>(sum.samples.size(), length);
        header.I32(sum.stackCount).I32(channel).I32(sum.gain).F32(MillivoltsPerCount(sum.gain));
        samples.WriteArray(std::span(sum.samples).first(held)).Fill((length - held) * sizeof(float));
        muted.I32(sum.muted);
        clipped.I32(sum.clipped);
    }

    std::vector<Packet> packets;
    const TransferHeader transfer{.shot = static_cast<std::uint32_t>(m_shot)};
    if (!MeansNoData(m_traits.statusWord)) {
        AppendTransfer(packets, Code::ShotHeader, header.Data(), transfer);
        if (!channels.empty())
            AppendTransfer(packets, Code::ShotData, samples.Data(), transfer);
        AppendTransfer(packets, Code::ShotLists, muted.Append(clipped.Data()).Data(), transfer);
    }
    AppendTransfer(packets, Code::ShotStatus, ByteWriter().Fill(16).I32(m_traits.statusWord).Fill(8).Data(), transfer);
    return packets;
}

void Recorder::Release(bool unstack)
{
    // Without automatic saving a plain stack goes on past its limit, until the operator clears it.
    const bool goesOn =
        m_settings.saveMode == SaveMode::Off &&
        (m_settings.Stacking() == StackMode::Stack || m_settings.Stacking() == StackMode::CorrelateThenStack);
    if (unstack && m_stackCount > 0) {
        m_stack = std::move(m_stackBefore);
        --m_stackCount;
    } else if (StackIsComplete() && !goesOn) {
        Clear();
    }
    m_fresh = m_stackBefore = {};
}

void Recorder::Clear()
{
    m_stack = m_stackBefore = {};
    m_stackCount = 0;
}

Packet Recorder::NoisePacket(const Settings& settings, const Site& site, int block, double burstMillivolts) const
{
    ByteWriter samples;
    for (int channel = 0; channel < kBoardChannels; ++channel) {
        Trace trace(kNoiseBlockSamples);
        if (site.kind == SignalKind::Encoded) {
            trace = EncodedTrace(m_place, channel, 0, kNoiseBlockSamples);
        } else {
            for (int i = kNoiseBlockSamples / 2; i < kNoiseBlockSamples; ++i)
                trace[i] = static_cast<float>(i % 2 ? -burstMillivolts : burstMillivolts);
            Amplify(trace, Gain(settings, channel), site.noise, {site.seed, -block, m_place.firstGeophone + channel});
            Quantise(trace);
        }
        samples.WriteArray(trace);
    }
    std::vector<Packet> packets;
    AppendTransfer(packets, Code::NoiseData, samples.Data());
    return packets.front();
}

} // namespace sim
