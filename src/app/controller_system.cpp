// The start of the system, step by step in the start-up dialog: the services, the lines and their boards, the
// parameters, storage, data buffers, acquisition, the survey, diagnostics and the arming of the boards.

#include "app/controller_app.h"

#include "app/app_commands.h"
#include "app/frame_timers.h"
#include "app/shot_services.h"
#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "core/system/program_version.h"
#include "devices/serial_devices.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "diagnostics/system_report/system_report.h"
#include "dialogs/devices/keypad_hook.h"
#include "dialogs/devices/serial_setup.h"
#include "dialogs/storage/drive_config_dlg.h"
#include "dialogs/survey/survey_dialogs.h"
#include "display/display_windows.h"
#include "geometry/refraction/tomography_runner.h"
#include "geometry/refraction/tomography_status.h"
#include "geometry/spread/geometry_tool_bar.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/acquisition.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "platform/home.h"
#include "platform/process.h"
#include "storage/media/media_manager.h"
#include "storage/media/tape_drive_set.h"
#include "survey/commands/instrument_commands.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/common/startup_progress_dlg.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <csignal>
#include <fmt/printf.h>
#include <fstream>

namespace {

constexpr int kProgressSteps = 54;
constexpr auto kArmingPause = 3s;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::Now() - start).count();
}

// What the start-up looks for depends on the instrument: a console's own boards, or the lines of a PC's.
std::string DiscoveryHeading(InstrumentFamily family)
{
    switch (family) {
    case InstrumentFamily::TovriskKW: return "DETECTING NETWORK CARDS AND TOVRISK KW ACQUISITION BOARDS";
    case InstrumentFamily::PalivantPQ:
        return "DETECTING NETWORK CARDS, PALIVANT PQ ACQUISITION BOARDS AND BRENLOS LINES";
    case InstrumentFamily::TR7100: return "DETECTING NETWORK CARDS AND TR7100 ACQUISITION BOARDS";
    case InstrumentFamily::Brenlo: break;
    }
    return "DETECTING NETWORK CARDS AND BRENLOS LINES";
}

std::string Rule(std::size_t length)
{
    return std::string(length, '-');
}

// The tape drives that the configuration may choose from; none while the operator has switched tape off.
class ScsiTapeDriveHost : public TapeDriveHost {
public:
    ScsiTapeDriveHost(bool tapeDisabled, QWidget* parent) : m_tapeDisabled(tapeDisabled), m_parent(parent) {}

    std::vector<TapeDriveSlot> FindTapeDrives() override
    {
        return m_tapeDisabled ? std::vector<TapeDriveSlot>() : FindScsiTapeDrives();
    }
    // The drives found differ from those stored: the operator takes them, or the start would ask again and again.
    bool EditTapeDrives(TapeSettings& settings) override { return CDriveConfigDlg(settings, m_parent).DoModal(); }
    // The tape drives are opened after the configuration is read, and take their sizes from it.
    void SetTapeCapacities(const std::array<int, kMaxTapeDrives>&) override {}

private:
    bool m_tapeDisabled;
    QWidget* m_parent;
};

} // namespace

bool ControllerApp::OpenStartupDialog()
{
    AppendErrorLogLine("Displaying System Startup dialog box");
    m_progress = std::make_unique<CStartupProgressDlg>();
    if (!m_progress->CreateModeless(m_frame.get())) {
        AppendErrorLogLine("Could not create Startup dialog box");
        ShowMessage(m_frame.get(), "Not Enough Memory", BoxIcon::Error);
        return false;
    }
    m_progress->SetProgressRange(0, kProgressSteps);
    m_progress->SetProgressStep(1);
    AppendErrorLogBlankLines(2);
    Line(Rule(45));
    Status("|            INITIALIZING SYSTEM             |");
    Line(Rule(45));
    m_startTime = Clock::Now();
    Status(kApplicationName);
    Status(fmt::sprintf("QV Version %s RTM Release", std::string(kVersionText)));
    return true;
}

