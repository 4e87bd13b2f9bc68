#pragma once

#include "display/display_commands.h"
#include "display/framework/print_job.h"
#include "network/acquisition/delivery/window_mailboxes.h"

#include <functional>

class CInitInfo;
class DataElementPool;
class NoiseMonitorDriver;

// What a display window is tied to. Each may be left out: without the mailboxes it takes no records or commands by
// kind, without the configuration its record keeps its channel table on new defaults, without a printer factory it
// prints on the printer of its settings, and without a saver a change made by its keys lasts until the next save.
struct DisplayFrameLinks {
    DataElementPool* pool = nullptr;
    const CInitInfo* system = nullptr;
    Mailbox<RecordNotice>* records = nullptr;
    Mailbox<DisplayCommand>* commands = nullptr;
    PrinterFactory printers = {};
    std::function<void()> saveParameters = {};
    // The shot window has processed its record again.
    std::function<void()> reprocessed = {};
    // The noise monitor's blocks.
    Mailbox<NoiseBlockNotice>* noiseBlocks = nullptr;
    const NoiseMonitorDriver* noise = nullptr;
};

// Ties a new window to what the links give it, before its thread starts.
template <class Window>
void ConnectWindow(Window& window, const DisplayFrameLinks& links)
{
    if (links.records)
        window.TakeRecordsFrom(*links.records);
    if (links.commands)
        window.TakeCommandsFrom(*links.commands);
    if constexpr (requires { window.SetPrinterFactory(links.printers); })
        if (links.printers)
            window.SetPrinterFactory(links.printers);
}
