// Processing of a whole record.

#include "model/record/seis_data.h"
#include "processing/cmd_script.h"
#include "processing/for_each_trace.h"
#include "processing/pilot_correlator.h"
#include "processing/processing_block.h"
#include "processing/trace_operations.h"

#include <algorithm>

using enum ProcessResult;

namespace {

void AddTrace(std::span<float> sum, std::span<const float> other)
{
    std::ranges::transform(sum, other, sum.begin(), std::plus());
}

// Runs `apply` on the record's block and, when it has done something, tells the destination what.
template <class Apply>
ProcessResult ApplyToRecord(CSeisData& record, CSeisData* destination, const CSeisData::SaveCallback& save, Apply apply)
{
    ProcessingBlock block;
    if (const ProcessResult result = record.GetProcessingBlock(block, destination); result != Done)
        return result;
    block.save = save;
    if (const ProcessResult result = apply(block); result != Done)
        return result;

    CSeisData& output = destination ? *destination : record;
    output.m_nSamples = block.outputSampleCount;
    if (block.appliedFlags & Applied::kSpike)
        output.m_processingState = ProcessingState::Spiked;
    if (block.appliedFlags & Applied::kCorrelation) {
        output.m_processingState = ProcessingState::Correlated;
        output.m_lfPilotQuality = block.qcValue;
    }
    return Done;
}

bool IsCorrelated(const RecordHeader& record)
{
    return record.m_processingState == ProcessingState::Correlated;
}

bool CanBeSpiked(const RecordHeader& record)
{
    return !IsCorrelated(record) && record.m_processingState != ProcessingState::Spiked;
}

} // namespace

ProcessResult CSeisData::GetProcessingBlock(ProcessingBlock& block, CSeisData* destination)
{
    const CSeisData& output = destination ? *destination : *this;
    if (!FitsBuffers() || output.AllocatedSamples() < m_nSamples || output.AllocatedChannels() < m_nChannels)
        return Invalid;
    if (IsEmpty())
        return Empty;

    // No command may see what an earlier shot left in a channel that has no samples now.
    for (int trace = 0; trace < m_nChannels; ++trace)
        GetTraceData(trace);

    const auto used = [this](const auto& column) { return std::span(column).first(m_nChannels); };
    block.sampleCount = m_nSamples;
    block.inputTraces = used(m_Traces);
    block.outputTraces = used(output.m_Traces);
    block.channelNumbers = used(m_ChannelNumbers);
    block.preampGainsDb = used(m_PreampGainsDb);
    block.channelFlags = used(m_ChannelFlags);
    block.receiverPositions = used(m_ReceiverLocations);
    block.sourcePosition = m_fSourceLocation;
    block.gainScales = kGainScales;
    block.sampleIntervalNs = m_nSampleIntervalNs;
    block.delayMs = m_nDelayMs;
    return Done;
}

ProcessResult CSeisData::ApplyScript(CCmdScript& script, CSeisData* destination, const SaveCallback& save)
{
    return ApplyToRecord(*this, destination, save, [&](ProcessingBlock& block) {
        const ScriptResult result = script.Apply(block);
        return result.failed ? Invalid : result.applied > 0 ? Done : Refused;
    });
}

ProcessResult CSeisData::ApplyCmd(CGenericCmd& command, CSeisData* destination, const SaveCallback& save)
{
    return ApplyToRecord(*this, destination, save, [&](ProcessingBlock& block) {
        const ApplyResult result = command.Apply(block);
        return result == ApplyResult::Applied ? Done : result == ApplyResult::Failed ? Invalid : Refused;
    });
}

ProcessResult CSeisData::Spike(const CSpike& spike)
{
    if (IsEmpty())
        return Empty;
    if (!CanBeSpiked(*this))
        return Refused;
    if (const ProcessResult result = SpikeChannels(spike); result != Done)
        return result;
    m_Spike = spike;
    return spike.m_iPilotChannel == CSpike::kNoPilotWanted ? Done : BuildPilotFromSpikes(spike);
}

ProcessResult CSeisData::SpikeChannels(const CSpike& spike)
{
    if (IsEmpty())
        return Empty;
    if (spike.m_bAddChannelOnly)
        return Done;
    if (!CanBeSpiked(*this))
        return Refused;
    if (!FitsBuffers())
        return Invalid;

    for (const CSpikeParam& slot : spike.m_SpikeParam)
        if (const int trace = FindTrace(slot.m_iSpikeChannel); trace >= 0)
            SpikeTrace(GetTraceData(trace), slot.m_fThresholdInMV / GetChannelGainScale(trace),
                       HoldoffInSamples(slot.m_fHoldoffTimeInMs, GetSampleIntervalNs()));
    m_processingState = ProcessingState::Spiked;
    return Done;
}

