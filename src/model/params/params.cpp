#include "model/params/params.h"

#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/channel_list.h"
#include "platform/drives.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int SampleAt(const CParams& params, float seconds)
{
    const double sample = (seconds - params.m_nDelay / 1000.0) * 1e9 / params.GetSampleIntervalNs();
    return sample > 0 ? static_cast<int>(std::min<double>(sample, std::max(params.m_nAcqLen, 1) - 1)) : 0;
}

// Whether the style gives the channel high gain.
bool WantsHighGain(const CParams& params, int index)
{
    switch (params.m_GainStyle) {
    case GainStyle::AllLow: return false;
    case GainStyle::AllHigh: return true;
    case GainStyle::Taper:
    case GainStyle::Roll: {
        const ChannelMode mode = params.m_iChanlMode[index];
        if (mode == ChannelMode::Aux || mode == ChannelMode::Pilot || mode == ChannelMode::Wacker)
            break;
        const float radius = params.m_iGainRadiusInGeophone * params.m_GeophonesLocation.m_fGeophoneInterval;
        return static_cast<float>(std::abs(params.GetPhoneLocation(index) - params.m_fShotLocation)) > radius;
    }
    case GainStyle::Individual: break;
    }
    return params.IsHighGain(index);
}

// Moves every wacker on to the next channel that records, or off the end of the spread.
void RollWackers(CParams& params, int step)
{
    const auto exists = [&](int channel) { return channel >= 1 && channel <= params.m_nChannels; };
    const auto mode = [&](int channel) -> ChannelMode& { return params.m_iChanlMode[channel - 1]; };

    for (CSpikeParam& wacker : params.m_SpikeC.m_SpikeParam) {
        int channel = wacker.m_iSpikeChannel;
        if (!exists(channel) || mode(channel) == ChannelMode::Aux || mode(channel) == ChannelMode::Invalid)
            continue;
        do
            channel += step;
        while (exists(channel) && mode(channel) != ChannelMode::Data && mode(channel) != ChannelMode::Pilot);
        wacker.m_iSpikeChannel = exists(channel) ? channel : -1;
    }
    for (const CSpikeParam& wacker : params.m_SpikeC.m_SpikeParam)
        if (exists(wacker.m_iSpikeChannel))
            mode(wacker.m_iSpikeChannel) = ChannelMode::Wacker;
    params.SyncSpikeChannels();
}

} // namespace

CParams::CParams()
{
    if (!m_CableParams.ReadCableFile(ResolvePath(MakeProgramFilePath("MW\\GEOPHONES.PAR"))))
        m_CableParams.SetDefaultCable();
}

void CParams::Initialize(int baseLength, int channels, const CInitInfo& system)
{
    m_nBaseLen = baseLength;
    m_nChannels = m_EndChanl = std::clamp(channels, 0, kMaxChannels);
    m_StartChanl = 1;
    m_FirstAuxChanl = system.m_nFirstAuxChanl;
    m_PilotChanl = -1;
    m_nFilt1Ndx = m_nFilt2Ndx = 0;
    m_bParamsCreated = true;
    ComputeChannelGains(system);
    if (system.m_bConsoleUnit)
        m_GeometrySetting.SetConsoleDefaults();

    std::string drive = GetPathDrive(GetParamsFolder());
    if (drive.empty())
        drive = GetWindowsDrive();
    m_DiskPath = drive + "\\1000";
    for (DiskDrive& disk : m_DiskDrive)
        disk.DiskPath = drive + "\\Data";
    // A data folder that cannot be made now is tried again when the survey log tells where records go, which then
    // tells why it cannot be made.
    static_cast<void>(CreateMyDirectory(m_DiskPath));
}

int CParams::GetGatherStartSample(int window) const
{
    return SampleAt(*this, m_fGatherStartTime.at(window));
}

int CParams::GetGatherEndSample(int window) const
{
    return SampleAt(*this, m_fGatherEndTime.at(window));
}

void CParams::ComputeChannelGains(const CInitInfo& system)
{
    m_GainStyle = std::max(m_GainStyle, GainStyle::AllLow);
    LoadBoardGainTables(system);
    for (int index = 0; index < m_nChannels; ++index)
        SetGain(index, WantsHighGain(*this, index));
}

void CParams::SetGainStyle(GainStyle style, const CInitInfo& system)
{
    m_GainStyle = style;
    ComputeChannelGains(system);
}

bool CParams::SetPilotChannel(int index)
{
    if (index < 0)
        return false;
    ChannelMode& mode = m_iChanlMode.at(index);
    if (m_PilotChanl > 0)
        m_iChanlMode.at(m_PilotChanl - 1) = ChannelMode::Data;
    mode = ChannelMode::Pilot;
    const bool changed = std::exchange(m_PilotChanl, index + 1) != index + 1;
    ClearSpikeChannel(index);
    SyncPilotChannel();
    return changed;
}

bool CParams::ClearSpikeChannel(int index)
{
    for (CSpikeParam& wacker : m_SpikeC.m_SpikeParam)
        if (wacker.m_iSpikeChannel == index + 1)
            wacker.m_iSpikeChannel = -1;
    return SyncSpikeChannels();
}

bool CParams::SyncSpikeChannels()
{
    return m_SpikeA.CopySpikeChannelsFrom(m_SpikeC);
}

bool CParams::SyncPilotChannel()
{
    return m_CorrelationA.SetPilotChannel(m_PilotChanl);
}

std::optional<int> CParams::FindSpikeChannel(int index) const
{
    const auto& wackers = m_SpikeC.m_SpikeParam;
    const auto found = std::ranges::find(wackers, index + 1, &CSpikeParam::m_iSpikeChannel);
    return found == wackers.end() ? std::nullopt : std::optional<int>(found - wackers.begin());
}

bool CParams::RollChannels(bool forward)
{
    bool rolled = false;
    bool previousInactive = true;
    for (int i = 0; i < m_nChannels; ++i) {
        ChannelMode& mode = m_iChanlMode[forward ? i : m_nChannels - 1 - i];
        const bool inactive = mode == ChannelMode::Inactive;
        if (inactive || mode == ChannelMode::Data || (mode == ChannelMode::Wacker && m_bRollWacker)) {
            mode = std::exchange(previousInactive, inactive) ? ChannelMode::Inactive : ChannelMode::Data;
            rolled = true;
        }
    }
    if (rolled && m_bRollWacker)
        RollWackers(*this, forward ? 1 : -1);
    return rolled;
}

bool CParams::SetTriggerChannelsFromText(SelfTriggerVoting voting, std::string_view andText, std::string_view orText)
{
    auto list = ParseTriggerChannelList(voting == SelfTriggerVoting::Or ? orText : andText, m_nChannels);
    if (!list)
        return false;
    m_SelfTriggerChanls = std::move(*list);
    m_NumSelfTriggerChanls = std::ssize(m_SelfTriggerChanls);
    if (m_SelfTriggerChanls.empty())
        PostMessageBox("Must have at least one channel selected");
    return !m_SelfTriggerChanls.empty();
}
