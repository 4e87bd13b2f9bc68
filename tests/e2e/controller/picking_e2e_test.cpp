#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gtest/gtest.h>
#include <sstream>

// A shot on the layered earth, picked from the Answers menu: the limits and the picks taken as they come, and the
// break file kept. Every pick lies within a millisecond of the arrival.
TEST(Picking, PicksAShotOfTheEarthFromTheAnswersMenuAndKeepsItsBreakFile)
{
    SimulatedNetwork network("--boards 3 --instant --signal earth --noise 300");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);

    // A box that the shot raised meanwhile would keep the keyboard, and take the menu keys.
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+9 1");
    // The record is 128 ms long, and the picker looks in its first quarter unless told otherwise: the bottom limit
    // goes 25 ms further down, a sample at a key press. Then Enter takes the limits, Enter the picks, and the question
    // whether to keep them is answered Yes. The limits and the picks are dialogs of one caption, one after the other.
    const std::string limits = ActivateNextExactly(desktop, " ");
    std::string down = "Tab";
    for (int i = 0; i < 100; ++i)
        down += " Down";
    desktop.Keys(down);
    desktop.Screenshot("picking_limits_in_qv");
    desktop.Keys("Return");
    ActivateNextExactly(desktop, " ", limits);
    desktop.Keys("Return");
    ActivateExactly(desktop, "QV");
    desktop.Keys("Return");
    const std::filesystem::path breaks = TestHome() / "C/1000/1.BPK";
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(breaks); }))
        << desktop.Screenshot("picking_no_break_file");
    const ProgramRun judge = RunPython("tests/e2e/controller/break_file_judge.py", {breaks.string()});
    ASSERT_EQ(judge.exitCode, 0) << judge.errors;
    std::istringstream figures(judge.output);
    double worstMs = 0;
    int stations = 0;
    figures >> worstMs >> stations;
    EXPECT_EQ(stations, 24);
    EXPECT_LT(worstMs, 1.0) << judge.output;
    controller.Close(running);
}
