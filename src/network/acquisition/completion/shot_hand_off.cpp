#include "network/acquisition/completion/shot_hand_off.h"

#include "core/frame_messages.h"
#include "core/messages.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/shot/record_setup.h"
#include "network/acquisition/assembly/shot_assembly.h"
#include "network/acquisition/delivery/record_routing.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/pilot/pilot_store.h"
#include "network/acquisition/setup/acq_param_commands.h"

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
    m_previousStack = m_links.pool.Hold(m_lastElement, InUse::kPreviousStack);
    params->m_iPreviousStackedDataNdx = m_previousStack ? m_lastElement : -1;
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
        m_links.commands.ProcessAllDataDone(0);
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

    const AssemblyInput input{fileNumber, units,         secondsSincePreviousShot, m_links.store, m_links.state,
                              *params,    m_links.config};
    const bool stacking = params->m_nStackLim > 1 && params->m_iStackCount > 0;
    if (!AssembleShotFromUnitFiles(*element, input)) {
        if (stacking)
            m_links.commands.ClearAcqMemory();
        return std::nullopt;
    }
    if (serial)
        element->SetGpsTimeString(*serial, m_links.config.m_SerialIn.m_bUseGpsTime);
    if (element->m_bNoiseTest)
        m_links.peripherals.TestRecordTaken();
    BuildPilotRecord(*element);

    int index = element.Index();
    m_links.routing.OnDataElementReady(fileNumber, index);
    CalibrateWhenDue();
    element.Release();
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

void ShotHandOff::CalibrateWhenDue()
{
    const ParamsSnapshot params = m_links.params.Snapshot();
    if (params->m_iCalibrationMode != CalibrationMode::EveryNthSave ||
        m_calibrationSaves < std::max(params->m_uiCalibrateEveryNSave, 1))
        return;
    m_calibrationSaves = 0;
    m_links.commands.Calibrate();
}

// The pilot window shows the last shot's pilot: the recorded pilot channel, or the pilot that went back to the boards.
void ShotHandOff::BuildPilotRecord(const CSeisData& record)
{
    CSeisData* pilot = m_links.pool.PilotRecord();
    if (!pilot)
        return;
    const auto lock = pilot->Lock();
    pilot->ResetChannelArrays();
    const CorrelationType type = record.m_iAcqCorrelationType;
    const std::uint16_t wanted = type == CorrelationType::RandomSource ? ChannelFlag::kWacker : ChannelFlag::kPilot;
    int source = -1;
    for (int trace = 0; trace < record.m_nChannels && source < 0; ++trace)
        if (record.m_ChannelFlags[trace] & wanted)
            source = trace;
    if (source < 0 || pilot->AllocatedChannels() < 1) {
        pilot->m_nChannels = 0;
        return;
    }
    const int samples = std::min(record.m_nSamples, pilot->AllocatedSamples());
    pilot->m_nFileNumber = record.m_nFileNumber;
    pilot->m_nSampleIntervalNs = record.m_nSampleIntervalNs;
    pilot->m_nDelayMs = record.m_nDelayMs;
    pilot->m_TimeStamp = record.m_TimeStamp;
    pilot->m_nTimeStampMs = record.m_nTimeStampMs;
    pilot->m_nSamples = samples;
    pilot->m_nChannels = 1;
    pilot->m_iAcqCorrelationType = type;
    pilot->CopyChannelValues(0, record, source);
    pilot->m_ChannelFlags[0] = ChannelFlag::kPresent | ChannelFlag::kPilot;
    const std::span<float> to = pilot->TraceBuffer(0);
    if (type == CorrelationType::None) {
        const std::span<const float> from = record.TraceBuffer(source);
        std::copy_n(from.begin(), samples, to.begin());
    } else {
        const int pcPilot = std::min(m_links.pilot.samples, samples);
        std::copy_n(m_links.pilot.pilot.begin(), pcPilot, to.begin());
        std::fill(to.begin() + pcPilot, to.begin() + samples, 0.0f);
    }
    pilot->UpdateSpectrumLayout();
    pilot->SetDataChanged(true);
    pilot->SetDataState(record.GetDataState());
}
