#include "app/shot_services.h"

#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "devices/serial_devices.h"
#include "diagnostics/instrument_tests/test_driver.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "network/acquisition/acquisition.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "storage/media/media_manager.h"
#include "storage/media/tape_drive_set.h"

bool MediaSaver::SaveRecord(RecordHold record, int fileNumber)
{
    return m_media.SaveRecord(std::move(record), fileNumber) == CMediaManager::kStarted;
}

void MediaSaver::ApplyStorageSettings(const CParams& params)
{
    m_media.SetSaveToTape(params.m_bSaveToTape);
    m_media.SetSaveToDisk(params.m_bSaveToDisk);
    m_media.SetDiskSaveInterval(params.m_nDiskFileSaveInterval);
    // A record that only goes to tape waits on disk, where the operator finds it if the tape fails.
    const std::string folder =
        params.m_bSaveToTape && !params.m_bSaveToDisk ? GetDataNotSavedFolder() : params.m_DiskPath;
    if (!m_media.SetDataDirectory(folder))
        FormatLogMessage("*** Data directory %s refused - records are saved in %s\n", folder,
                         m_media.GetDataDirectory());
}

int MediaSaver::GetPendingJobCount() const
{
    return m_media.GetPendingJobCount();
}

void CalibrationSaves::Attach(Acquisition* acquisition)
{
    const std::lock_guard lock(m_mutex);
    m_acquisition = acquisition;
}

void CalibrationSaves::Count()
{
    const std::lock_guard lock(m_mutex);
    if (m_acquisition)
        m_acquisition->CountCalibrationSave();
}

bool AcquisitionBoards::Arm(bool arm, bool& boardBusy)
{
    return m_acquisition.Arm(arm, &boardBusy);
}

bool AcquisitionBoards::ManualTrigger()
{
    return m_acquisition.ManualTrigger();
}

std::optional<Clock::time_point> AcquisitionBoards::TriggerSentAt() const
{
    return m_acquisition.Commands().TriggerSentAt();
}

bool AcquisitionBoards::ClearAcqMemory()
{
    return m_acquisition.Commands().ClearAcqMemory();
}

bool AcquisitionBoards::SetKillChannels()
{
    return m_acquisition.Commands().SetKillChannels();
}

bool AcquisitionBoards::SetCalibrationMode()
{
    return m_acquisition.Commands().SetCalibrationMode();
}

bool AcquisitionBoards::SetAcqs()
{
    return m_acquisition.Commands().SetAcqs();
}

bool AcquisitionBoards::SetActiveChanls()
{
    return m_acquisition.Commands().SetActiveChanls();
}

bool AcquisitionBoards::SetFreezeChanls()
{
    return m_acquisition.Commands().SetFreezeChanls();
}

bool AcquisitionBoards::SetPreampGains()
{
    return m_acquisition.Commands().SetPreampGains();
}

bool AcquisitionBoards::SetNoiseSuppression()
{
    return m_acquisition.Commands().SetNoiseSuppression();
}

bool AcquisitionBoards::SetTriggerHoldoff()
{
    return m_acquisition.Commands().SetTriggerHoldoff();
}

bool AcquisitionBoards::SetTriggerSensitivity()
{
    return m_acquisition.Commands().SetTriggerSensitivity();
}

bool AcquisitionBoards::SetMasterTrigger()
{
    return m_acquisition.Commands().SetMasterTrigger();
}

bool AcquisitionBoards::SetAutoArm()
{
    return m_acquisition.Commands().SetAutoArm();
}

bool AcquisitionBoards::IsAcquiring() const
{
    const NoiseMonitorState state = m_acquisition.NoiseMonitor().State();
    return state == NoiseMonitorState::Triggered || state == NoiseMonitorState::Acquiring;
}

bool AcquisitionBoards::IsReady() const
{
    return m_acquisition.State().readyForTrigger;
}

bool AcquisitionBoards::IsNoiseMonitorSettled(bool armed) const
{
    const NoiseMonitorState state = m_acquisition.NoiseMonitor().State();
    return state == NoiseMonitorState::Armed || (!armed && state == NoiseMonitorState::Disarmed);
}

AcquisitionActivity AcquisitionBoards::Activity() const
{
    const ShotState& shot = m_acquisition.State();
    return {.state = m_acquisition.NoiseMonitor().State(),
            .receivingPilot = shot.pilotReception,
            .sendingPilot = shot.pilotThread,
            .processingData = m_acquisition.IsProcessingShot(),
            .sendingData = shot.dataTransfer};
}

void AcquisitionBoards::SettleNoiseMonitor(NoiseMonitorState from, NoiseMonitorState to)
{
    m_acquisition.NoiseMonitor().ChangeState(from, to);
}

int AcquisitionBoards::LastShotElement() const
{
    return m_acquisition.LastShotElement();
}

std::optional<std::string> ControllerPeripherals::ReadSerialInput(int fileNumber, double triggerSecondOfDay)
{
    return m_devices.GetSerialInputStrings(fileNumber, triggerSecondOfDay);
}

void ControllerPeripherals::FlushSerialInput()
{
    m_devices.FlushSerialInput();
}

bool ControllerPeripherals::HasSerialOutput() const
{
    return m_devices.Config().m_SerialOut.m_bEnable;
}

void ControllerPeripherals::WriteSerialOutput(std::string_view text)
{
    if (!m_devices.WriteSerialOutput(text))
        AppendErrorLogLine("*** Serial Output Not Written");
}

// An external parameter file that is missing or did not parse has no texts and no zero.
const CExternalParameter* ControllerPeripherals::ExternalParameters() const
{
    return &m_devices.ExternalParameters();
}

bool ControllerPeripherals::CheckSelfTrigger(std::span<const float> block, const CParams& params, bool armed,
                                             std::function<bool()> fire)
{
    return m_devices.CheckSelfTrigger({block, params, armed, std::move(fire)});
}

void ControllerPeripherals::RestartSelfTrigger()
{
    m_devices.RestartSelfTrigger();
}

TapePosition ControllerPeripherals::CurrentTape() const
{
    TapePosition position;
    const auto* tapes = m_media ? dynamic_cast<const TapeDriveSet*>(m_media->Tapes()) : nullptr;
    if (const CTapeDrive* drive = tapes ? tapes->CurrentDrive() : nullptr)
        position.scsiId = drive->ScsiId();
    return position;
}

void ControllerPeripherals::CountShot()
{
    m_devices.Alarm().CountShot();
}

void ControllerPeripherals::CountBadShot()
{
    m_devices.Alarm().CountBadShot();
}

void RunningTest::Set(CTestDriver* driver)
{
    const std::lock_guard lock(m_mutex);
    m_driver = driver;
}

bool RunningTest::IsRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_driver != nullptr;
}

void RunningTest::RecordArrived()
{
    const std::lock_guard lock(m_mutex);
    if (m_driver)
        m_driver->NewDataEvent().Set();
}
