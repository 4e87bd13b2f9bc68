#pragma once

#include "dialogs/processing/command_dlg.h"
#include "processing/script_editing.h"

class CLogDoc;
struct ScriptHotKey;

// Puts a script, a single command of one, or nothing in force as `target`. True unless it was emptied.
bool ApplyScriptToProcessing(CCmdScript& target, int enable, const CCmdScript* script, const CGenericCmd* command);

// What the editors run a script with: on the recorded data through the shot window, or on the display.
int RunDataFilteringScript(CLogDoc& doc, int enable, CCmdScript* script, CGenericCmd* command);
int RunDisplayScript(CLogDoc& doc, int enable, CCmdScript* script, CGenericCmd* command);

// The message for the shot window's answer to filtering; empty when it filtered.
std::string FilteringAnswerText(int answer);

// The current shot for the noise suppression threshold, held while it is read.
ThresholdGraphSource MakeThresholdGraphSource(CLogDoc& doc);

// The display script's hot keys: true when the key did something, and the parameters were saved.
bool HandleScriptHotKey(CLogDoc& doc, const ScriptHotKey& key);
