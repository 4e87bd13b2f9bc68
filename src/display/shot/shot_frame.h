#pragma once

#include "display/display_commands.h"
#include "display/framework/print_job.h"
#include "network/acquisition/delivery/window_mailboxes.h"

class DataElementPool;
class DisplayFrame;
class LiveParams;
class QWidget;

// The shot window, whole: its frame, view and window, with the window's thread started and its settings read. With
// the mailboxes given, the window takes the acquisition's records and the commands sent to the shot window by kind.
// Without a printer factory it prints on the printer of its settings.
DisplayFrame* MakeShotFrame(LiveParams& params, DataElementPool* pool, QWidget* parent = nullptr,
                            Mailbox<RecordNotice>* records = nullptr, Mailbox<DisplayCommand>* commands = nullptr,
                            PrinterFactory printers = {});
