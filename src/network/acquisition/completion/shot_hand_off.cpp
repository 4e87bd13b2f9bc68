#include "network/acquisition/completion/shot_hand_off.h"

#include "core/logging/error_log.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "devices/external_parameter.h"
#include "devices/strings/string_parsing.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/shot/record_setup.h"
#include "network/acquisition/assembly/shot_assembly.h"
#include "network/acquisition/delivery/record_routing.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/pilot/pilot_store.h"
#include "network/acquisition/setup/acq_param_commands.h"
#include "platform/memory.h"
#include "processing/trace_operations.h"

void ShotHandOff::CountForAutoTrigger()
{
    const ParamsSnapshot params = m_links.params.Snapshot();
    if (params->m_triggerMode != TriggerMode::Auto || params->m_iAutoTriggerLimit <= 0) {
        m_autoTriggerShots = 0;
        return;
    }
    if (++m_autoTriggerShots >= params->m_iAutoTriggerLimit) {
        m_autoTriggerShots = 0;
        SendFrameCommand(CommandId::EndAutoTrigger);
    }
}

void ShotHandOff::KeepPreviousStack()
{
    const ParamsSnapshot params = m_links.params.Snapshot();
    const int last = m_lastElement;
    m_previousStack = m_links.pool.Hold(last, InUse::kPreviousStack);
    params->m_iPreviousStackedDataNdx = m_previousStack ? last : -1;
}

void ShotHandOff::DropPreviousStack()
{
    m_previousStack.Release();
    m_links.params.Snapshot()->m_iPreviousStackedDataNdx = -1;
}

std::optional<int> ShotHandOff::HandOffCompletedShot(int fileNumber, float secondsSincePreviousShot,
                                                     float shotTimeOfDay, int units, bool& done)
{
    done = false;
    const ParamsSnapshot params = m_links.params.Snapshot();
    CountForAutoTrigger();
    m_links.peripherals.CountShot();
    if (static_cast<std::uint32_t>(fileNumber) == kTestShotWithoutData ||
        (m_links.peripherals.TestRunning() && !params->m_bAutoSave)) {
        m_links.peripherals.TestRecordTaken();
        if (!m_links.commands.ProcessAllDataDone(0))
            AppendErrorLogLine("*** VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Failed");
        done = true;
        return std::nullopt;
    }

    std::optional<std::string> serial;
    if (m_links.config.m_SerialIn.m_bEnable && !params->m_bIsNoiseTest && !params->m_bIsLineTest)
        serial = m_links.peripherals.ReadSerialInput(fileNumber, shotTimeOfDay);

    KeepPreviousStack();
    RecordHold element = m_links.pool.AllocateDataElement(InUse::kNewShot);
    if (!element) {
        PostLogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR NEW DATA\n");
        return std::nullopt;
    }
    if (params->m_iStackCount <= 1)
        ClearRecord(*element, *params, m_links.config);

    const AssemblyInput input{fileNumber,    units,   secondsSincePreviousShot, m_links.store,
                              m_links.state, *params, m_links.config,           m_links.params};
    const bool stacking = params->m_nStackLim > 1 && params->m_iStackCount > 0;
    if (!AssembleShotFromUnitFiles(*element, input)) {
        if (stacking && !m_links.commands.ClearAcqMemory())
            AppendErrorLogLine("*** VQ_ACQPARAM_CLEAR_MEMORY_CMD ClearAcqMemory() Failed");
        return std::nullopt;
    }
    SetDepths(*element, serial);
    NoteExternalParameters(*element);
    if (element->m_bNoiseTest)
        m_links.peripherals.TestRecordTaken();
    BuildPilotRecord(*element);

    int index = element.Index();
    const int samples = element->m_nSamples;
    m_links.routing.OnDataElementReady(fileNumber, index);
    CalibrateWhenDue();
    element.Release();
    // What a longer record took, a test run's or a work record's, the free elements give back once shots are shorter;
    // and what the work between shots freed, the heaps give back, so that the day's memory stays where it began.
    m_links.pool.GiveBackSamplesBeyond(samples);
    GiveBackFreeHeap();
    m_lastElement = index;
    done = true;

    const ParamsSnapshot after = m_links.params.Snapshot();
    if (after->IsStackComplete()) {
        if (after->m_nClateMode == StackMode::BeforeCorrelation)
            DropPreviousStack();
        // The boards disarm themselves after a complete stack when they are armed by hand; so does the survey.
        if (!after->m_bAutoArm)
            PostFrameCommand(CommandId::Disarm);
    }
    if (after->IsStackComplete() && after->m_bAutoSave && !after->m_bIsNoiseTest &&
        after->m_iChannelAutoRollOnAutoSave != AutoRoll::Off)
        PostFrameCommand(CommandId::AutoRoll);
    return index;
}

