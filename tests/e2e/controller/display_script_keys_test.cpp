// The display script's hot keys in the running controller.

#include "support/controller/controller_session.h"
#include "support/harness/tools.h"

#include <QImage>
#include <QRect>
#include <gmock/gmock.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The status bar along the bottom of the main window is green; the hot-key line covers it while a key is held.
bool StatusBarShows(const Desktop& desktop)
{
    const QImage screen = desktop.Screen();
    const QColor bottom = screen.pixelColor(170, screen.height() - 10);
    return bottom.green() > 180 && bottom.red() < 100 && bottom.blue() < 100;
}

} // namespace

// A display script of one Low Cut, built in the editor from the keyboard; F1 held and Up three times step its cut,
// which the line at the bottom of the main window tells until F1 is released.
TEST(Controller, AHeldFunctionKeyStepsTheDisplayScriptAndSaysSoAlongTheBottom)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

    desktop.Keys("ctrl+s");
    desktop.Activate("Select Script To Apply to Display");
    desktop.Keys("Tab space"); // Create New Script
    desktop.Activate("Advanced Filter Script");
    desktop.Type("LC");
    desktop.Keys("Tab Return"); // the Low Cut Filter of the available list, added
    desktop.Activate("Low Cut Filter");
    desktop.Type("10");
    desktop.Keys("Return");
    desktop.WaitUntilClosed("Low Cut Filter");
    // OK of the editor and then of the list, by the mouse: Return would press the button that has the focus.
    const QRect editor = desktop.WindowRect("Advanced Filter Script");
    desktop.Click("Advanced Filter Script", editor.width() - 223, editor.height() - 22);
    desktop.WaitUntilClosed("Advanced Filter Script");
    const QRect list = desktop.WindowRect("Select Script To Apply to Display");
    desktop.Click("Select Script To Apply to Display", list.width() - 137, list.height() - 17);
    desktop.WaitUntilClosed("Select Script To Apply");

    desktop.Activate("QV_Survey.0000.log");
    ASSERT_TRUE(StatusBarShows(desktop));
    desktop.Xdotool({"keydown", "F1"});
    desktop.Keys("Up Up Up");
    EXPECT_TRUE(Eventually([&] { return !StatusBarShows(desktop); }, 2s));
    desktop.Screenshot("controller_display_script_key_held"); // reads "Low Cut Filter: Cut Frequency: 10.3"
    desktop.Xdotool({"keyup", "F1"});
    EXPECT_TRUE(Eventually([&] { return StatusBarShows(desktop); }, 1s));
    controller.Close(running);
}
