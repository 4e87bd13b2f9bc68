#pragma once

// The commands whose dialogs belong to the rows below the survey: the network's, the display windows' and the serial
// devices'. The application adds them to the frame's table once the services exist.

#include "dialogs/devices/test_signal_dlg.h"

#include <functional>

class CommandTable;
class DisplayWindows;
class SerialDevices;

void AddNetworkCommands(CommandTable& table);
void AddDisplayDialogCommands(CommandTable& table, DisplayWindows& displays);
class AcqParamCommands;

// The System menu's commands that reach the boards' set-up directly: the noise monitor's options, calibration and the
// test relay, and the settings of the next start. `boards` gives the set-up commands, or null while there are no
// boards.
void AddSystemCommands(CommandTable& table, std::function<AcqParamCommands*()> boards);

// `testBoard` gives the way to the boards' test circuits, empty while there is none.
void AddDeviceCommands(CommandTable& table, SerialDevices& devices, std::function<TestBoardSender()> testBoard);
