#pragma once

// The network's commands of the frame's System and Help menus. The frame registers them in its command table and adds
// the guards; these functions own the dialogs. Each modeless dialog exists once: asked for again, it comes to the
// front. Close them all with CloseNetworkDialogs before the driver goes.

#include "core/operator/command_id.h"
#include "network/status/board_selection.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>

class CInitInfo;
class CSlaveDriver;
class QWidget;

// "&7 Configuration Status" (32920), and the status polling's request to show a board (FrameMsg::ShowBoardStatus):
// the status dialog, on that board when one is given.
void ShowConfigurationStatus(QWidget* frame, CSlaveDriver& driver, std::optional<BoardSelection> board = {});
// "&4 Run Ethernet Test" (32915).
void ShowEthernetStatistics(QWidget* frame, CSlaveDriver& driver);
// "&5 Debugger" (32917, and 32918 by Ctrl+Alt+Shift+D).
void ShowBoardDebugger(QWidget* frame, CSlaveDriver& driver);
// "&Network Performance Tuning" (32963). After OK the values are the configuration's, stored, and with a driver sent
// to the boards; true then.
bool EditNetworkTuning(QWidget* frame, CInitInfo& config, CSlaveDriver* driver);
// The About box (57664).
void ShowAboutBox(QWidget* frame, const CInitInfo& config, CSlaveDriver* driver);

// What the loader update needs of the survey and the frame.
struct BiosUpdateHooks {
    bool noBoards = false; // the controller runs without boards, or found no channels
    std::function<bool()> armed;
    std::function<void(bool arm)> setArmed; // as the survey arms and disarms around a dialog
    std::function<void()> markSurveyModified;
    std::function<void()> closeController; // after the operator has read what to do next
};

// The frame's guard of the loader update.
inline constexpr std::string_view kBiosUpdateGuard = "CANNOT UPDATE ACQUISTION BOARD BIOS WHILE ACQUIRING OR BUSY";
inline constexpr std::string_view kNeedsBoards = "CANNOT EXECUTE TASK WITHOUT A BRENLO CONNECTED";

// "&6 Update Acquisition Board Bios (LOADER)" (32919). Once something was sent, or failed to be, the operator is told
// what to do and the controller ends.
void UpdateBoardBios(QWidget* frame, CSlaveDriver& driver, const CInitInfo& config, const BiosUpdateHooks& hooks);

// What the operator is told after the loader update: by the kind of system and the outcome.
std::string_view BiosUpdateAdvice(const CInitInfo& config, bool sent);

void CloseNetworkDialogs();

// The same as a table, for the frame's command table:
//
//     for (const NetworkCommand& command : NetworkCommands())
//         table.Add(command.id, [&command](CLogDoc& doc) { command.run(NetworkSurroundingsOf(doc)); })
//             .Guard(command.guard);        // where the guard is not empty
//
// An "always" command also runs while no survey is open.
struct NetworkSurroundings {
    QWidget* frame;
    CInitInfo& config;
    CSlaveDriver& driver;
    BiosUpdateHooks bios;
};

struct NetworkCommand {
    CommandId id;
    bool always;
    std::string_view guard; // empty for none
    void (*run)(const NetworkSurroundings& surroundings);
};

std::span<const NetworkCommand> NetworkCommands();
