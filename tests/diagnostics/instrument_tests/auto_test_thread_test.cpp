#include "diagnostics/instrument_tests/test_script_driver.h"
#include "run_fixture.h"
#include "support/dialogs/dialog_driver.h"
#include "widgets/common/progress_dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <fstream>

using testing::Contains;

namespace {

bool OnGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The run from the menu, with the program folder's scripts.
class AutoTestThreadTest : public RunTest {
protected:
    AutoTestThreadTest()
    {
        const std::filesystem::path program = TestHome() / "program";
        std::filesystem::create_directories(program / "MW");
        setenv("HALVORN_PROGRAM_DIR", program.c_str(), 1);
        std::ofstream(program / "MW/hold.tst", std::ios::binary)
            << "TITLE Hold\nINTERNAL\nTEST 1 NOISE\nDEBUG 0 0\n"
               "ACQ_PARMS 250 0.128 0 FILTER_OUT FILTER_OUT 24\nACTIVE_CHANNELS ALL 1-4\nFILE 1\nANALYSIS NOISE\n";
    }
    ~AutoTestThreadTest() override { unsetenv("HALVORN_PROGRAM_DIR"); }

    bool Run()
    {
        CTestScriptDriver run({.host = host,
                               .boardsFound = true,
                               .allUnitsHaveTestBoards = [] { return true; },
                               .running = [this](CTestDriver* driver) { host.driver = driver; }});
        return run.RunAutoTest(TestRunMode::Instrument);
    }

    ModalWindows modal;
};

} // namespace

// The progress dialog goes while the run's thread is still inside a shot, and the thread stays there past the GUI's
// patience. The GUI thread must keep serving it, tell the operator, and end the run only once the thread is through.
TEST_F(AutoTestThreadTest, AThreadThatOutlastsTheDialogIsServedAndJoinedBeforeTheRunEnds)
{
    std::atomic<bool> inShot = false;
    std::atomic<bool> served = false;
    std::atomic<bool> shotOver = false;
    std::atomic<bool> threadEnded = false;
    std::atomic<int> endsOnGuiBeforeThread = 0;
    host.onShot = [&] {
        inShot = true;
        while (CProgressDlg::WithOpenDialog([](CProgressDlg&) {}))
            std::this_thread::sleep_for(5ms);
        // Past the 180 s, quickly.
        Clock::SetSpeed(2000);
        Clock::Sleep(CTestScriptDriver::kReleaseWait + 40s);
        // A step that needs the GUI thread, as the survey's board commands do.
        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { done = true; }, Qt::QueuedConnection);
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        served = done.load();
        Clock::SetSpeed(20);
        shotOver = true;
    };
    host.onRefresh = [&] {
        if (OnGuiThread()) {
            if (!threadEnded)
                ++endsOnGuiBeforeThread;
        } else if (shotOver) {
            threadEnded = true; // the thread's last call, at its run's end
        }
    };
    modal.OnDialog([](DialogDriver& ui) { EXPECT_TRUE(ui.Ok()); });
    // The progress dialog: it closes, as the operator's window close does, once the thread is in its shot.
    modal.OnDialog([&](DialogDriver&) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!inShot && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(inShot);
    });

    EXPECT_TRUE(Run());
    EXPECT_TRUE(served) << "the GUI thread kept serving the run while it waited";
    EXPECT_TRUE(threadEnded);
    EXPECT_EQ(endsOnGuiBeforeThread, 0) << "the run was ended on the GUI thread while its thread still ran";
    EXPECT_THAT(frame.Boxes(), Contains("Unable to Release AutoTest Thread"));
    EXPECT_EQ(host.driver, nullptr);
}
