#include "app/app_commands.h"

#include "dialogs/devices/serial_setup.h"
#include "dialogs/display/display_menu.h"
#include "dialogs/network/network_commands.h"
#include "display/display_commands.h"
#include "display/display_windows.h"
#include "model/config/init_info.h"
#include "survey/commands/command_table.h"
#include "survey/frame/main_frame.h"
#include "survey/frame/main_menu.h"
#include "survey/log_doc.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

NetworkSurroundings NetworkSurroundingsOf(CLogDoc& doc)
{
    CMainFrame& frame = doc.Frame();
    const Services& services = doc.GetServices();
    return {
        .frame = &frame,
        .config = services.config,
        .driver = services.driver,
        .bios = {
            .noBoards = services.run.noBoards || services.config.GetTotalChannels() == 0,
            .armed = [&doc] { return doc.IsArmed(); },
            .setArmed =
                [&doc](bool arm) {
                    if (doc.IsArmed() != arm)
                        doc.ToggleArm();
                },
            .markSurveyModified = [&doc] { doc.SaveParameterFiles(); },
            .closeController = [&frame] { frame.close(); },
        },
    };
}

} // namespace

void AddNetworkCommands(CommandTable& table)
{
    for (const NetworkCommand& command : NetworkCommands()) {
        auto& added = table.Add(command.id, [&command](CLogDoc& doc) { command.run(NetworkSurroundingsOf(doc)); });
        if (!command.guard.empty())
            added.Guard(std::string(command.guard));
    }
}

void AddDisplayDialogCommands(CommandTable& table, DisplayWindows& displays)
{
    for (const CommandId id : DisplayDialogCommands())
        table.Add(id, [id, &displays](CLogDoc& doc) {
            CMainFrame& frame = doc.Frame();
            DisplayDialogHost host{
                .parent = &frame,
                .params = doc.Params(),
                .updateSettings = [&displays](WindowKind kind) { displays.UpdateSettings(kind); },
                .print = [&displays](WindowKind kind) { displays.Post(kind, DisplayCmd::Print{}); },
                .setUpPrinter = [&displays](WindowKind kind) { displays.Post(kind, DisplayCmd::SetUpPrinter{}); },
                .redraw = [&displays](WindowKind kind) { displays.Post(kind, DisplayCmd::Redraw{}); },
                .showWindow =
                    [&displays, &frame](WindowKind kind) {
                        if (QMdiSubWindow* window = displays.Frame(kind)) {
                            window->showNormal();
                            frame.Area().setActiveSubWindow(window);
                        }
                    },
                .saveParameterFiles = [&doc] { doc.SaveParameterFiles(); },
                .rebuildMenus = [&frame] { frame.Menu().UpdateAll(); },
            };
            RunDisplayDialogCommand(id, host);
        });
}

void AddSerialDeviceCommands(CommandTable& table, SerialDevices& devices)
{
    table.Add(CommandId::SerialInput, [&devices](CLogDoc& doc) { ConfigureInputSerial(devices, &doc.Frame()); });
    table.Add(CommandId::SerialOutput, [&devices](CLogDoc& doc) { ConfigureOutputSerial(devices, &doc.Frame()); });
    table.Add(CommandId::TestBoxSerial, [&devices](CLogDoc& doc) { ConfigureTestBoxSerial(devices, &doc.Frame()); });
}
