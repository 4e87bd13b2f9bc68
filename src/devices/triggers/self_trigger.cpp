#include "devices/triggers/self_trigger.h"

#include "devices/serial/serial_ports.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"

namespace {

constexpr std::size_t kLogLineLength = 80;
constexpr char kEventByte = 0;
// In counts squared. Below it, a variance is what rounding has left of a signal that is gone.
constexpr double kLeastVariance = 1e-6;

int ChannelCount(const SelfTriggerInput& input)
{
    return std::min(static_cast<int>(input.block.size() / kSelfTriggerBlockSamples), kMaxChannels);
}

// Empty for a channel that the system does not have.
std::span<const float> SamplesOf(const SelfTriggerInput& input, int channel)
{
    if (channel < 1 || channel > ChannelCount(input))
        return {};
    return input.block.subspan(static_cast<std::size_t>(channel - 1) * kSelfTriggerBlockSamples,
                               kSelfTriggerBlockSamples);
}

} // namespace

bool CSelfTrigger::Check(const SelfTriggerInput& input)
{
    UpdateWindows(input);
    if (!input.armed || !IsType(input.params.m_triggerMode))
        return false;
    const Channels channels = Detect(input);
    if (channels.empty())
        return false;
    ReportTriggerChannels(channels, input.params);
    Initialize();
    return Fire(input);
}

void CSelfTrigger::ReportTriggerChannels(const Channels& channels, const CParams& params)
{
    const bool several = channels.size() > 1;
    RaiseAlarm(params, AlarmCode::EventTrigger, "ALARM: EVENT TRIGGER CAUSED BY %d CHANNEL%s", channels.size(),
               several ? "S" : "");

    std::string line = several ? fmt::sprintf("--- The %d Channels that cause event trigger are: ", channels.size())
                               : "--- The channel that cause event trigger is: ";
    for (const int channel : channels) {
        const std::string piece = fmt::sprintf(" %d ", channel);
        if (line.size() + piece.size() >= kLogLineLength)
            PostLogLine(std::exchange(line, "--- ") + "\n");
        line += piece;
    }
    PostLogLine(line + "\n");
}

CSelfTrigger::Channels CBasicSelfTrigger::Detect(const SelfTriggerInput& input) const
{
    const float threshold = input.params.m_fBasicSelfTriggerThresholdInMilliVolt;
    Channels channels;
    for (int index = 0; index < ChannelCount(input); ++index) {
        if (input.params.m_iChanlMode[index] != ChannelMode::Data)
            continue;
        const float scale = GainScaleOf(input.params.GetChannelGainDb(index));
        const auto reaches = [&](float sample) { return std::abs(sample * scale) >= threshold; };
        if (std::ranges::count_if(SamplesOf(input, index + 1), reaches) > 0)
            channels.push_back(index + 1);
    }
    return channels;
}

void CAdvancedSelfTrigger::Window::Reset(int blocks, std::size_t channels)
{
    m_blocks = blocks;
    m_ring.assign(blocks * channels, {});
    m_totals.assign(channels, {});
}

CAdvancedSelfTrigger::Sums CAdvancedSelfTrigger::Window::Push(std::int64_t block, std::size_t slot, Sums entering)
{
    const Sums leaving = std::exchange(m_ring[block % m_blocks * m_totals.size() + slot], entering);
    m_totals[slot].values += entering.values - leaving.values;
    m_totals[slot].squares += entering.squares - leaving.squares;
    return leaving;
}

double CAdvancedSelfTrigger::Window::Variance(std::size_t slot) const
{
    const double samples = m_blocks * kSelfTriggerBlockSamples;
    const double mean = m_totals[slot].values / samples;
    const double variance = m_totals[slot].squares / samples - mean * mean;
    return variance < kLeastVariance ? 0 : variance;
}

void CAdvancedSelfTrigger::Initialize()
{
    m_blocks = 0;
}

void CAdvancedSelfTrigger::UpdateWindows(const SelfTriggerInput& input)
{
    const CParams& params = input.params;
    const int longBlocks = std::clamp(params.m_iSelfTriggerWindow1, 1, kMaxWindow);
    const int shortBlocks = std::clamp(params.m_iSelfTriggerWindow2, 1, kMaxWindow);
    if (m_blocks == 0 || longBlocks != m_long.Blocks() || shortBlocks != m_short.Blocks() ||
        params.m_SelfTriggerChanls != m_channels) {
        m_blocks = 0;
        m_channels = params.m_SelfTriggerChanls;
        m_long.Reset(longBlocks, m_channels.size());
        m_short.Reset(shortBlocks, m_channels.size());
    }

    m_entering.resize(m_channels.size());
    for (std::size_t slot = 0; slot < m_channels.size(); ++slot) {
        Sums& block = m_entering[slot] = {};
        for (const double sample : SamplesOf(input, m_channels[slot])) {
            block.values += sample;
            block.squares += sample * sample;
        }
        // A sample that is no number would stay in the totals for good and blind the channel, and a block taken as
        // silence would look like an event beside the others: such a block is left out.
        if (!std::isfinite(block.squares))
            return;
    }
    for (std::size_t slot = 0; slot < m_channels.size(); ++slot)
        m_long.Push(m_blocks, slot, m_short.Push(m_blocks, slot, m_entering[slot]));
    ++m_blocks;
}

CSelfTrigger::Channels CAdvancedSelfTrigger::Detect(const SelfTriggerInput& input) const
{
    if (m_blocks < m_long.Blocks() + m_short.Blocks())
        return {};
    Channels channels;
    for (std::size_t slot = 0; slot < m_channels.size(); ++slot) {
        const double recent = m_short.Variance(slot);
        if (recent > 0 && recent >= m_long.Variance(slot) * input.params.m_fSelfTriggerRatio)
            channels.push_back(m_channels[slot]);
    }

    const SelfTriggerVoting voting = input.params.m_iSelfTriggerVotingOption;
    const bool carried =
        voting == SelfTriggerVoting::Or ||
        (voting == SelfTriggerVoting::And && std::ssize(channels) >= input.params.m_nSelfTriggerMinimumAndChanls);
    return carried ? channels : Channels{};
}

bool CAdvancedSelfTrigger::Fire(const SelfTriggerInput& input)
{
    if (!TriggersThroughSerialPort(input.params))
        return CSelfTrigger::Fire(input);
    if (m_ports.Write(PortUse::EventTrigger, {&kEventByte, 1}))
        return true;
    PostLogLine("*** Unable to send the event trigger on COM1 - no shot was taken\n");
    return false;
}

std::unique_ptr<CSelfTrigger> CreateSelfTrigger(TriggerMode mode, const SerialPorts& ports)
{
    if (mode == TriggerMode::BasicSelf)
        return std::make_unique<CBasicSelfTrigger>();
    if (mode == TriggerMode::AdvancedSelf)
        return std::make_unique<CAdvancedSelfTrigger>(ports);
    return nullptr;
}
