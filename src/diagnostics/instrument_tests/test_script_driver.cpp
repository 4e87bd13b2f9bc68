#include "diagnostics/instrument_tests/test_script_driver.h"

#include "core/operator/message_pump.h"
#include "core/operator/messages.h"
#include "diagnostics/instrument_tests/boxes/test_box_driver.h"
#include "diagnostics/instrument_tests/test_board_driver.h"
#include "diagnostics/instrument_tests/test_dlg.h"
#include "widgets/common/progress_dialogs.h"
#include "widgets/wait_cursor.h"

#include <QCoreApplication>
#include <atomic>
#include <system_error>
#include <thread>

std::unique_ptr<CTestDriver> CTestScriptDriver::MakeDriver(TestRunHost& host, TestRunChoice choice, bool internal)
{
    if (!internal)
        return std::make_unique<CTestBoxDriver>(host, std::move(choice));
    return std::make_unique<CTestBoardDriver>(host, std::move(choice));
}

int CTestScriptDriver::StartToRun(CTestDriver& driver, const std::function<bool(TestAnalysisDriver&)>& analyse)
{
    driver.SetProgressCaption("Auto Test In Progress...");
    driver.SetStatusText("Auto Test Starts...");
    PostLogLine("!!! AUTO TEST BEGINS !!!\n");
    const bool ran = driver.RunScript();
    if (!ran || driver.IsAborted()) {
        driver.EndTest();
        return ran ? 0 : -1;
    }
    if (analyse && !analyse(driver)) {
        driver.EndTest();
        return -1;
    }
    driver.EndTest();
    PostLogVerdict("!!! AUTO TEST ENDS !!!\n");
    return 0;
}

bool CTestScriptDriver::RunAutoTest(TestRunMode mode)
{
    CTestDlg dialog(mode, m_surroundings.configureTestBoxPort, m_surroundings.openCableParameters,
                    m_surroundings.parent);
    if (!dialog.Run())
        return false;
    if (!m_surroundings.boardsFound) {
        PostMessageBox("CANNOT EXECUTE TASK WHITHOUT A BRENLO CONNECTED");
        return false;
    }
    const bool internal = dialog.IsInternal();
    if (internal && !(m_surroundings.allUnitsHaveTestBoards && m_surroundings.allUnitsHaveTestBoards())) {
        PostMessageBox("CAN NOT RUN INTERNAL ANALOG TESTS: NO OSCILLATOR BOARD(S) PRESENT");
        return false;
    }
    std::unique_ptr<CTestDriver> driver = MakeDriver(m_surroundings.host, dialog.Choice(), internal);

    CProgressDlg progress(m_surroundings.parent);
    progress.SetStopEvent(&driver->AbortEvent());
    driver->SetProgressDialog(&progress);
    if (m_surroundings.running)
        m_surroundings.running(driver.get());

    std::atomic<bool> finished = false;
    std::jthread thread;
    try {
        thread = std::jthread([&] {
            // The thread starts once the dialog is open, so that its first texts reach it.
            while (!CProgressDlg::WithOpenDialog([](CProgressDlg&) {})) {
                if (driver->PollAbort())
                    break;
                Clock::Sleep(10ms);
            }
            if (!driver->IsAborted())
                StartToRun(*driver, m_surroundings.analyse);
            else
                driver->EndTest();
            finished = true;
            progress.PostClose();
        });
    } catch (const std::system_error&) {
        // Nothing of the survey has changed yet: the run's set-up is the thread's first step.
        driver->SetProgressDialog(nullptr);
        if (m_surroundings.running)
            m_surroundings.running(nullptr);
        PostMessageBox("UNABLE TO START AUTO TEST THREAD");
        return false;
    }
    progress.exec();

    // The operator may have closed the dialog while the thread still runs: it is told to stop, and served meanwhile,
    // since its steps wait for the GUI thread.
    driver->AbortEvent().Set();
    {
        const WaitCursor wait;
        const Clock::time_point told = Clock::Now() + kReleaseWait;
        bool warned = false;
        while (!finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!warned && Clock::Now() > told) {
                warned = true;
                PostMessageBox("Unable to Release AutoTest Thread");
            }
        }
    }
    thread.join();
    driver->SetProgressDialog(nullptr);
    driver->EndTest();
    if (m_surroundings.running)
        m_surroundings.running(nullptr);
    return true;
}
