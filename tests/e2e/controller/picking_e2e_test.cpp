#include "core/files/folders.h"
#include "platform/drives.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Answers > Pick Breaks on the shot on show, its picks kept. The record is 128 ms long, and the picker looks in its
// first quarter unless told otherwise: the bottom limit goes 25 ms further down, a sample at a key press. Then Enter
// takes the limits, Enter the picks, and the question whether to keep them is answered Yes. The limits and the picks
// are dialogs of one caption, one after the other. A box that the shot raised meanwhile would keep the keyboard, and
// take the menu keys.
void PickTheShotOnShow(Desktop& desktop, const std::string& screenshot = {})
{
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+9 1");
    const std::string limits = ActivateNextExactly(desktop, " ");
    std::string down = "Tab";
    for (int i = 0; i < 100; ++i)
        down += " Down";
    desktop.Keys(down);
    if (!screenshot.empty())
        desktop.Screenshot(screenshot);
    desktop.Keys("Return");
    ActivateNextExactly(desktop, " ", limits);
    desktop.Keys("Return");
    ActivateExactly(desktop, "QV");
    desktop.Keys("Return");
}

} // namespace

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

    PickTheShotOnShow(desktop, "picking_limits_in_qv");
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

// tomvar takes 48 picks of a shot. A 64-channel shot's breaks launched ask once whether to go on with the first 48
// phones; on Yes tomvar solves them and pelmor shows the model.
TEST(Picking, ALaunchOnMorePhonesThanTomvarTakesGoesOnWithTheFirst48)
{
    SimulatedNetwork network("--boards 8 --instant --signal earth --noise 300");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);
    PickTheShotOnShow(desktop);
    const std::filesystem::path breaks = TestHome() / "C/1000/1.BPK";
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(breaks); }))
        << desktop.Screenshot("picking_no_break_file");

    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+9 3");
    ActivateExactly(desktop, "Open");
    desktop.Type(breaks.string());
    desktop.Keys("Return");
    desktop.Activate("Spread Name");
    desktop.Keys("Return");
    const std::string question = ActivateNextExactly(desktop, "QV");
    desktop.Screenshot("tomography_first_48_phones");
    desktop.Keys("Return");
    desktop.Activate("Resolution");
    EXPECT_EQ(std::ranges::count(desktop.Captions(), std::string("QV")), 0) << "one question";
    desktop.Keys("Return");

    const std::filesystem::path folder = ResolvePath(MakeParamsFilePath("carnwell"));
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(folder / "tomvar.msg"); }, 600s))
        << desktop.Screenshot("tomography_no_status");
    EXPECT_EQ(ReadFile(folder / "tomvar.msg").substr(0, 4), "Done") << ReadFile(folder / "tomvar.msg");
    EXPECT_THAT(ReadFile(TestHome() / "C/1000/1.src"), testing::EndsWith(" 48\n"));
    desktop.Activate("Ventalis Orrin");
    desktop.Screenshot("tomography_of_the_first_48_phones");
    desktop.Keys("q");
    desktop.WaitUntilClosed("Ventalis Orrin");
    controller.Close(running);
}
