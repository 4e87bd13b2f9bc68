#include "dialogs/devices/device_commands.h"
#include "support/devices/device_station.h"
#include "support/dialogs/dialog_driver.h"

#include <QApplication>
#include <gmock/gmock.h>

namespace {

TEST(DeviceCommands, EachOpensItsDialogAndCancelAcceptsNothing)
{
    DeviceStation station;
    DeviceCommandContext context{station.devices};

    // The commands that would change a port or the trigger under a shot refuse while one is being acquired.
    constexpr const char* kSerialBusy = "CANNOT SET SERIAL PORT WHILE ACQUIRING OR BUSY";
    const std::tuple<CommandId, const char*, const char*> modal[] = {
        {CommandId::SerialInput, "Serial Input Parameters", kSerialBusy},
        {CommandId::SerialOutput, "Serial Output Parameters", kSerialBusy},
        {CommandId::TestBoxSerial, "Test System Serial Parameters",
         "CANNOT CONFIGURE TEST BOX WHILE ACQUIRING OR BUSY"},
        {CommandId::AlarmsSetup, "Alarms setup", nullptr},
        {CommandId::TriggerOptions, "Trigger Options", "CANNOT CHANGE TRIGGER OPTIONS WHILE ACQUIRING OR BUSY"},
        {CommandId::TriggerParameters, "Cycle Time/Gun Energy Parameters", nullptr},
    };
    for (const auto& [id, caption, refusal] : modal) {
        const DeviceCommand* command = FindDeviceCommand(id);
        ASSERT_TRUE(command) << caption;
        EXPECT_STREQ(command->busyRefusal, refusal) << caption;
        ModalWindows windows;
        std::string seen;
        windows.OnDialog([&seen](DialogDriver& ui) {
            seen = ui.Caption();
            ui.Cancel();
        });
        EXPECT_FALSE(command->run(context)) << caption;
        EXPECT_EQ(seen, caption);
    }
    EXPECT_FALSE(FindDeviceCommand(CommandId::NewSurvey));

    // The hot key description only informs.
    context.hotKeyDescription = "FUNC + 1   Roll up or right";
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "Hot Key Description");
        EXPECT_EQ(ui.Text("description"), "FUNC + 1   Roll up or right");
        EXPECT_TRUE(ui.Ok());
    });
    EXPECT_TRUE(FindDeviceCommand(CommandId::HotKeysDescription)->run(context));

    // The test signal dialog is modeless, and there is only ever one.
    const DeviceCommand* signal = FindDeviceCommand(CommandId::GenerateTestSignal);
    ASSERT_TRUE(signal);
    EXPECT_TRUE(signal->run(context));
    EXPECT_TRUE(signal->run(context));
    int open = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        open += window->isVisible() && window->windowTitle() == "Generate Test Signal";
    EXPECT_EQ(open, 1);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == "Generate Test Signal")
            window->close();
}

} // namespace
