#pragma once

// What the controller puts between the survey and the road of a shot: the survey's board commands carried out by the
// acquisition, and the records of both saved by the media manager.

#include "network/acquisition/delivery/record_sink.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "survey/services.h"

#include <atomic>
#include <mutex>

class Acquisition;
class CMediaManager;
class CTestDriver;
class SerialDevices;
class TapeDriveSet;

// Saves what the survey and the acquisition hand over. A record is queued only, never waited for.
class MediaSaver final : public RecordSaver, public RecordSink {
public:
    explicit MediaSaver(CMediaManager& media) : m_media(media) {}

    bool SaveRecord(RecordHold record, int fileNumber) override;
    void ApplyStorageSettings(const CParams& params) override;
    int GetPendingJobCount() const override;

private:
    CMediaManager& m_media;
};

// The survey's commands to the boards, through the acquisition.
class AcquisitionBoards final : public BoardCommands {
public:
    explicit AcquisitionBoards(Acquisition& acquisition) : m_acquisition(acquisition) {}

    bool Arm(bool arm, bool& boardBusy) override;
    bool ManualTrigger() override;
    std::optional<Clock::time_point> TriggerSentAt() const override;
    bool ClearAcqMemory() override;
    bool SetKillChannels() override;
    bool SetCalibrationMode() override;
    bool SetAcqs() override;
    bool SetActiveChanls() override;
    bool SetFreezeChanls() override;
    bool SetPreampGains() override;
    bool SetNoiseSuppression() override;
    bool SetTriggerHoldoff() override;
    bool SetTriggerSensitivity() override;
    bool SetMasterTrigger() override;
    bool SetAutoArm() override;
    bool IsAcquiring() const override;
    bool IsReady() const override;
    bool IsNoiseMonitorSettled(bool armed) const override;
    AcquisitionActivity Activity() const override;
    void SettleNoiseMonitor(NoiseMonitorState from, NoiseMonitorState to) override;
    int LastShotElement() const override;

private:
    Acquisition& m_acquisition;
};

// The media manager counts each record that it saves while the boards are calibrated every so many saves; the
// acquisition decides when they are due. The writers may still be saving when the acquisition goes, so it is let go
// under the same lock.
class CalibrationSaves {
public:
    void Attach(Acquisition* acquisition);
    void Count();

private:
    std::mutex m_mutex;
    Acquisition* m_acquisition = nullptr;
};

// The instrument test under way, if any. Each record that arrives or is written meanwhile ends its wait for new data.
// The run's end comes under the same lock, so no record reaches a driver that is gone.
class RunningTest {
public:
    void Set(CTestDriver* driver);
    bool IsRunning() const;
    void RecordArrived();

private:
    mutable std::mutex m_mutex;
    CTestDriver* m_driver = nullptr;
};

// The serial devices, the tape and the alarm watchdog, as the shot sees them.
class ControllerPeripherals final : public ShotPeripherals {
public:
    ControllerPeripherals(SerialDevices& devices, const CMediaManager* media) : m_devices(devices), m_media(media) {}

    std::optional<std::string> ReadSerialInput(int fileNumber, double triggerSecondOfDay) override;
    const CExternalParameter* ExternalParameters() const override;
    void FlushSerialInput() override;
    bool HasSerialOutput() const override;
    void WriteSerialOutput(std::string_view text) override;
    TapePosition CurrentTape() const override;
    bool TestRunning() const override { return m_test && m_test->IsRunning(); }
    bool TakingTestRecords() const override { return m_bounceTest.load() || TestRunning(); }
    void SetBounceTestRunning(bool running) { m_bounceTest = running; }
    void TestRecordTaken() override
    {
        if (m_test)
            m_test->RecordArrived();
    }
    bool CheckSelfTrigger(std::span<const float> block, const CParams& params, bool armed,
                          std::function<bool()> fire) override;
    void RestartSelfTrigger() override;
    void CountShot() override;
    void CountBadShot() override;

    // The media manager comes after the acquisition is linked; both live until the end.
    void SetMedia(const CMediaManager* media) { m_media = media; }
    void SetRunningTest(RunningTest* test) { m_test = test; }

private:
    SerialDevices& m_devices;
    RunningTest* m_test = nullptr;
    std::atomic<bool> m_bounceTest = false;
    const CMediaManager* m_media;
};
