#include "model/shot/record_setup.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"

namespace {

bool IsLayoutLocked(const CSeisData& record)
{
    return (record.GetInUseFlags() & InUse::kLayoutLocked) != 0;
}

// The numbers of the channels that a shot would have now.
std::vector<int> RecordedChannels(const CSeisData& record, const CParams& params, const CInitInfo& system)
{
    std::vector<int> channels;
    for (int index = 0; index < std::min(system.m_nNumChannels, kMaxChannels); ++index)
        if (IsRecorded(params.m_iChanlMode[index]) && std::ssize(channels) < record.AllocatedChannels())
            channels.push_back(index + 1);
    return channels;
}

void MoveTrace(CSeisData& record, int from, int to)
{
    std::ranges::copy(record.GetTraceData(from), record.TraceBuffer(to).begin());
    record.CopyChannelValues(to, record, from);
}

} // namespace

void CopyRecordingSettings(CSeisData& record, const CParams& params, const CInitInfo& system)
{
    record.m_Filters = {params.m_Filt1, params.m_Filt2};
    record.m_SegD = {params.m_iSegDFormat, params.m_iSegDRevision, params.m_bAuxAsData,
                     system.m_SerialIn.m_nExtBlkSzOpt == 1, system.m_SerialIn.m_nExtBlkSz};
    record.m_bSerialInput = system.m_SerialIn.m_bEnable;
    record.m_iAcqCorrelationType = params.m_iAcqCorrelationType;
}

void setDefaultParams(CSeisData& record, const CParams& params, const CInitInfo& system)
{
    const auto lock = record.Lock();
    if (IsLayoutLocked(record))
        return;

    int trace = 0;
    for (const int channel : RecordedChannels(record, params, system)) {
        record.m_ChannelNumbers[trace] = static_cast<std::uint16_t>(channel);
        record.m_ChannelFlags[trace] = ChannelFlagsOf(params.m_iChanlMode[channel - 1]);
        record.m_FreezeFlags[trace++] = params.m_iFreeze[channel - 1];
    }
    record.m_nChannels = trace;

    record.m_nSampleIntervalNs = static_cast<int>(params.GetSampleIntervalNs());
    if (!record.m_bRecordLengthChanged)
        record.m_nSamples = std::clamp(params.m_nRecordLen, 0, record.AllocatedSamples());
    record.m_nDelayMs = params.m_nDelay;
    record.m_bMutePresent = false;
    record.m_nMutedPercent = 0;
    record.UpdateSpectrumLayout();
    CopyRecordingSettings(record, params, system);
}

void ClearRecord(CSeisData& record, const CParams& params, const CInitInfo& system)
{
    const auto lock = record.Lock();
    setDefaultParams(record, params, system);
    record.m_lfPilotQuality = kNoPilotQuality;
    for (int trace = 0; trace < record.AllocatedChannels(); ++trace)
        if (record.m_FreezeFlags[trace] != 1)
            record.m_StackCounts[trace] = record.m_Overdriven[trace] = 0;
    record.SetDataState(DataState::MemoryClear);
    record.SetDataChanged(true);
}

void RemapChannels(CSeisData& record, const CParams& params, const CInitInfo& system)
{
    const auto lock = record.Lock();
    if (IsLayoutLocked(record))
        return;

    std::vector<int> sources; // for each new trace the old one, or -1
    for (const int channel : RecordedChannels(record, params, system))
        sources.push_back(record.FindTrace(channel));
    const auto traces = static_cast<int>(sources.size());

    // The channels keep their order, so in these two passes no trace is overwritten before it has moved.
    for (int trace = 0; trace < traces; ++trace)
        if (sources[trace] > trace)
            MoveTrace(record, sources[trace], trace);
    for (int trace = traces - 1; trace >= 0; --trace)
        if (sources[trace] >= 0 && sources[trace] < trace)
            MoveTrace(record, sources[trace], trace);
    for (int trace = 0; trace < traces; ++trace) {
        if (sources[trace] >= 0)
            continue;
        std::ranges::fill(record.TraceBuffer(trace), 0.0f);
        record.m_StackCounts[trace] = record.m_Overdriven[trace] = 0;
    }
    setDefaultParams(record, params, system);
}

void UnfreezeUnrecordedChannels(CParams& params)
{
    for (int index = 0; index < kMaxChannels; ++index)
        if (!IsRecorded(params.m_iChanlMode[index]))
            params.m_iFreeze[index] = false;
}
