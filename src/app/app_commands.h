#pragma once

// The commands whose dialogs belong to the rows below the survey: the network's, the display windows' and the serial
// devices'. The application adds them to the frame's table once the services exist.

class CommandTable;
class DisplayWindows;
class SerialDevices;

void AddNetworkCommands(CommandTable& table);
void AddDisplayDialogCommands(CommandTable& table, DisplayWindows& displays);
void AddSerialDeviceCommands(CommandTable& table, SerialDevices& devices);