namespace {

int Millimetres(float metres)
{
    return static_cast<int>(std::lround(metres * 1000));
}

} // namespace

void ShotHandOff::ReadCounterDepthBeforeStack(int fileNumber, float shotTimeOfDay)
{
    m_counterDepth = 0;
    const SerialInputSettings& input = m_links.config.m_SerialIn;
    if (!input.m_bEnable || !input.m_bEnableDurantCounter)
        return;
    if (const auto reading = m_links.peripherals.ReadSerialInput(fileNumber, shotTimeOfDay))
        m_counterDepth = ParseDepthSounderString(*reading);
}

// The depth of the source in a well, before and after the shot, as the counter read it.
void ShotHandOff::SetDepths(CSeisData& record, const std::optional<std::string>& serial)
{
    const ParamsSnapshot params = m_links.params.Snapshot();
    const bool firstOfStack = params->m_iStackCount == 1;
    if (firstOfStack)
        m_stackFirstDepth.reset();
    const auto lock = record.Lock();
    if (params->m_bCrosswellSurvey) {
        record.m_Crosswell.depthBefore = Millimetres(m_counterDepth);
        record.m_Crosswell.depthAfter = firstOfStack ? record.m_Crosswell.depthBefore : 0;
    }
    if (!serial)
        return;
    record.SetGpsTimeString(*serial, m_links.config.m_SerialIn.m_bUseGpsTime);
    if (m_links.config.m_SerialIn.m_bEnableDurantCounter) {
        record.m_Crosswell.depthBefore = Millimetres(m_counterDepth);
        m_counterDepth = ParseDepthSounderString(*serial);
        record.m_Crosswell.depthAfter = Millimetres(m_counterDepth);
        if (firstOfStack)
            record.m_Crosswell.depthBefore = record.m_Crosswell.depthAfter;
        const int last = record.m_Crosswell.depthAfter;
        const int first = m_stackFirstDepth.value_or(last);
        m_stackFirstDepth = first;
        if (params->m_nStackLim > 1)
            record.m_StackDepths = StackDepths{first, last, static_cast<int>(std::lround((first + last) / 2.0))};
        // The next blow begins a stack of its own. Without intermediate stacks the boards send a stack only at its
        // limit, so no hand-off sees the count of its first blow.
        if (params->IsStackComplete())
            m_stackFirstDepth.reset();
    }
}

// The notes are the external parameter file's texts, with the time since its zero after the record's own. A stack
// step, and an element used again, get them afresh.
void ShotHandOff::NoteExternalParameters(CSeisData& record) const
{
    const CExternalParameter* external = m_links.peripherals.ExternalParameters();
    const auto lock = record.Lock();
    record.m_Notes.clear();
    if (!external)
        return;
    record.m_Notes = external->GetNotes(record.m_ChannelNumbers);
    const auto zero = external->GetZeroTime();
    if (!zero)
        return;
    const long long seconds = std::max<long long>(0, record.m_TimeStamp - *zero);
    record.m_Notes[0] += fmt::sprintf(" ELLAPSEDTIME %d days,%02d:%02d:%02d", seconds / 86400, seconds / 3600 % 24,
                                      seconds / 60 % 60, seconds % 60);
}

void ShotHandOff::CalibrateWhenDue()
{
    const ParamsSnapshot params = m_links.params.Snapshot();
    if (params->m_iCalibrationMode != CalibrationMode::EveryNthSave ||
        m_calibrationSaves < std::max(params->m_uiCalibrateEveryNSave, 1))
        return;
    m_calibrationSaves = 0;
    if (!m_links.commands.Calibrate())
        AppendErrorLogLine("*** VQ_ACQPARAM_CALIBRATE_CMD Calibrate Failed");
}

