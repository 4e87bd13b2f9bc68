#include "support/controller/controller_session.h"
#include "support/harness/tools.h"

#include <algorithm>

#include <gmock/gmock.h>

// The observer reaches the debug switches and the problem report from the System menu's Test items by keyboard.
TEST(Controller, TheTestMenuOpensTheDebugSwitchesAndTheProblemReport)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

    desktop.Keys("alt+period 3 f");
    desktop.Activate("Debug Features");
    desktop.Screenshot("debug_features_in_qv");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Debug Features");

    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+period 3 d Return");
    // The question before the report, in a box of the program's own name.
    ASSERT_TRUE(Eventually([&] { return std::ranges::count(desktop.Captions(), std::string("QV")) == 1; }));
    desktop.Keys("alt+y");
    desktop.Activate("Email Diagnostic Report");
    desktop.Screenshot("mail_diagnostic_in_qv");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Email Diagnostic Report");
    controller.Close(running);
}