ProcessResult CSeisData::BuildPilotFromSpikes(const CSpike& spike)
{
    if (IsEmpty())
        return Empty;
    if (!spike.m_bAddChannelOnly && IsCorrelated(*this))
        return Refused;

    const int pilotTrace = FindTrace(spike.m_iPilotChannel);
    std::vector<int> sources;
    for (const CSpikeParam& slot : spike.m_SpikeParam)
        if (const int trace = FindTrace(slot.m_iSpikeChannel); trace >= 0)
            sources.push_back(trace);
    if (!FitsBuffers() || pilotTrace < 0 || sources.empty())
        return Invalid;

    const std::span<float> pilot = GetTraceData(pilotTrace);
    if (const bool pilotIsASource = std::erase(sources, pilotTrace) > 0; !pilotIsASource)
        std::ranges::fill(pilot, 0.0f);
    for (const int trace : sources)
        AddTrace(pilot, GetTraceData(trace));
    if (spike.m_bSpikeOn && spike.m_bMaximizePilotChannel)
        MaximizeTrace(pilot);
    return Done;
}

ProcessResult CSeisData::Correlate(const CCorrelation& correlation)
{
    if (IsEmpty())
        return Empty;
    if (IsCorrelated(*this))
        return Refused;
    m_lfPilotQuality = kNoPilotQuality;

    const int pilotSamples = PilotLengthInSamples(correlation.m_fPilotLenInSec, m_nSampleIntervalNs);
    const int pilotTrace = FindTrace(correlation.m_iPilotChannel);
    if (!FitsBuffers() || pilotSamples <= 0 || pilotSamples >= m_nSamples || pilotTrace < 0)
        return Invalid;
    m_Correlation = correlation;

    const std::span<float> pilot = GetTraceData(pilotTrace);
    std::ranges::fill(pilot.subspan(pilotSamples), 0.0f);
    const PilotCorrelator correlator(pilot.first(pilotSamples), m_nSamples);
    ForEachTrace(m_nChannels, m_nSamples, [&](int trace) {
        if (IsChannelPresent(trace))
            correlator.Correlate(GetTraceData(trace), TraceBuffer(trace));
    });
    m_nSamples -= pilotSamples;
    m_processingState = ProcessingState::Correlated;
    return Done;
}

ProcessResult CSeisData::CorrelateWithPilot(const CCorrelation& correlation)
{
    const ProcessResult result = Correlate(correlation);
    if (result == Done) {
        SetDataState(DataState::Unsaved);
        SetDataChanged(true);
    }
    return result;
}

ProcessResult CSeisData::ComputePilotQuality(const CCorrelation& correlation)
{
    m_lfPilotQuality = kNoPilotQuality;
    if (IsEmpty())
        return Empty;
    if (!correlation.m_bCorrelationOn)
        return Done;
    if (!IsCorrelated(*this))
        return Refused;
    const int trace = FindTrace(correlation.m_iPilotChannel);
    if (m_nSamples <= 0 || !FitsBuffers() || trace < 0)
        return Invalid;

    m_lfPilotQuality = PilotQualityFromTrace(GetTraceData(trace), correlation.m_fPilotQualityCalibrationFactor);
    return Done;
}

ProcessResult CSeisData::ApplyPilotSymmetry(const CCorrelation& correlation, const CSpike& spike)
{
    if (IsEmpty())
        return Empty;
    if (correlation.m_iPilotSymetry == 0 || spike.m_bSpikeOn || !correlation.m_bCorrelationOn)
        return Done;
    if (!IsCorrelated(*this))
        return Refused;
    if (!FitsBuffers())
        return Invalid;

    if (const int trace = FindTrace(correlation.m_iPilotChannel); trace >= 0)
        MirrorPilotAboutCentre(GetTraceData(trace));
    return Done;
}

ProcessResult CSeisData::StackRecord(const CSeisData& other)
{
    if (other.IsEmpty())
        return Empty;
    if (!FitsBuffers() || !other.FitsBuffers() || m_nSamples != other.m_nSamples || m_nChannels != other.m_nChannels)
        return Invalid;
    // All channels are compared first, so that a refused record leaves no half-made stack behind.
    for (int trace = 0; trace < m_nChannels; ++trace)
        if (GetChannelNumber(trace) != other.GetChannelNumber(trace))
            return trace == 0 ? Invalid : ChannelMismatch;

    for (int trace = 0; trace < m_nChannels; ++trace) {
        if (GetChannelNumber(trace) == 0)
            continue;
        AddTrace(GetTraceData(trace), other.GetTraceData(trace));
        m_StackCounts[trace] += other.m_StackCounts[trace];
    }
    return Done;
}