bool ControllerApp::AnalyzeSystem()
{
    Status("Analyzing System");
    {
        const ErrorLogDump dump;
        PrintStartupReport(dump, "\n");
    }
    Line("System Analyzed Successfully");
    if (m_run.consoleUnit) {
        // A console's keypad lacks keys that the program needs; the hook makes them up.
        const char* model =
            m_config->GetInstrumentFamily() == InstrumentFamily::TovriskKW ? "Tovrisk KW" : "Palivant PQ";
        Status(fmt::sprintf("Installing %s Keypad Hook", model));
        m_progress->StepIt();
        Line(fmt::sprintf(
            InstallKeypadHook() ? "%s keypad Hook Installed Successfully" : "%s keypad Hook Failed To Install", model));
    }
    return !Cancelled();
}

bool ControllerApp::CreateServices()
{
    // In the order of their dependence; the end releases them the other way round.
    m_params = std::make_unique<LiveParams>();
    m_pool = std::make_unique<DataElementPool>();
    m_notices = std::make_unique<WindowMailboxes>();
    m_driver =
        m_cards ? std::make_unique<CSlaveDriver>(*m_config, *m_cards) : std::make_unique<CSlaveDriver>(*m_config);
    m_devices = std::make_unique<SerialDevices>(*m_config, *m_params, m_sideLogs);
    ReadSerialDebugger();
    m_peripherals = std::make_unique<ControllerPeripherals>(*m_devices, nullptr);
    m_peripherals->SetRunningTest(m_runningTest.get());
    m_displays = std::make_unique<DisplayWindows>(*m_config, *m_params, *m_pool, *m_notices);
    m_displays->SetParameterSaver([this] {
        if (m_survey)
            m_survey->SaveParameterFiles();
    });
    // The frame checks tomvar's status on the GUI thread, where the operator can be shown what went wrong.
    m_tomography = std::make_unique<TomographyRunner>(
        [](const std::filesystem::path& status) {
            return SendToFrame(FrameMsg::RunDialog{[status] {
                       return CheckTomvarReturnStatus(status, nullptr) ? 1 : 0;
                   }}).value_or(0) != 0;
        },
        [](const std::string& message) { PostMessageBox(message); });
    m_services = std::make_unique<Services>(Services{
        .config = *m_config,
        .params = *m_params,
        .sideLogs = m_sideLogs,
        .pool = *m_pool,
        .driver = *m_driver,
        .run = m_run,
        .notices = m_notices.get(),
        .displays = m_displays.get(),
        .tomography = m_tomography.get(),
    });
    m_frame->SetServices(m_services.get());
    AddNetworkCommands(m_frame->Commands());
    AddDisplayDialogCommands(m_frame->Commands(), *m_displays);
    AddSystemCommands(m_frame->Commands(), [this] { return m_acquisition ? &m_acquisition->Commands() : nullptr; });
    AddInstrumentTestCommands(
        m_frame->Commands(),
        {
            .boards = [this] { return m_acquisition ? &m_acquisition->Commands() : nullptr; },
            .analyse = [this](TestAnalysisDriver& driver) { return AnalyseTestRun(driver); },
            .running = [this](CTestDriver* driver) { m_runningTest->Set(driver); },
            .configureTestBoxPort = [this](QWidget* parent) { ConfigureTestBoxSerial(*m_devices, parent); },
            .serialPorts = &m_devices->Ports(),
            .bounceRunning = [this](bool running) { m_peripherals->SetBounceTestRunning(running); },
        });
    AddDeviceCommands(m_frame->Commands(), *m_devices, [this]() -> TestBoardSender {
        if (!m_acquisition)
            return {};
        return [this](ByteSpan block, int line, int board) {
            return m_acquisition->Commands().SetTestBoardParam(block, line, board);
        };
    });

    Status("Parsing optional configuration file");
    m_progress->StepIt();
    if (m_devices->LoadExternalParameters()) {
        Line("Optional configuration file parsed Successfully");
    } else {
        Line("Optional configuration file not parsed (Only Needed For Custom SEG2 String)");
        if (Cancelled())
            return false;
    }

    Status("Creating Scsi Interface");
    m_progress->StepIt();
    if (m_tapeDisabled)
        Line("Tape Support Has Been Disabled By User");
    else
        Line(ListScsiDevices().empty() ? "No Scsi Adapter Found" : "Scsi Interface Created Successfully");
    return !Cancelled();
}

