#pragma once

// What the menus and hot keys do to the shot window without a dialog. Each changes the parameter set on the GUI
// thread and tells the window; without a shot window only the parameter set changes.

#include "core/operator/command_id.h"

#include <span>

class DisplayWindows;

// The window takes the parameter set's settings, then prints.
void PrintShotDisp(DisplayWindows& windows);

// Fixed gains, raised or lowered by 3 dB on every trace; or every trace given the gain of the first.
void IncreaseShotDispGain(DisplayWindows& windows);
void DecreaseShotDispGain(DisplayWindows& windows);
void ApplyShotDispGainToAll(DisplayWindows& windows);

void SetShotDispFixedGain(DisplayWindows& windows);
void SetShotDispAgc(DisplayWindows& windows);
void SetShotDispNormalize(DisplayWindows& windows);
// For a change of survey mode: fixed gains, and only the shot window is told.
void ResetShotDispToFixedGain(DisplayWindows& windows);

// The commands of the menus and hot keys that run one of the above: print shot record, raise, lower and apply the gain
// to every trace, and the gain styles AGC, normalise and fixed of the shot window (when it is the active one).
std::span<const CommandId> ShotDisplayCommands();
// False for a command that is not one of these.
bool RunShotDisplayCommand(CommandId id, DisplayWindows& windows);
