#pragma once

#include "core/settings/command_line.h"
#include "model/params/side_logs.h"
#include "model/record/data_element_pool.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "survey/services.h"

#include <memory>
#include <optional>
#include <span>

class Acquisition;
class AcquisitionBoards;
class CalibrationSaves;
class CaptureKey;
class CInitInfo;
class CMediaManager;
class DisplayWindows;
class FrameTimers;
class MediaSaver;
class StorageTapeDriveHost;
class ControllerPeripherals;
class RunningTest;
class TestAnalysisDriver;
class SerialDevices;
class TomographyRunner;
class WindowMailboxes;
class CLogDoc;
class CMainFrame;
class CSlaveDriver;
class CStartupProgressDlg;
class InstanceServer;
class LiveParams;
class NetworkCards;

// The controller: it owns the services, starts them in a fixed order and ends them in the reverse one. Each order is
// a short list of named steps, so that the error log says where a start or an end stopped.
class ControllerApp {
public:
    // Without cards, the computer's own.
    explicit ControllerApp(CMyCommandLineInfo commandLine, NetworkCards* cards = nullptr);
    ControllerApp(const ControllerApp&) = delete;
    ControllerApp& operator=(const ControllerApp&) = delete;
    ~ControllerApp();

    // False when the program is to end at once; Exit() is called either way.
    bool Start();
    // Shuts down, and restarts the controller if that was asked for. Gives the exit code: 1 after a start that could
    // not go on, 0 otherwise.
    int Exit();

    CMainFrame* Frame() const { return m_frame.get(); }
    RunState& Run() { return m_run; }

private:
    struct Step {
        const char* name;
        bool (ControllerApp::*run)();
    };
    struct EndStep {
        const char* name;
        void (ControllerApp::*run)();
    };

    bool RunSteps(std::span<const Step> steps);
    void RunEndSteps(std::span<const EndStep> steps);
    // True when the operator cancelled start-up.
    bool Cancelled();
    void Status(std::string_view text);
    void Line(std::string_view text);

    // The start, up to a visible main frame.
    bool CheckSingleInstance();
    bool CheckTapeProgram();
    bool SetUpFolders();
    bool ReadRunHistory();
    bool ReadHiddenModes();
    bool CreateConfiguration();
    bool CreateMainFrame();
    bool CreateCaptureKey();

    // The system, in the start-up dialog.
    bool OpenStartupDialog();
    bool AnalyzeSystem();
    bool CreateServices();
    bool ReadConfiguration();
    bool OpenSerialPorts();
    bool FindLines();
    bool CreateReceiverThreads();
    bool CheckBoards();
    bool UploadFirmware();
    bool SetNetworkParameters();
    bool AnalyseTestRun(TestAnalysisDriver& driver);
    bool CreateParameters();
    bool CreateStorage();
    bool CreateDataBuffers();
    bool StartAcquisition();
    bool OpenSurvey();
    bool CollectDiagnostics();
    bool ArmBoards();
    bool ReportReady();

    // The end.
    void OpenShutdownDialog();
    void StopSerialDebugger();
    void StopTomography();
    void StoreSettings();
    void EndCaptureKey();
    void DumpDiagnostics();
    void PowerDownBoards();
    void StopNetwork();
    void CloseStorage();
    void CloseSurvey();
    void CloseParameters();
    void CloseDataBuffers();
    void CloseConfiguration();
    void CloseShutdownDialog();
    void RecordRunEnd();
    void ReleaseInstance();

    void ReadSerialDebugger();
    void PauseBeforeArming();
    void LaunchSweepTool();
    void StopSweepTool();
    void ShowFrame();

    CMyCommandLineInfo m_commandLine;
    NetworkCards* m_cards;
    RunState m_run;
    bool m_earlyExit = true; // until the folders exist
    // The start ended because it was asked to (the exit option, another controller), not for a fault.
    bool m_endAsked = false;
    bool m_startFailed = false; // which the exit code tells
    bool m_configRead = false;  // so that a cancelled start stores no defaults over the settings
    bool m_keepWindowPositions = true;
    bool m_newSurvey = false;
    bool m_tapeDisabled = false;
    bool m_previousCrash = false;
    bool m_boardsFound = false;
    bool m_initializing = true;
    std::optional<int> m_sweepTool; // its process
    Clock::time_point m_startTime{};
    Clock::time_point m_stepTime{};

    std::optional<FileLock> m_lock;
    std::optional<FileLock> m_startingLock; // until the instance server answers
    std::unique_ptr<InstanceServer> m_instanceServer;
    std::unique_ptr<CInitInfo> m_config;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CaptureKey> m_captureKey;
    std::unique_ptr<CStartupProgressDlg> m_progress;
    std::unique_ptr<CSlaveDriver> m_driver;
    std::unique_ptr<LiveParams> m_params;
    SideLogs m_sideLogs;
    std::unique_ptr<DataElementPool> m_pool;
    std::unique_ptr<WindowMailboxes> m_notices;
    std::unique_ptr<CalibrationSaves> m_calibrationSaves;
    std::unique_ptr<CMediaManager> m_media;
    std::unique_ptr<MediaSaver> m_saver;
    std::unique_ptr<StorageTapeDriveHost> m_tapeDriveHost;
    std::unique_ptr<SerialDevices> m_devices;
    std::unique_ptr<ControllerPeripherals> m_peripherals;
    std::unique_ptr<RunningTest> m_runningTest;
    std::unique_ptr<Acquisition> m_acquisition;
    std::unique_ptr<AcquisitionBoards> m_boards;
    std::unique_ptr<DisplayWindows> m_displays;
    std::unique_ptr<TomographyRunner> m_tomography;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<FrameTimers> m_timers;
    std::unique_ptr<CLogDoc> m_survey;
};
