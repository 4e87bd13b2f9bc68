// The life of the controller as two lists of steps, the start and the end, and the running of them; the steps live
// in controller_start.cpp, controller_system.cpp and controller_end.cpp.

#include "app/controller_app.h"

#include "app/capture_key.h"

#include "app/frame_timers.h"
#include "app/shot_services.h"
#include "app/single_instance.h"
#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "devices/serial_devices.h"
#include "dialogs/storage/drive_config_dlg.h"
#include "display/display_windows.h"
#include "geometry/refraction/tomography_runner.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/acquisition.h"
#include "network/slave_driver.h"
#include "platform/home.h"
#include "platform/process.h"
#include "storage/media/media_manager.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/common/startup_progress_dlg.h"

#include <QPrinterInfo>

namespace {

// A console seismograph is known by its thermal printer.
bool IsConsoleUnit()
{
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        if (name.contains("FTP-441") || name.contains("FTP642"))
            return true;
    return false;
}

} // namespace

ControllerApp::ControllerApp(CMyCommandLineInfo commandLine, NetworkCards* cards)
    : m_commandLine(std::move(commandLine)), m_cards(cards), m_runningTest(std::make_unique<RunningTest>())
{}

ControllerApp::~ControllerApp() = default;

bool ControllerApp::RunSteps(std::span<const Step> steps)
{
    for (const Step& step : steps)
        if (!(this->*step.run)()) {
            // Before the folders exist there is no error log to write to.
            if (!m_earlyExit)
                AppendErrorLogLine("Start-up ended at: %s", step.name);
            return false;
        }
    return true;
}

void ControllerApp::RunEndSteps(std::span<const EndStep> steps)
{
    for (const EndStep& step : steps)
        (this->*step.run)();
}

bool ControllerApp::Cancelled()
{
    return m_progress && m_progress->WaitWhilePaused();
}

void ControllerApp::Status(std::string_view text)
{
    if (m_progress)
        m_progress->SetStatusText(text);
}

void ControllerApp::Line(std::string_view text)
{
    if (m_progress)
        m_progress->AddLogLine(text);
}

bool ControllerApp::Start()
{
    // What other threads ask of the frame, the survey and the dialogs is handled between the GUI's own events.
    ServeMessagesInEventLoop();
    m_run.consoleUnit = IsConsoleUnit();
    static constexpr Step steps[] = {
        {"single instance", &ControllerApp::CheckSingleInstance},
        {"tape program", &ControllerApp::CheckTapeProgram},
        {"folders", &ControllerApp::SetUpFolders},
        {"run history", &ControllerApp::ReadRunHistory},
        {"hidden modes", &ControllerApp::ReadHiddenModes},
        {"configuration", &ControllerApp::CreateConfiguration},
        {"main frame", &ControllerApp::CreateMainFrame},
        {"capture key", &ControllerApp::CreateCaptureKey},

        {"start-up dialog", &ControllerApp::OpenStartupDialog},
        {"system analysis", &ControllerApp::AnalyzeSystem},
        {"services", &ControllerApp::CreateServices},
        {"configuration file", &ControllerApp::ReadConfiguration},
        {"line discovery", &ControllerApp::FindLines},
        {"receiver threads", &ControllerApp::CreateReceiverThreads},
        {"board check", &ControllerApp::CheckBoards},
        {"firmware", &ControllerApp::UploadFirmware},
        {"network parameters", &ControllerApp::SetNetworkParameters},
        {"parameters", &ControllerApp::CreateParameters},
        {"storage", &ControllerApp::CreateStorage},
        {"data buffers", &ControllerApp::CreateDataBuffers},
        {"acquisition", &ControllerApp::StartAcquisition},
        {"survey", &ControllerApp::OpenSurvey},
        {"diagnostics", &ControllerApp::CollectDiagnostics},
        {"arming", &ControllerApp::ArmBoards},
        {"ready", &ControllerApp::ReportReady},
    };
    const bool started = RunSteps(steps);
    // The operator may stop the start at any step: that is no failure.
    m_startFailed = !started && !m_endAsked && !(m_progress && m_progress->IsCancelled());
    if (m_progress) {
        m_progress->DestroyWindow();
        m_progress.reset();
    }
    if (started && m_newSurvey && m_frame)
        PostFrameCommand(CommandId::LayOutFirstStart);
    return started;
}

int ControllerApp::Exit()
{
    static constexpr EndStep steps[] = {
        {"shutdown dialog", &ControllerApp::OpenShutdownDialog},
        {"capture key", &ControllerApp::EndCaptureKey},
        {"serial debugger", &ControllerApp::StopSerialDebugger},
        {"tomography", &ControllerApp::StopTomography},
        {"settings", &ControllerApp::StoreSettings},
        {"diagnostics", &ControllerApp::DumpDiagnostics},
        {"power down", &ControllerApp::PowerDownBoards},
        {"network", &ControllerApp::StopNetwork},
        {"storage", &ControllerApp::CloseStorage},
        {"survey", &ControllerApp::CloseSurvey},
        {"parameters", &ControllerApp::CloseParameters},
        {"data buffers", &ControllerApp::CloseDataBuffers},
        {"configuration", &ControllerApp::CloseConfiguration},
        {"shutdown dialog", &ControllerApp::CloseShutdownDialog},
        {"run end", &ControllerApp::RecordRunEnd},
        {"instance", &ControllerApp::ReleaseInstance},
    };
    if (m_progress) {
        m_progress->DestroyWindow();
        m_progress.reset();
    }
    RunEndSteps(steps);
    if (m_run.restartAtExit && !m_earlyExit) {
        if (!StartProgram(ProgramFile(), {}, ProgramFolder()))
            ShowMessageBox("COULD NOT RESTART CONTROLLER", BoxIcon::Error);
    }
    if (m_run.shutDownAtExit && !m_earlyExit && !RunHostCommand(HostCommand::PowerOff))
        AppendErrorLogLine("%s", "Could not power off the computer");
    return m_startFailed ? 1 : 0;
}
