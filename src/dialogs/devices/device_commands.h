#pragma once

// The menu commands that reach the serial devices' dialogs. The main frame and the survey document look a command up
// here and run it; what they add around it is in the table: the guard while acquiring, the disarm around dialogs that
// reconfigure ports, and, for the survey document's commands, saving the parameter files and telling the boards after
// an accepted dialog.

#include "core/operator/command_id.h"
#include "dialogs/devices/test_signal_dlg.h"

#include <functional>
#include <optional>
#include <span>

class QWidget;
class SerialDevices;

struct DeviceCommandContext {
    SerialDevices& devices;
    QWidget* parent = nullptr;
    // To the network driver's test board command; empty without a driver.
    TestBoardSender sendTestBoard;
    // One of the trigger window's command codes; empty while there is no such window.
    std::function<void(int code)> notifyTriggerWindow;
    // The main frame's description of the hot keys, for the survey's kind.
    std::string hotKeyDescription;
};

struct DeviceCommand {
    CommandId id;
    const char* menuText;
    // Shown instead when the command comes while acquiring or busy; null when it may come at any time.
    const char* busyRefusal;
    // The boards are disarmed around it, and armed again after.
    bool disarms;
    // The parameter set changed: the survey document saves it and sends what the boards need.
    bool savesParameters;
    // True when the dialog was accepted.
    std::function<bool(DeviceCommandContext&)> run;
};

std::span<const DeviceCommand> DeviceCommands();
const DeviceCommand* FindDeviceCommand(CommandId id);
