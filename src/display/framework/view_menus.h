#pragma once

#include "core/operator/command_id.h"

#include <functional>
#include <string>

class CTraceTypeDisp;
class LiveParams;
class QMenu;
class QWidget;
struct PrinterSetup;

// The three context menu items that choose which kinds of trace a window shows, offered only where they change
// something. `kinds` is the window's selection in the live parameter set; `changed` tells the window.
void AddTraceKindItems(QMenu& menu, CTraceTypeDisp& kinds, const std::function<void()>& changed);

// An item that runs a command of the main frame, as a window's parameters item does.
void AddFrameCommandItem(QMenu& menu, const char* name, const char* text, CommandId command);

// The printer set-up of a window, on the GUI thread: `setup` is its printer in the live parameter set. A chosen
// printer that has gone is replaced by the default one, and the survey log says so.
void RunWindowPrinterSetup(QWidget* parent, LiveParams& params, PrinterSetup& setup, const std::string& window);
