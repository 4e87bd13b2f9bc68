#pragma once

// The commands of the Display and Print menus that open a display dialog. The frame adds each to its command table
// with one handler, which runs the whole sequence:
//
//     for (const CommandId id : DisplayDialogCommands())
//         table.Add(id, [id](CLogDoc& doc) {
//             DisplayDialogHost host = DisplayHostOf(doc); // the frame's calls, see display_dialog_host.h
//             RunDisplayDialogCommand(id, host);
//         });

#include "core/operator/command_id.h"
#include "dialogs/display/display_dialog_host.h"

#include <span>

std::span<const CommandId> DisplayDialogCommands();

// Shows the window concerned, runs the dialog, saves the parameter files and, for some, has the window draw again.
// False for a command that is not one of these.
bool RunDisplayDialogCommand(CommandId id, DisplayDialogHost& host);
