#include "diagnostics/line_test/line_test_dlg.h"
#include "line_test_survey.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "widgets/continue_flag.h"

#include <QApplication>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The line test window as the dialog sees it: it answers each shot, and notes the read-out's moves.
struct WindowStandIn {
    bool open = false;
    bool opens = true;
    // Whether the dialog was on the screen when the window opened, before the boards' set-up.
    bool dialogShown = false;
    int closed = 0;
    std::vector<int> moves;
    std::function<void()> processed;
    std::vector<std::string> report;
    bool answer = true;
    std::vector<std::string> asked;
    std::vector<std::string> logged;

    CLineTestDlg::Links LinksFor(Survey& survey, Told& told)
    {
        survey.onShot = [this] {
            if (processed)
                processed();
        };
        return {.run = ServicesOf(survey, told),
                .openWindow =
                    [this](std::function<void()> answer) {
                        dialogShown = std::ranges::any_of(QApplication::topLevelWidgets(), [](const QWidget* widget) {
                            return dynamic_cast<const CLineTestDlg*>(widget) && widget->isVisible();
                        });
                        open = opens;
                        if (opens)
                            processed = std::move(answer);
                        return opens;
                    },
                .closeWindow =
                    [this] {
                        processed = nullptr;
                        open = false;
                        ++closed;
                    },
                .moveCursor = [this](int steps) { moves.push_back(steps); },
                .report = [this] { return report; },
                .ask =
                    [this](const std::string& question) {
                        asked.push_back(question);
                        return answer;
                    },
                .log = [this](const std::string& line) { logged.push_back(line); }};
    }
};

} // namespace

// The observer moves the read-out by the arrows, keys or buttons, and Exit ends the test: the worker has stopped,
// the boards are out of the phone test, the survey's settings are back and the window has closed.
TEST(LineTestDlg, ArrowsMoveTheReadoutAndExitEndsTheTest)
{
    Survey survey;
    Told told;
    WindowStandIn window;
    window.report = {"REPORT FOR LINE TEST:\n\n", "CH.#1 : * THIS IS AN OPEN CHANNEL *\n"};
    CLineTestDlg dialog(window.LinksFor(survey, told));
    DialogDriver ui(dialog);
    ASSERT_TRUE(window.open);
    ASSERT_TRUE(dialog.IsTestRunning());
    // The keys pressed during the seconds of the set-up reach the dialog, and not the main window that it blocks.
    EXPECT_TRUE(window.dialogShown);
    ASSERT_TRUE(Eventually([&] { return survey.shots >= 2; }));

    ui.Click("nextChannel");
    ui.Click("previousChannel");
    ui.Press(Qt::Key_Right);
    ui.Press(Qt::Key_Return); // Enter does not end the test
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(window.moves, (std::vector<int>{1, -1, 1}));
    ui.Screenshot("line_test_dialog");

    ui.Click("cancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsTestRunning());
    EXPECT_EQ(window.closed, 1);
    EXPECT_FALSE(survey.Params()->m_bIsLineTest);
    EXPECT_EQ(survey.Params()->m_nRecordLen, 2000);
    EXPECT_EQ(told.phoneTest, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.asked, (std::vector<std::string>{"Add Line Test Report to the log file?"}));
    EXPECT_EQ(window.logged, window.report);
}

// No is no report, and a test that showed no record asks nothing.
TEST(LineTestDlg, TheReportGoesToTheLogOnlyWhenAskedFor)
{
    for (const bool recordShown : {true, false}) {
        SCOPED_TRACE(recordShown);
        Survey survey;
        Told told;
        WindowStandIn window;
        window.answer = false;
        if (recordShown)
            window.report = {"REPORT FOR LINE TEST:\n\n"};
        CLineTestDlg dialog(window.LinksFor(survey, told));
        DialogDriver ui(dialog);
        ui.Click("cancel");
        EXPECT_EQ(window.asked.size(), recordShown ? 1u : 0u);
        EXPECT_TRUE(window.logged.empty());
        EXPECT_EQ(window.closed, 1);
    }
}

// Without its window the test starts nothing and the boards are told nothing, in either mode.
TEST(LineTestDlg, NothingStartsWithoutTheWindow)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Survey survey;
        Told told;
        WindowStandIn window;
        window.opens = false;
        ModalWindows boxes;
        // A dialog left open would be an unexpected one here, and fail the test.
        EXPECT_TRUE(RunInteractiveLineTest(mode, window.LinksFor(survey, told), nullptr));
        EXPECT_TRUE(survey.boards.Calls().empty());
        EXPECT_EQ(survey.shots.load(), 0);
        EXPECT_FALSE(window.open);
        ASSERT_EQ(told.boxes.size(), 1u);
        EXPECT_NE(told.boxes[0].find("UNABLE TO CREATE LINE TEST FRAME WINDOW"), std::string::npos) << told.boxes[0];
    }
}

// In the bounce test the button follows the fit: "Stop" while a record is fitted pauses the test before its next
// record, "Start over" goes on, and "Exit" ends it with the statistics and the geophone report.
TEST(LineTestDlg, TheBounceTestStopsAndStartsOverByItsButton)
{
    Survey survey;
    survey.ChangeParams([](CParams& params) { params.m_CableParams.SetIndexedValue("bouncereclen", 0.1); });
    Told told;
    WindowStandIn window;
    window.report = {"REPORT FOR GEOPHONE FREQUENCY/DAMPING/RESISTANCE TEST:\n\n"};
    int statistics = 0;
    CLineTestDlg::Links links = window.LinksFor(survey, told);
    links.run.mode = LineTestRun::kBounceTestMode;
    links.run.settle = 1ms;
    links.run.triggerWait = 0ms;
    links.showStatistics = [&] { ++statistics; };
    SetContinueFlag(true);
    SetReportedProgress(0);
    CLineTestDlg dialog(std::move(links));
    DialogDriver ui(dialog);
    ASSERT_TRUE(Eventually([&] { return survey.shots >= 1; }));
    EXPECT_EQ(ui.Text("cancel"), "Exit");

    SetReportedProgress(40); // a fit under way
    dialog.ShowProgress();
    dialog.ShowProgress();
    EXPECT_EQ(ui.Text("cancel"), "Stop");
    EXPECT_EQ(ui.Text("percent"), "40%");
    ui.Screenshot("bounce_test_dialog");
    ui.Click("cancel");
    EXPECT_EQ(ui.Text("cancel"), "Start over");
    EXPECT_FALSE(ContinueFlag()) << "the fit in hand is asked to stop";
    EXPECT_TRUE(dialog.isVisible());
    std::this_thread::sleep_for(300ms);
    const int paused = survey.shots;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(survey.shots, paused);

    ui.Click("cancel");
    EXPECT_EQ(ui.Text("cancel"), "Exit");
    EXPECT_TRUE(ContinueFlag());
    ASSERT_TRUE(Eventually([&] { return survey.shots > paused; }));

    ui.Click("cancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(statistics, 1);
    EXPECT_EQ(window.asked,
              (std::vector<std::string>{"Add Geophone Frequency/Damping/Resistance\nTest Report to the log file?"}));
    EXPECT_EQ(window.logged, window.report);
    EXPECT_FALSE(survey.Params()->m_bIsLineTest);
}
