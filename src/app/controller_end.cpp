// The end of the controller, step by step: the shutdown dialog, settings and diagnostics stored, the boards powered
// down, and the services released in the reverse order of their creation.

#include "app/controller_app.h"

#include "app/capture_key.h"

#include "app/frame_timers.h"
#include "app/run_history.h"
#include "app/shot_services.h"
#include "app/single_instance.h"
#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "devices/serial_devices.h"
#include "diagnostics/system_report/system_report.h"
#include "dialogs/devices/keypad_hook.h"
#include "dialogs/network/network_commands.h"
#include "dialogs/storage/drive_config_dlg.h"
#include "display/display_windows.h"
#include "geometry/refraction/tomography_runner.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/acquisition.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "storage/media/media_manager.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/common/startup_progress_dlg.h"

void ControllerApp::OpenShutdownDialog()
{
    if (m_earlyExit)
        return;
    m_progress = std::make_unique<CStartupProgressDlg>(CStartupProgressDlg::kShuttingDown);
    m_progress->HideCancel();
    m_progress->CreateModeless(nullptr);
    m_progress->SetProgressRange(0, m_config ? m_config->GetTotalQuarvels() + 20 : 50);
    m_progress->SetProgressStep(1);
    m_progress->AddPlainLogLine("");
    AppendErrorLogBlankLines(5);
    Status("SHUTTING DOWN SYSTEM");
    Line("--------------------");
    AppendErrorLogBlankLines(5);
    Status("Closing Tx Status Thread");
    Line("Tx Status Thread Closed Successfully");
}

void ControllerApp::StopSerialDebugger()
{
    // Its triggers go to the boards, which are powered down next.
    if (m_devices)
        m_devices->Debugger().StopSerialTestTimer();
}

void ControllerApp::StopTomography()
{
    // The runner stops waiting, ends the tomvar it started and is joined; a pelmor that shows results stays.
    if (m_tomography)
        m_tomography->Stop();
}

void ControllerApp::StoreSettings()
{
    // A start that never read the configuration has only defaults, which must not replace what is stored.
    if (!m_config || !m_configRead)
        return;
    m_config->StoreDriveInfo();
    m_config->StoreWindowInfo();
}

void ControllerApp::EndCaptureKey()
{
    m_captureKey.reset();
}

void ControllerApp::DumpDiagnostics()
{
    if (m_earlyExit || !m_driver)
        return;
    Status("Collecting Diagnostic Information");
    {
        const ErrorLogDump dump;
        m_driver->TaskTables().Print(dump, "\n");
        PrintMemoryStatus(dump, "\n");
        if (m_params && m_config) {
            m_params->Live().DumpSurveyParameters(*m_config, dump, "\n");
            m_config->DumpRegistryConfiguration(dump, "\n");
        }
        if (m_boardsFound)
            m_driver->PrintAllBoardsStatus(dump, "\n");
        if (m_params)
            m_params->Live().DumpParameterValues(dump, "\n");
    }
    Line("Collected Diagnostic Information Successfully");
}

void ControllerApp::PowerDownBoards()
{
    if (m_devices)
        m_devices->Alarm().Stop();
    if (!m_driver)
        return;
    if (m_boardsFound) {
        Status("Powering Down Acquisition Boards");
        Line(m_driver->PowerDownAtExit() ? "Acquisition Boards Powered Down Successfully"
                                         : "Some Acquisition Boards Did Not Power Down");
    }
}

void ControllerApp::StopNetwork()
{
    if (!m_driver)
        return;
    // Every thread that delivers to the survey, the pool or the frame ends here, before any of them goes.
    Status("Closing Data Communication Interface");
    // The status polling asks the acquisition, so every thread of the driver ends before the acquisition goes.
    m_driver->TerminateWorkerThreads();
    if (m_services)
        m_services->boards = nullptr;
    m_boards.reset();
    if (m_calibrationSaves)
        m_calibrationSaves->Attach(nullptr);
    m_acquisition.reset();
    Line("Data Communication Interface Closed Successfully");
}

void ControllerApp::CloseStorage()
{
    m_timers.reset();
    if (!m_media)
        return;
    Status("Closing Storage Interface");
    if (m_services) {
        m_services->saver = nullptr;
        m_services->tapes = nullptr;
        m_services->tapeDriveHost = nullptr;
    }
    m_tapeDriveHost.reset();
    m_saver.reset();
    m_media.reset();
    Line("Storage Interface Closed Successfully");
}

void ControllerApp::CloseSurvey()
{
    if (m_frame)
        m_frame->SetServices(nullptr);
    if (m_survey && m_frame && m_frame->Survey() == m_survey.get())
        m_survey->OnCloseDocument();
    m_survey.reset();
    m_displays.reset();
}

void ControllerApp::CloseParameters()
{
    if (!m_params)
        return;
    Status("Closing Parameters Interface");
    Line("Parameters Interface Closed Successfully");
    Status("Closing Communication Interface");
    CloseNetworkDialogs();
    m_driver.reset();
    Line("Communication Interface Closed Successfully");
}

void ControllerApp::CloseDataBuffers()
{
    if (!m_pool)
        return;
    Status("Closing Data Buffer Interface");
    m_services.reset();
    m_notices.reset();
    m_pool.reset();
    Line("Data Buffer Interface Closed Successfully");
}

void ControllerApp::CloseConfiguration()
{
    if (m_devices) {
        Status("Closing Serial Port Input Interface");
        m_devices->Ports().CloseAll();
        Line("Serial Input Port Interface Closed Successfully");
        m_peripherals.reset();
        m_devices.reset();
    }
    RemoveKeypadHook();
    if (!m_config)
        return;
    Status("Closing Registry Interface");
    std::error_code ignored;
    std::filesystem::remove(ResolvePath(GetDataNotSavedFolder()), ignored);
    Line("Registry Interface Closed Successfully");
    m_sideLogs.CloseSideLogs();
}

void ControllerApp::CloseShutdownDialog()
{
    StopSweepTool();
    if (!m_progress)
        return;
    Line("Shut Down Completed Successfully");
    m_progress->SetProgressPos(m_config ? m_config->GetTotalQuarvels() + 20 : 50);
    m_progress->DestroyWindow();
    m_progress.reset();
}

void ControllerApp::RecordRunEnd()
{
    if (m_earlyExit)
        return;
    const bool surveyKnown = !m_newSurvey && GetRecentSurveyPath().has_value();
    WriteRunEnd(surveyKnown || m_run.dataWindowsCreated ? RunEnd::Closed : RunEnd::WizardNotCompleted);
}

void ControllerApp::ReleaseInstance()
{
    m_frame.reset();
    m_params.reset();
    m_config.reset();
    m_instanceServer.reset();
    // The lock goes last: a controller that waits for it finds everything closed.
    m_lock.reset();
}