bool ControllerApp::ReadConfiguration()
{
    Status("Reading Configuration File");
    m_progress->StepIt();
    ScsiTapeDriveHost tapes(m_tapeDisabled, m_progress.get());
    for (;;) {
        const CInitInfo::ReadResult read = m_config->ReadIniFile(tapes);
        if (read == CInitInfo::ReadResult::Failed) {
            ShowMessage(m_frame.get(), "Unable to read initialization file", BoxIcon::Error);
            return false;
        }
        m_configRead = true;
        if (Cancelled())
            return false;
        if (read == CInitInfo::ReadResult::Done)
            break;
    }
    Line("Configuration File Read Successfully");
    m_frame->ShowTapeStatusBar(m_config->m_Tape.m_bShowTapeStatus);
    return OpenSerialPorts();
}

bool ControllerApp::OpenSerialPorts()
{
    if (!m_config->m_SerialIn.m_bEnable && !m_config->m_SerialOut.m_bEnable)
        return true;
    Status("Opening Serial Ports");
    m_progress->StepIt();
    if (!::OpenSerialPorts(*m_devices, m_progress.get())) {
        // The operator changed the configuration, which takes a new start.
        PostToFrame(FrameMsg::Close{});
        return false;
    }
    Line("Serial Ports Opened Successfully");
    return !Cancelled();
}

bool ControllerApp::FindLines()
{
    const CSlaveDriver::ProgressScope scope(*m_driver, *m_progress);
    m_progress->AddPlainLogLine("");
    const InstrumentFamily family = m_config->GetInstrumentFamily();
    const bool tr7100 = family == InstrumentFamily::TR7100;
    const std::string heading = DiscoveryHeading(family);
    Status(heading);
    Line(Rule(heading.size()));
    m_progress->StepIt();
    int lines = 0;
    for (;;) {
        const std::optional<int> found = m_driver->FindLinesOnAllNetworkCards();
        if (!found)
            return false;
        lines = *found;
        if (lines > 0)
            break;
        const CNoBrenloFound::Outcome outcome = CNoBrenloFound(m_progress.get()).Ask();
        if (outcome == CNoBrenloFound::Outcome::Exit)
            return false;
        if (outcome == CNoBrenloFound::Outcome::RunWithoutSeismographs)
            break;
    }
    m_progress->AddPlainLogLine("");
    Line(fmt::sprintf(tr7100 ? "Total Lines Of TR7100 Found: %d " : "Total Lines Of Brenlos Found: %d ", lines));
    if (lines == 0) {
        m_run.noBoards = true;
        m_config->m_bNoBoards = true;
        ShowMessage(m_progress.get(), "No Acquisition Boards Detected.\n\nProgram functions are limited",
                    BoxIcon::Error);
    } else if (lines != m_config->m_nNumQuarvelLines) {
        m_config->m_nNumQuarvelLines = lines;
        m_config->m_bGeometryChanged = true;
    }
    return !Cancelled();
}

bool ControllerApp::CreateReceiverThreads()
{
    Status("Create Network Connection");
    m_progress->StepIt();
    Line("Network Connection Created Successfully");
    if (Cancelled())
        return false;
    Status("Creating Receiver Thread");
    m_progress->StepIt();
    if (!m_driver->CreateStatusAndResponseThreads())
        return false;
    Line("Receiver Thread Created Successfully");
    return !Cancelled();
}

