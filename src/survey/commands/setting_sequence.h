#pragma once

// What the commands that change settings share. Each follows one pattern:
//
//     bool EditAcqFilters(CLogDoc& doc)
//     {
//         const DisarmedScope disarmed(doc);
//         if (!ConfirmMemoryClear(doc) || !Accepted(CAcqFilterDlg(doc.Params(), doc.Config(), &doc.Frame())))
//             return false;
//         Send(doc, {&BoardCommands::SetAcqs});
//         LogFilters(doc);
//         doc.SaveParameterFiles();
//         return true;
//     }
//
// The dialogs check everything before they store anything, so a refusal or Cancel leaves the parameters as they were.

#include "survey/services.h"

#include <initializer_list>

class CLogDoc;
class CZovDialog;

using BoardCommand = bool (BoardCommands::*)();

// Sends the commands in turn, with the parameters published first. Without an acquisition there is nobody to tell.
// A board that fails reports itself; the others are still told.
void Send(CLogDoc& doc, std::initializer_list<BoardCommand> commands);

// Before a change that the boards' memory cannot survive: asks only when that would lose something, and about frozen
// channels, then clears what the operator agreed to. False when the operator declines; nothing has changed then.
bool ConfirmMemoryClear(CLogDoc& doc);

// Frozen channels are unfrozen on the boards too, and the spread logged.
void UnfreezeAllChannels(CLogDoc& doc);

bool Accepted(CZovDialog&& dialog);

// The windows that show records take the channel settings of the parameters again, the shot window before this
// returns; the noise monitor reads its channels again.
void RefreshChannelWindows(CLogDoc& doc);
// After a roll: the frozen traces of the shown record move with the spread.
void RefreshRolledWindows(CLogDoc& doc);
