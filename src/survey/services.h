#pragma once

#include "network/acquisition/noise/noise_monitor_state.h"
#include "platform/clock.h"

#include <chrono>
#include <optional>

class CInitInfo;
class DisplayWindows;
class WindowMailboxes;
class CParams;
class CSlaveDriver;
class DataElementPool;
class LiveParams;
class RecordHold;
class TapeDriveHost;
class TapeDriveSet;
class TomographyRunner;
struct SideLogs;

// How this run began, and how it is to end. The application sets the first group and obeys the second.
struct RunState {
    bool useNewParams = false; // the stored parameters are not to be read
    bool newSurveyLog = false; // no survey is reopened
    bool ignoreCrash = false;
    bool noBoards = false; // the controller runs without acquisition boards
    bool consoleUnit = false;
    bool debugMode = false;
    bool logSerialStringsIn = false; // the serial input's test log lies beside the survey log

    bool closeWithoutQuestions = false;
    bool restartAtExit = false;
    bool shutDownAtExit = false;
    bool dataWindowsCreated = false;
};

// What the boards and the controller are busy with, as the status bar tells the operator.
struct AcquisitionActivity {
    NoiseMonitorState state = NoiseMonitorState::Idle;
    bool receivingPilot = false; // the boards send the pilot of the shot
    bool sendingPilot = false;   // the controller sends it back to them, ready for the correlation
    bool processingData = false; // the controller collects the shot, assembles and routes it
    bool sendingData = false;    // the boards send their shot data
};

// What the survey asks of the acquisition: the set-up of the boards, arming, triggering and their memory. The
// acquisition provides it, and reads the parameters that the survey published before each call. Without one the
// commands that need it are disabled, and a survey opens without setting the boards up.
class BoardCommands {
public:
    virtual ~BoardCommands() = default;

    // False when a board did not answer; `boardBusy` tells whether one stayed busy afterwards.
    virtual bool Arm(bool arm, bool& boardBusy) = 0;
    virtual bool ManualTrigger() = 0;
    // When the last manual trigger left, once the command before it was done; none when that is not known.
    virtual std::optional<Clock::time_point> TriggerSentAt() const { return std::nullopt; }
    virtual bool ClearAcqMemory() = 0;
    virtual bool SetKillChannels() = 0;
    virtual bool SetCalibrationMode() = 0;
    virtual bool SetAcqs() = 0;
    virtual bool SetActiveChanls() = 0;
    virtual bool SetFreezeChanls() = 0;
    virtual bool SetPreampGains() = 0;
    virtual bool SetNoiseSuppression() = 0;
    virtual bool SetTriggerHoldoff() = 0;
    virtual bool SetTriggerSensitivity() = 0;
    virtual bool SetMasterTrigger() = 0;
    virtual bool SetAutoArm() = 0;
    // A shot is being acquired, or the boards are busy with one.
    virtual bool IsAcquiring() const = 0;
    // Ready for the next command.
    virtual bool IsReady() const = 0;
    // The noise monitor has taken the boards' arming in: disarmed or armed, or with `armed`, armed.
    virtual bool IsNoiseMonitorSettled(bool armed) const = 0;
    // Without more to tell, boards are acquiring or idle.
    virtual AcquisitionActivity Activity() const
    {
        return {.state = IsAcquiring() ? NoiseMonitorState::Triggered : NoiseMonitorState::Idle};
    }
    // Once a shot is over, the status bar gives the noise monitor the state of the arming; but not when a shot has
    // begun since it saw the state.
    virtual void SettleNoiseMonitor(NoiseMonitorState /*from*/, NoiseMonitorState /*to*/) {}
    // The data element of the last shot received, -1 when there is none.
    virtual int LastShotElement() const { return -1; }
};

// Where a record goes to be saved. The storage provides it.
class RecordSaver {
public:
    virtual ~RecordSaver() = default;

    // True when the record was queued. The writers send its status to the survey log, mark the record saved once it
    // is, and release the hold when they are done with it.
    virtual bool SaveRecord(RecordHold record, int fileNumber) = 0;
    // Where records go from now on: the switches and the data folder of the survey.
    virtual void ApplyStorageSettings(const CParams& params) = 0;
    // Records queued for tape and not yet on it; they are lost when the program ends.
    virtual int GetPendingJobCount() const = 0;
};

// What the application owns and a survey works with. All of it outlives the survey.
struct Services {
    CInitInfo& config;
    LiveParams& params;
    SideLogs& sideLogs;
    DataElementPool& pool;
    CSlaveDriver& driver;
    RunState& run;
    BoardCommands* boards = nullptr;
    RecordSaver* saver = nullptr;
    // The drives that the operator reads tapes from and ejects; null without tape support.
    TapeDriveSet* tapes = nullptr;
    // The tape drive configuration dialog and the drives it may choose from; null while tape support is off.
    TapeDriveHost* tapeDriveHost = nullptr;
    // How new records reach the survey, and the display windows that the survey makes.
    WindowMailboxes* notices = nullptr;
    DisplayWindows* displays = nullptr;
    // Runs the tomography beside the controller; null when there is none.
    TomographyRunner* tomography = nullptr;
};