bool ControllerApp::CheckBoards()
{
    const CSlaveDriver::ProgressScope scope(*m_driver, *m_progress);
    m_stepTime = Clock::Now();
    m_progress->AddPlainLogLine("");
    Status("CHECKING ACQUISITION & REPEATER BOARDS STATUS");
    Line(Rule(45));
    m_progress->StepIt();
    const std::optional<BoardCheck> check = m_driver->CheckAllBoards();
    if (!check)
        return false;
    constexpr const char* kEstablished =
        "Communication Established Successfully With %d Acquisition Or Repeater Boards";
    if (check->boards == 0) {
        if (!m_run.noBoards) {
            m_run.noBoards = true;
            m_config->m_bNoBoards = true;
            if (ShowMessage(m_progress.get(),
                            "No Acquisition Boards Detected.\n\nProgram Functions Will Be Limited\nDo You Want To "
                            "Continue",
                            {BoxButtons::YesNo, BoxIcon::Question}) != BoxAnswer::Yes)
                return false;
        }
        Line(fmt::sprintf(kEstablished, 0));
        if (Cancelled())
            return false;
    } else {
        if (check->layoutChanged)
            m_config->m_bGeometryChanged = true;
        Line(fmt::sprintf(kEstablished, check->boards));
        if (Cancelled())
            return false;
        if (!m_config->ApplyChannelMapping())
            m_config->NumberChannels();
    }
    m_boardsFound = !m_run.noBoards;
    m_driver->ShowSystemSummary();
    m_progress->AddPlainLogLine("");
    Line(fmt::sprintf("Boards Status Checked In %.1f Sec", SecondsSince(m_stepTime)));
    return true;
}

bool ControllerApp::UploadFirmware()
{
    const CSlaveDriver::ProgressScope scope(*m_driver, *m_progress);
    m_stepTime = Clock::Now();
    m_progress->AddPlainLogLine("");
    Status("UPLOADING ACQUISITION FIRMWARE TO EACH BOARD");
    Line(Rule(44));
    m_progress->StepIt();
    if (!m_run.noBoards) {
        if (!m_driver->LoadSeismicCode())
            return false;
        if (Cancelled())
            return false;
    }
    Line(fmt::sprintf("Acquisition Firmware Uploaded Successfully In %.1f Sec", SecondsSince(m_stepTime)));
    return !Cancelled();
}

// On the auto-test thread, with the run's settings still in force: the records it stored and its analysis script
// become the reports.
bool ControllerApp::AnalyseTestRun(TestAnalysisDriver& driver)
{
    CTestAnalysis analysis(
        TestAnalysisServices{
            .pool = *m_pool,
            .params = m_params->Snapshot(),
            .system = *m_config,
            .media = m_media.get(),
            .tapes = m_services->tapes,
            .windows = m_notices.get(),
            .startDspSelfTest = {},
            .beep =
                [](int count) {
                    PostFrameDialog([count] {
                        for (int beep = 0; beep < count; ++beep)
                            QApplication::beep();
                        return 0;
                    });
                },
            .paramsFolder = GetParamsFolder(),
            .programFolder = GetProgramFolder(),
            .tempComFolder = GetTempComFolder(),
        },
        driver);
    return analysis.RunAnalysis();
}

bool ControllerApp::SetNetworkParameters()
{
    m_progress->AddPlainLogLine("");
    Status("INITIALIZATING QUARVEL CONTROLLER & QUARVEL SEISMIC FIRMWARE");
    Line(Rule(75));
    m_progress->StepIt();
    const bool defaults = m_config->m_Tuning.IsEqual(NetworkTuningParams(m_config->m_bWireless));
    Status(defaults ? "Adjusting Quarvel Network Parameters To Default Values"
                    : "Adjusting Quarvel Network Parameters To User Settings");
    m_progress->StepIt();
    Line(m_run.noBoards || m_driver->SetNetworkParameterCmd() ? "Network Speed Adjusted Successfully"
                                                              : "Network Speed Could Not Be Adjusted ");
    return true;
}

