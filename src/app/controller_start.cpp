// The start of the controller up to a visible main frame: one instance, the folders, the run history, the hidden
// modes, the configuration and the frame.

#include "app/controller_app.h"

#include "app/capture_key.h"

#include "app/run_history.h"
#include "app/single_instance.h"
#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "model/config/init_info.h"
#include "network/slave_driver.h"
#include "survey/frame/main_frame.h"
#include "widgets/common/notice_dialogs.h"
#include "widgets/message_dialog.h"

namespace {

constexpr const char* kDemoSectionName = "Demo";

} // namespace

bool ControllerApp::CheckSingleInstance()
{
    if (m_commandLine.m_exit) {
        // The exit option only ends the running controller.
        AskRunningController(Request::Exit);
        m_endAsked = true;
        return false;
    }
    switch (TakeControllerLock(m_lock, m_startingLock, kPredecessorWait)) {
    case InstanceOutcome::Run: return true;
    case InstanceOutcome::AnotherRuns:
        // The controller that runs comes forward, and is the one to use.
        m_endAsked = true;
        return false;
    case InstanceOutcome::AnotherStarting:
        m_endAsked = true;
        ShowMessageBox("Another controller is starting on this computer.\nIt comes forward once it is ready.",
                       BoxIcon::Information);
        return false;
    case InstanceOutcome::PredecessorStuck:
        ShowMessageBox("Controller is still running and did not shutdown", BoxIcon::Error);
        return false;
    }
    return false;
}

bool ControllerApp::CheckTapeProgram()
{
    // The tape program holds its lock while it runs; the controller only looks.
    if (FileLock::IsHeld(kTapeProgramLock)) {
        ShowMessageBox("Tape read program is running.\nPlease close it first.", BoxIcon::Error);
        return false;
    }
    return true;
}

bool ControllerApp::SetUpFolders()
{
    m_earlyExit = false;
    if (!AssignLogDrive()) {
        ShowMessageBox("Could Not Create Parameters And Settings Directory", BoxIcon::Error);
        return false;
    }
    const bool tempFolder = CreateMyDirectory(GetTempComFolder());
    StartErrorLog();
    if (!tempFolder)
        AppendErrorLogLine("*** Could Not Create %s", GetTempComFolder());
    ReportSettingsProblems();
    return true;
}

bool ControllerApp::ReadRunHistory()
{
    const StoredRun stored = ReadStoredRun();
    m_run.useNewParams = stored.useNewParams;
    if (IsStoredVersionNewer(stored)) {
        m_run.useNewParams = true;
        AppendErrorLogLine("Using newest version of program. New parameters file will be used");
    }
    m_tapeDisabled = stored.tapeDisabled;
    m_previousCrash = stored.previousEnd == RunEnd::NotClosed;
    m_run.ignoreCrash = stored.ignoreCrash;
    WriteRunStarted(m_tapeDisabled);

    m_newSurvey = m_run.useNewParams;
    if (m_newSurvey)
        AppendErrorLogLine("New log file will be used");
    if (!stored.ignoreCrash) {
        if (stored.previousEnd == RunEnd::NotClosed && m_tapeDisabled) {
            m_newSurvey = Confirm(nullptr, "Program terminated unexpectedly previously. Do you want to start a new "
                                           "survey with new configuration parameters");
            AppendErrorLogLine(m_newSurvey
                                   ? "Program crashed without using Tape driver. User wants to use a new log file"
                                   : "Program crashed without using Tape driver. User does not want to use a "
                                     "new log file");
        } else if (stored.previousEnd == RunEnd::NotClosed) {
            CCrashDlg crash;
            m_newSurvey = crash.DoModal();
            AppendErrorLogLine(m_newSurvey ? "Program crashed using Tape driver. User wants to use a new log file"
                                           : "Program crashed using Tape driver. User does not want to use a new log "
                                             "file");
            m_tapeDisabled = crash.DisableTapeDrivers();
            WriteTapeDisabled(m_tapeDisabled);
            AppendErrorLogLine(m_tapeDisabled ? "Tape has been disabled by user"
                                              : "Tape has not been disabled by user");
        } else if (stored.previousEnd == RunEnd::WizardNotCompleted) {
            m_newSurvey = true;
            AppendErrorLogLine("User did not completed initial survey wizard. New log file will be used");
        }
    }
    if (m_newSurvey)
        m_keepWindowPositions = false;
    m_run.newSurveyLog = m_newSurvey;
    return true;
}

bool ControllerApp::ReadHiddenModes()
{
    HiddenModes& modes = TheHiddenModes();
    if (IsUnlockCode(UnlockCode::Animation, GetRegSectionInt(kDemoSectionName, "Animation", 0)))
        modes.animation = true;
    AppendErrorLogLine(modes.animation ? "Animation mode has been enabled" : "Animation mode is disable");
    modes.salesDemo = IsUnlockCode(UnlockCode::SalesDemo, GetRegSectionInt(kDemoSectionName, "Mode", 0));
    AppendErrorLogLine(modes.salesDemo ? "Sales demo mode has been enabled" : "Sales demo is disable");
    return true;
}

bool ControllerApp::CreateConfiguration()
{
    m_config = std::make_unique<CInitInfo>();
    m_config->m_bConsoleUnit = m_run.consoleUnit;
    m_config->m_bTapeDisabled = m_tapeDisabled;
    AppendErrorLogLine("CInitInfo has been created");
    if ((m_newSurvey && m_previousCrash) || m_run.useNewParams) {
        // The survey folder, the drive, port and command tables are the installation's and stay.
        AppendErrorLogLine("Cleaning Registry");
        AppendErrorLogLine(CInitInfo::DeleteProductKey() ? "Registry Cleaned" : "*** Registry Not Cleaned");
        WriteRunStarted(m_tapeDisabled);
        m_keepWindowPositions = false;
    }
    const bool debug = IsUnlockCode(UnlockCode::Debug, GetRegSectionInt(kDemoSectionName, "Debug", 0));
    if (debug)
        TheHiddenModes().debugLevel = kUnlockedDebugLevel;
    m_run.debugMode = debug;
    AppendErrorLogLine(debug ? "Debug mode has been enabled" : "Debug mode is not enable");
    AppendErrorLogLine("Reading debug and packets capture filters information");
    ReadDebugFeaturesFromRegistry();
    AppendErrorLogLine("Debug and packets capture filters information have been read");
    return true;
}

bool ControllerApp::CreateMainFrame()
{
    AppendErrorLogLine("Creating main program frame");
    m_frame = std::make_unique<CMainFrame>(*m_config, m_run);
    AppendErrorLogLine("Main program frame has been created");
    m_instanceServer = std::make_unique<InstanceServer>(InstanceServer::Handlers{
        .show =
            [this] {
                // A maximised frame stays maximised; only a minimised one is brought back.
                m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
                m_frame->show();
                m_frame->raise();
                m_frame->activateWindow();
            },
        .exit = [this] { m_frame->close(); },
    });
    // From here a later start is answered.
    m_startingLock.reset();
    AppendErrorLogLine("Processing commands line arguments");
    AppendErrorLogLine("Commands line arguments processed");
    ShowFrame();
    return true;
}

bool ControllerApp::CreateCaptureKey()
{
    m_captureKey = std::make_unique<CaptureKey>(m_frame.get());
    return true;
}

void ControllerApp::ShowFrame()
{
    if (m_newSurvey || m_run.consoleUnit) {
        AppendErrorLogLine("Main window has been maximized for PQ, KW or for new survey");
        m_frame->showMaximized();
    } else {
        m_frame->show();
    }
}
