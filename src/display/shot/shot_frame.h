#pragma once

#include "display/display_commands.h"
#include "display/framework/print_job.h"
#include "network/acquisition/delivery/window_mailboxes.h"

class CInitInfo;
class DataElementPool;
class DisplayFrame;
class LiveParams;
class QWidget;

// What the shot window is tied to. Each may be left out: without the mailboxes it takes no records or commands by
// kind, without the configuration its record keeps its channel table on new defaults, and without a printer factory
// it prints on the printer of its settings.
struct ShotFrameLinks {
    DataElementPool* pool = nullptr;
    const CInitInfo* system = nullptr;
    Mailbox<RecordNotice>* records = nullptr;
    Mailbox<DisplayCommand>* commands = nullptr;
    PrinterFactory printers = {};
};

// The shot window, whole: its frame, view and window, with the window's thread started and its settings read.
DisplayFrame* MakeShotFrame(LiveParams& params, const ShotFrameLinks& links, QWidget* parent = nullptr);