bool ControllerApp::CreateParameters()
{
    Status("Creating Acquisition Parameters Interface");
    m_progress->StepIt();
    m_params->Live().Initialize(m_config->m_nBaseLen, m_config->GetTotalChannels(), *m_config);
    m_params->Publish();
    Line("Acquisition Parameters Interface Created Successfully");
    return !Cancelled();
}

bool ControllerApp::CreateStorage()
{
    Status("Creating Data Storage Interface");
    m_progress->StepIt();
    std::unique_ptr<TapeDriveSet> tapes;
    if (!m_tapeDisabled)
        tapes = TapeDriveSet::Open(*m_params, *m_config);
    if (tapes) {
        tapes->SetFileWrittenHook([this] { m_devices->Alarm().CountFileWrittenToTape(); });
        tapes->SetTestRecordHook([this] { m_runningTest->RecordArrived(); });
    }
    m_services->tapes = tapes.get();
    // The drive configuration dialog reaches the running drives, or none while tape support is off.
    if (!m_tapeDisabled) {
        m_tapeDriveHost = std::make_unique<StorageTapeDriveHost>(tapes.get(), m_frame.get());
        m_services->tapeDriveHost = m_tapeDriveHost.get();
    }
    // A running instrument test waits for each of its records to be written.
    m_calibrationSaves = std::make_unique<CalibrationSaves>();
    m_media =
        std::make_unique<CMediaManager>(*m_pool, *m_params, *m_config, std::move(tapes),
                                        MediaHooks{.countFileSaved = [this] { m_devices->Alarm().CountFileSaved(); },
                                                   .countCalibrationSave = [this] { m_calibrationSaves->Count(); },
                                                   .diskRecordWritten = [this] { m_runningTest->RecordArrived(); }});
    m_saver = std::make_unique<MediaSaver>(*m_media);
    m_services->saver = m_saver.get();
    m_peripherals->SetMedia(m_media.get());
    if (!m_media->Init()) {
        ShowMessage(m_progress.get(), "No Memory\n\nPlease Re-Start Windows", BoxIcon::Error);
        return false;
    }
    Line("Data Storage Interface Created Successfully");
    return !Cancelled();
}

bool ControllerApp::CreateDataBuffers()
{
    Status("Creating Seismic Data Buffers");
    m_progress->StepIt();
    const int samples = m_config->m_nBaseLen;
    const int channels = std::max(m_config->GetTotalChannels(), 1);
    if (!m_pool->CreateElements(m_config->m_nDataElements, samples, channels)) {
        ShowMessage(m_progress.get(), "Unable to create seisdata arrays", BoxIcon::Error);
        return false;
    }
    if (!m_pool->CreatePilotRecords(samples)) {
        ShowMessage(m_progress.get(), "Unable to create wacker pilot array", BoxIcon::Error);
        return false;
    }
    Line("Seismic Data Buffers Created Successfully");
    return !Cancelled();
}

bool ControllerApp::StartAcquisition()
{
    // Without boards there is nothing to receive, and the commands that need them stay disabled.
    if (m_run.noBoards)
        return true;
    Status("Starting Data File Handler Thread");
    m_progress->StepIt();
    m_acquisition = std::make_unique<Acquisition>(AcquisitionLinks{
        .driver = *m_driver,
        .config = *m_config,
        .params = *m_params,
        .pool = *m_pool,
        .windows = *m_notices,
        .saver = *m_saver,
        .peripherals = *m_peripherals,
    });
    // The boards begin a new stack on a receive thread; the survey lets go of its record on the GUI thread.
    m_acquisition->SetOnNewStack([this](int element) {
        PostFrameDialog([this, element] {
            if (m_survey)
                ClearCurrentDataElementIfStill(*m_survey, element);
            return 0;
        });
    });
    if (!m_acquisition->Start())
        return false;
    if (m_calibrationSaves)
        m_calibrationSaves->Attach(m_acquisition.get());
    m_displays->SetNoiseSource(&m_acquisition->NoiseMonitor());
    Line("Data File Handler Started Successfully");
    Line("Noise Data Receiver Thread Created Successfully");
    Line("Acquisition Data Receiver Thread Created Successfully");
    m_boards = std::make_unique<AcquisitionBoards>(*m_acquisition);
    m_services->boards = m_boards.get();
    // What the status polling judges the boards against.
    m_driver->SetStatusSurroundings({
        .params = [this] { return m_params->Snapshot(); },
        .armed = [this] { return m_acquisition->Commands().LastArmState(); },
        .instrumentTest = [this] { return m_runningTest->IsRunning(); },
        .busy = [this] { return m_boards->IsAcquiring(); },
        .watchdog = [this] { return &m_devices->Alarm(); },
        .cycleTimes = {},
    });
    m_frame->RefreshStatus();
    return !Cancelled();
}

