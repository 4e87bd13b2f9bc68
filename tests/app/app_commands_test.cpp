#include "app/app_commands.h"

#include "devices/serial_devices.h"
#include "support/dialogs/dialog_driver.h"
#include "survey/commands/command_table.h"
#include "survey/commands/survey_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The trigger options as the menu runs them, on a survey of one line of one unit.
struct TriggerOptionsCommand {
    TriggerOptionsCommand()
    {
        CBrenloSegment& line = survey.config.m_Lines[0];
        line.m_nNumQuarvels = line.m_nNumSlaves = line.m_nNumBrenlos = 1;
        AddDeviceCommands(table, devices, [] { return TestBoardSender(); });
    }

    // Runs the command, with the dialog set to that arm mode; Cancel without one.
    void Run(const char* armMode)
    {
        ModalWindows dialogs;
        dialogs.OnDialog([armMode](DialogDriver& ui) {
            if (!armMode)
                return ui.Cancel();
            ui.Choose("armMode", armMode);
            EXPECT_TRUE(ui.Ok());
        });
        table.Find(CommandId::TriggerOptions)->run(survey.doc);
    }

    Survey survey;
    SerialDevices devices{survey.config, survey.params, survey.sideLogs};
    CommandTable table;
};

TEST(TriggerOptionsCommand, AutoArmReachesTheBoardsAndArmsThemOnlyWhenTurnedOn)
{
    struct Case {
        const char* name;
        bool autoArm;
        bool armed;
        const char* chosen; // null: Cancel
        bool sendsAutoArm;
        bool armedAfter;
    };
    for (const Case& c : {
             Case{"turned on while disarmed", false, false, "Auto", true, true},
             Case{"turned on while armed", false, true, "Auto", true, true},
             Case{"turned off while armed", true, true, "Manual", true, true},
             Case{"turned off while disarmed", true, false, "Manual", true, false},
             Case{"left on while disarmed", true, false, "Auto", false, false},
             Case{"cancelled", false, false, nullptr, false, false},
         }) {
        SCOPED_TRACE(c.name);
        TriggerOptionsCommand command;
        command.survey.Params().m_bAutoArm = c.autoArm;
        if (c.armed)
            command.survey.doc.ToggleArm();
        command.survey.boards.Take();

        command.Run(c.chosen);
        const std::vector<std::string> sent = command.survey.boards.Take();
        EXPECT_EQ(command.survey.doc.IsArmed(), c.armedAfter);
        EXPECT_EQ(std::ranges::count(sent, "SetAutoArm"), c.sendsAutoArm ? 1 : 0);
        if (c.chosen) {
            EXPECT_EQ(command.survey.Params().m_bAutoArm, std::string(c.chosen) == "Auto");
        }
    }
}

} // namespace
