#include "display/shot/shot_frame.h"

#include "display/framework/display_frame.h"
#include "display/shot/shot_view.h"
#include "display/shot/shot_window.h"

DisplayFrame* MakeShotFrame(LiveParams& params, DataElementPool* pool, QWidget* parent, Mailbox<RecordNotice>* records,
                            Mailbox<DisplayCommand>* commands, PrinterFactory printers)
{
    auto* frame = new DisplayFrame("ShotWnd", "Shot", parent);
    auto* view = new ShotView(params);
    auto window = std::make_unique<ShotWindow>(*view, params, pool);
    view->SetWindow(*window);
    if (printers)
        window->SetPrinterFactory(std::move(printers));
    if (records)
        window->TakeRecordsFrom(*records);
    if (commands)
        window->TakeCommandsFrom(*commands);
    frame->SetContent(view, std::move(window));
    return frame;
}