bool ControllerApp::OpenSurvey()
{
    m_stepTime = Clock::Now();
    m_survey = std::make_unique<CLogDoc>(*m_services, *m_frame);
    bool opened = false;
    const std::optional<std::string> recent = GetRecentSurveyPath();
    if (!m_newSurvey && recent && FileExists(*recent)) {
        Status("Opening Last Survey Configuration");
        m_progress->StepIt();
        opened = m_survey->OnOpenDocument(*recent, *m_progress);
        if (!opened)
            return false;
    } else {
        // A new survey lays its spread out on the boards found now, so a change of layout is seen, here and in the
        // stored layout that the next start reads.
        m_config->m_bGeometryChanged = false;
        m_config->WriteQuarvelLayoutToIniFile();
        Status("Creating New Survey");
        m_progress->StepIt();
        m_newSurvey = true;
        if (!m_survey->OnNewDocument(*m_progress))
            return false;
    }
    m_frame->UpdateTitle();
    // The survey has set the data directory, and its log is open to hear what a save cut off at the last run left.
    // The number that a reopened survey kept may be one that the cut off run had already given to a record.
    m_media->SetRightInterruptedSaves(m_previousCrash && opened);
    m_survey->KeepNextFileNumber();
    if (!m_config->m_Windows.m_bShowLogWnd)
        m_frame->ShowLogWindow(false);
    Line(fmt::sprintf("Survey Configuration Created Successfully In %.1f Sec", SecondsSince(m_stepTime)));
    if (Cancelled())
        return false;
    if (m_run.dataWindowsCreated) {
        // The noise monitor watches the acquiring state for as long as the survey's data windows are there.
        if (m_acquisition && !m_acquisition->StartNoiseWorker())
            Line("Could Not Start The Noise Monitor");
        LaunchSweepTool();
    }
    m_devices->OnSurveyLoaded();
    // A watchdog that cannot start tells the operator itself, and start-up goes on without it.
    static_cast<void>(m_devices->Alarm().Start(CQuillaneAlarm::kCheckPeriod));
    Line("System Initialization Completed");
    m_progress->AddPlainLogLine("");
    return true;
}

bool ControllerApp::CollectDiagnostics()
{
    Status("COLLECTING DIAGNOSTIC AND QUARVELS STATUS INFORMATION");
    Line(Rule(56));
    m_progress->StepIt();
    m_stepTime = Clock::Now();
    {
        const ErrorLogDump dump;
        m_driver->TaskTables().Print(dump, "\n");
        PrintMemoryStatus(dump, "\n");
        dump("\n");
        m_params->Live().DumpSurveyParameters(*m_config, dump, "\n");
        m_config->DumpRegistryConfiguration(dump, "\n");
        if (m_boardsFound)
            m_driver->PrintAllBoardsStatus(dump, "\n");
        m_params->Live().DumpParameterValues(dump, "\n");
    }
    Line(m_boardsFound ? "Received Quarvels Status Information Successfully"
                       : "Could Not Get Quarvels Status Information");
    if (Cancelled())
        return false;
    Line(fmt::sprintf("Finished Collecting Diagnostic and Quarvels Status Information In %.1f Sec",
                      SecondsSince(m_stepTime)));
    return true;
}

