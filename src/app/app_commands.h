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
// The date and time, and the noise monitor's options. `sendNoiseRate` tells the boards, and is empty without them.
void AddSystemDialogCommands(CommandTable& table, std::function<void()> sendNoiseRate);

// `testBoard` gives the way to the boards' test circuits, empty while there is none.
void AddDeviceCommands(CommandTable& table, SerialDevices& devices, std::function<TestBoardSender()> testBoard);