namespace {

// The first recorded channel of the kind that the correlation takes its pilot from; -1 for none.
int PilotSourceTrace(const CSeisData& record)
{
    const std::uint16_t wanted =
        record.m_iAcqCorrelationType == CorrelationType::RandomSource ? ChannelFlag::kWacker : ChannelFlag::kPilot;
    for (int trace = 0; trace < record.m_nChannels; ++trace)
        if (record.m_ChannelFlags[trace] & wanted)
            return trace;
    return -1;
}

// A correlation with the pilot that went back to the boards, on the record's own settings.
CCorrelation WithPcPilot(const CSeisData& record, int pilotSamples, int pilotChannel, bool symmetric)
{
    CCorrelation correlation = record.m_Correlation;
    correlation.m_bCorrelationOn = true;
    correlation.m_fPilotLenInSec = static_cast<float>(record.GetSampleIntervalNs() * pilotSamples / 1e9);
    correlation.m_iPilotSymetry = symmetric ? 1 : 0;
    correlation.m_iPilotChannel = pilotChannel;
    return correlation;
}

} // namespace

// The pilot window shows the last shot's pilot: the recorded pilot channel, or the autocorrelation of the pilot that
// went back to the boards, symmetric about zero lag.
void ShotHandOff::BuildPilotRecord(CSeisData& record)
{
    CSeisData* pilot = m_links.pool.PilotRecord();
    if (!pilot)
        return;
    const ParamsSnapshot params = m_links.params.Snapshot();
    const CorrelationType type = record.m_iAcqCorrelationType;
    const int length = std::max(params->m_nAcqLen, 1);
    const auto lock = pilot->Lock();
    pilot->ResetChannelArrays();
    pilot->m_nChannels = 0;
    const int source = PilotSourceTrace(record);
    if (source < 0 || !pilot->Reserve(type == CorrelationType::None ? length : 2 * length, 1))
        return;

    pilot->m_nFileNumber = record.m_nFileNumber;
    pilot->m_nSampleIntervalNs = record.m_nSampleIntervalNs;
    pilot->m_nDelayMs = record.m_nDelayMs;
    pilot->m_TimeStamp = record.m_TimeStamp;
    pilot->m_nTimeStampMs = record.m_nTimeStampMs;
    pilot->m_Correlation = record.m_Correlation;
    pilot->m_Spike = record.m_Spike;
    pilot->m_lfPilotQuality = record.m_lfPilotQuality;
    pilot->m_processingState = ProcessingState::Stacked;
    pilot->SetDataState(record.GetDataState());
    pilot->m_nSamples = length;
    pilot->m_nChannels = 1;
    pilot->m_iAcqCorrelationType = type;
    pilot->CopyChannelValues(0, record, source);
    pilot->m_ChannelFlags[0] = ChannelFlag::kPresent | ChannelFlag::kPilot;
    const std::span<float> to = pilot->TraceBuffer(0);
    if (type == CorrelationType::None) {
        const int copied = std::min(record.m_nSamples, length);
        std::copy_n(record.TraceBuffer(source).begin(), copied, to.begin());
        std::fill(to.begin() + copied, to.begin() + length, 0.0f);
    } else {
        const int pcPilot = std::clamp(m_links.pilot.samples, 0, length);
        std::copy_n(m_links.pilot.pilot.begin(), pcPilot, to.begin());
        std::fill(to.begin() + pcPilot, to.begin() + 2 * length, 0.0f);
        const int channel = type == CorrelationType::Standard ? params->m_PilotChanl : pilot->m_ChannelNumbers[0];
        const CCorrelation autocorrelation = WithPcPilot(record, pcPilot, channel, true);
        if (pilot->Correlate(autocorrelation) == ProcessResult::Done) {
            if (type == CorrelationType::RandomSource)
                pilot->ComputePilotQuality(autocorrelation);
            pilot->m_nSamples *= 2;
            MirrorFirstHalf(to.first(pilot->m_nSamples));
        }
        if (type == CorrelationType::RandomSource) {
            // The shot's own quality, on the first wacker channel that the system has.
            const auto& settings = params->m_SpikeC.m_SpikeParam;
            const auto first = std::ranges::find_if(settings, [&](const CSpikeParam& setting) {
                return setting.m_iSpikeChannel >= 1 && setting.m_iSpikeChannel <= m_links.config.GetTotalChannels();
            });
            if (first != settings.end()) {
                const auto recordLock = record.Lock();
                record.ComputePilotQuality(WithPcPilot(record, pcPilot, first->m_iSpikeChannel, false));
            }
        }
    }
    pilot->UpdateSpectrumLayout();
    pilot->SetDataChanged(true);
}