bool ControllerApp::ArmBoards()
{
    if (BoardCommands* boards = m_services->boards) {
        m_params->Publish();
        boards->SetCalibrationMode();
        if (Cancelled())
            return false;
    }
    PauseBeforeArming();
    m_devices->Debugger().StartSerialTestTimer([this] {
        // A trigger that the boards refuse is in the network log; the next tick of the test tries again.
        if (m_acquisition)
            static_cast<void>(m_acquisition->ManualTrigger());
    });
    Status("Arming Boards");
    m_progress->StepIt();
    if (m_params->Live().m_bAutoArm)
        m_survey->ToggleArm(CLogDoc::kArmTimeout, m_progress.get());
    if (Cancelled())
        return false;
    if (m_boardsFound && !m_driver->CreateStatusPollingThread())
        Line("Could Not Start Board Status Polling");
    return true;
}

void ControllerApp::ReadSerialDebugger()
{
    AppendErrorLogLine("Reading Serial and Trigger debuggers information");
    SerialAndTriggerDebugger& debugger = m_devices->Debugger();
    debugger.ReadSerialAndTriggerDebuggerFromRegistry();
    if (debugger.GetSettings().unlocked)
        AppendErrorLogLine("Serial and Trigger debuggers Code is set");
    m_run.logSerialStringsIn = debugger.GetSettings().logStringsIn;
    AppendErrorLogLine("Reading Serial and Trigger debuggers information");
}

void ControllerApp::LaunchSweepTool()
{
    // The sweep tool comes with some systems only; it takes the folder where the controller leaves its files.
    for (const char* name : {"Wendrol", "Wendrol.exe"}) {
        const std::filesystem::path tool = ProgramFolder() / name;
        if (std::filesystem::exists(tool)) {
            m_sweepTool = StartProgram(tool, {ResolvePath(GetTempComFolder()).string()}, ProgramFolder());
            return;
        }
    }
}

void ControllerApp::StopSweepTool()
{
    // A tool that ended by itself may have left its number to another program, which must be left alone.
    if (m_sweepTool) {
        std::ifstream commandLine("/proc/" + std::to_string(*m_sweepTool) + "/cmdline");
        std::string program;
        std::getline(commandLine, program, '\0');
        if (program.find("Wendrol") != std::string::npos)
            ::kill(*m_sweepTool, SIGTERM);
    }
    m_sweepTool.reset();
}

void ControllerApp::PauseBeforeArming()
{
    // The boards settle after their set-up; the dialog stays alive meanwhile.
    const Clock::time_point end = Clock::Now() + kArmingPause;
    while (Clock::Now() < end) {
        m_progress->PumpMessages();
        Clock::Sleep(20ms);
    }
}

bool ControllerApp::ReportReady()
{
    m_progress->AddPlainLogLine("");
    AppendErrorLogBlankLines(5);
    Line(Rule(31));
    Status("SEISMIC SYSTEM RUNNING AND READY");
    Line(Rule(31));
    const double seconds = SecondsSince(m_startTime);
    Line(fmt::sprintf("System Started In %.1f Sec", seconds));
    AppendErrorLogBlankLines(5);
    m_progress->SetProgressPos(kProgressSteps);
    if (Cancelled())
        return false;
    m_initializing = false;
    m_timers = std::make_unique<FrameTimers>(*m_frame, *m_config, *m_media, *m_driver);
    m_timers->StartDriveSwitchTimer();
    m_timers->StartBatteryReportTimer();
    m_driver->LogSystemSummary();
    FormatLogMessage("Seismic System Running And Ready In %.1f Sec\n", seconds);
    m_frame->GeometryBar().Display().SetSystemReady(true);
    m_frame->ShowGeometryToolBar(m_config->m_Windows.m_bShowGeometryToolBar);
    m_frame->RedrawGeometry();
    return !Cancelled();
}
