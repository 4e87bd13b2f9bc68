#pragma once

#include "network/acquisition/delivery/window_mailboxes.h"

#include <functional>
#include <optional>
#include <string>

class CParams;
class QWidget;

// The windows whose settings one dialog edits; the numbers are those the parameter files and scripts use.
enum class DisplayDialogMode { Shot = 0, Aux = 1, Spectra = 3, Pilot = 6 };

WindowKind WindowOf(DisplayDialogMode mode);

// What the display dialogs need of the program around them. The main frame ties each call to its display windows;
// a call for a window that does not exist does nothing.
struct DisplayDialogHost {
    QWidget* parent = nullptr;
    CParams& params;
    // The window reads its settings from the parameter set again; for the shot window, the noise monitor too.
    std::function<void(WindowKind)> updateSettings = [](WindowKind) {};
    std::function<void(WindowKind)> print = [](WindowKind) {};
    std::function<void(WindowKind)> setUpPrinter = [](WindowKind) {};
    // Display gains of the window's traces: every trace by `step` dB, one trace, or with trace -1 every trace at the
    // gain of the first.
    std::function<void(WindowKind, bool allTraces, int trace, int stepDb)> changeGain = [](WindowKind, bool, int, int) {
    };
    // The window is drawn again as it is.
    std::function<void(WindowKind)> redraw = [](WindowKind) {};
    // Whether the window exists.
    std::function<bool(WindowKind)> hasWindow = [](WindowKind) { return false; };
    // Gather windows come and go: the parameter set's list of them says which exist. False when it cannot be made.
    std::function<bool(WindowKind)> createWindow = [](WindowKind) { return false; };
    std::function<void(WindowKind)> destroyWindow = [](WindowKind) {};
    // The window's title follows its settings.
    std::function<void(WindowKind)> retitle = [](WindowKind) {};
    // The window whose frame is active, if it is a display window.
    std::function<std::optional<WindowKind>()> activeWindow = [] { return std::optional<WindowKind>(); };
    // Brings the window to the front.
    std::function<void(WindowKind)> showWindow = [](WindowKind) {};
    // A line of the survey log, without its line end.
    std::function<void(const std::string&)> logLine = [](const std::string&) {};
    // So that a change survives a restart.
    std::function<void()> saveParameterFiles = [] {};
    // The debug level has changed: the menus that depend on it are built again.
    std::function<void()> rebuildMenus = [] {};
};
