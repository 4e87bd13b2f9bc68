// Every item of the main menu runs a command, and no popup is empty.

#include "app/app_commands.h"
#include "dialogs/devices/device_commands.h"
#include "dialogs/display/display_menu.h"
#include "dialogs/network/network_commands.h"
#include "survey/commands/instrument_commands.h"
#include "survey/commands/topics.h"
#include "survey/frame/main_menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The commands of the running controller: the survey's topics and those that the application adds once its services
// exist (as the controller's start-up does).
std::set<CommandId> ControllerCommands()
{
    std::set<CommandId> ids{CommandId::CloseController};
    CommandTable table = MakeCommandTable();
    AddSystemCommands(table, [] { return nullptr; });
    AddInstrumentTestCommands(table, {});
    for (int id = 0; id < 65536; ++id)
        if (table.Find(static_cast<CommandId>(id)))
            ids.insert(static_cast<CommandId>(id));
    for (const NetworkCommand& command : NetworkCommands())
        ids.insert(command.id);
    for (const DeviceCommand& command : DeviceCommands())
        ids.insert(command.id);
    for (const CommandId id : DisplayDialogCommands())
        ids.insert(id);
    return ids;
}

struct Walk {
    const std::set<CommandId>& commands;
    std::vector<std::string> failures;

    void Entries(const std::string& path, const std::vector<MenuEntry>& entries)
    {
        int items = 0;
        for (const MenuEntry& entry : entries) {
            if (const auto* item = std::get_if<MenuItem>(&entry)) {
                ++items;
                const bool hasCommand = commands.contains(item->id);
                if (!hasCommand)
                    failures.push_back(path + " > " + item->text + ": no command");
            } else if (const auto* popup = std::get_if<MenuPopup>(&entry)) {
                ++items;
                Entries(path + " > " + popup->title, popup->entries);
            }
        }
        if (items == 0)
            failures.push_back(path + ": empty");
    }
};

TEST(MainMenu, EveryItemRunsACommandAndNoPopupIsEmpty)
{
    const std::set<CommandId> commands = ControllerCommands();
    Walk walk{commands, {}};
    for (const MenuPopup& popup : MainMenuLayout())
        walk.Entries(popup.title, popup.entries);
    std::string text;
    for (const std::string& failure : walk.failures)
        text += failure + '\n';
    EXPECT_TRUE(walk.failures.empty()) << text;
}

} // namespace
