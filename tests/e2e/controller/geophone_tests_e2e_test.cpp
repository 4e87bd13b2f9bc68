#include "core/files/folders.h"
#include "model/params/params_file.h"
#include "platform/archive.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

std::filesystem::path TestResult(const std::string& name)
{
    return ResolvePath(MakeParamsFilePath("TestResults")) / name;
}

// The survey's interactive test mode, in its parameter file, while the controller is not running: no dialog sets it.
void StoreInteractiveTestMode(int mode)
{
    const std::filesystem::path file = TestHome() / kSurveyLog.parent_path() / "QV_Survey.prm";
    const std::optional<Bytes> bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes) << file;
    CParams params;
    Archive in = Archive::Reader(*bytes);
    in.ExpectClassHeader("CParams");
    params.Serialize(in);
    params.m_iGeophoneTestSel = mode;
    ASSERT_FALSE(SaveParameterFile(params, file));
}

// Opens the test selection from the System menu's Test items, by keyboard.
void OpenTestSelection(Desktop& desktop)
{
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+period 3 2");
    desktop.Activate("Start line test");
}

} // namespace

// The basic scripted test lists the bounce script alone; its run ends in the line test reports of every channel. The
// cable parameters can be edited on the way.
TEST(GeophoneTests, TheBasicScriptedTestRunsTheBounceScriptToItsReport)
{
    SimulatedNetwork network("--boards 3 --test-boards --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

    OpenTestSelection(desktop);
    desktop.Screenshot("start_line_test_in_qv");
    // The cable parameters are a tab away from the choice.
    desktop.Keys("Tab space");
    desktop.Activate("Geophone and cable parameters");
    desktop.Screenshot("cable_parameters_in_qv");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Geophone and cable parameters");
    desktop.Activate("Start line test");
    desktop.Keys("shift+Tab Down Return");
    desktop.Activate("Select Test Script");
    desktop.Screenshot("select_bounce_script");
    desktop.Keys("Return");
    if (!Eventually([] { return SurveyLog().find("!!! DATA ACQUISITION COMPLETE !!!") != std::string::npos; }, 120s))
        FAIL() << "the run did not end; see " << desktop.Screenshot("bounce_run") << "\n" << SurveyLog();
    ActivateExactly(desktop, "QV", 60s);
    desktop.Screenshot("bounce_run_verdict");
    desktop.Keys("space");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("!!! AUTO TEST ENDS !!!") != std::string::npos; }, 30s))
        << SurveyLog();

    const std::string log = SurveyLog();
    EXPECT_THAT(log, HasSubstr("TEST 1 GEOPHONE BOUNCE"));
    EXPECT_THAT(ReadFile(TestResult("analys.txt")), HasSubstr("ANALYSIS BOUNCEFIT"));
    // The line test reports: the cable set's limits reached the fit, which judged every channel of the record. The
    // verdicts themselves are the analysis's; here the boards' bounce is whatever their oscillators give.
    const std::string longReport = ReadFile(TestResult("LONGLN.RPT"));
    EXPECT_THAT(longReport, HasSubstr("Sampling Rate:    250 usec   Record Length:  1.024 sec   Delay: -200 msec"));
    EXPECT_THAT(longReport, HasSubstr("ANALYSIS BOUNCEFIT 14 OUTLIERS 10 3 2.5 288 352 12.6 15.4"));
    EXPECT_THAT(longReport, HasSubstr("\n 24 ")) << "a row for the last channel";
    const std::string report = ReadFile(TestResult("SHORTLN.RPT"));
    EXPECT_THAT(report, HasSubstr("TOTAL 24 OUT OF 24 CHANNELS TESTED")) << report;
    EXPECT_THAT(report, HasSubstr("NATURAL FREQUENCY SPECIFICATION (    14.0+/-     1.4 Hz )")) << report;
    EXPECT_THAT(report, HasSubstr("TEST RESULT")) << report;
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}

// The basic interactive test of a survey in the line test mode opens the line test over its window, and its report
// goes into the survey log on the way out.
TEST(GeophoneTests, TheBasicInteractiveTestOpensTheLineTest)
{
    SimulatedNetwork network("--boards 3 --test-boards --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);
    StoreInteractiveTestMode(0);
    if (HasFatalFailure())
        return;
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);

    OpenTestSelection(desktop);
    desktop.Keys("Return");
    desktop.WaitForWindow("Line Test Window");
    desktop.Activate("Line Test");
    // The window judges record after record; it has a report once it has judged one, which takes the instant boards
    // well under this.
    std::this_thread::sleep_for(5s);
    desktop.Screenshot("line_test_in_qv");
    desktop.Keys("Escape");
    ActivateExactly(desktop, "QV", 60s);
    desktop.Keys("alt+y");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("REPORT FOR LINE TEST:") != std::string::npos; }, 30s))
        << SurveyLog();
    desktop.WaitUntilClosed("Line Test Window");
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}
