#include "display/spectra/spectra_frame.h"

#include "core/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/framework/view_menus.h"
#include "display/spectra/spectra_window.h"
#include "model/params/live_params.h"
#include "model/params/params.h"

#include <QMenu>

DisplayFrame* MakeSpectraFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    auto* frame = new DisplayFrame("SpectralWnd", "Spectra", parent);
    auto made = std::make_shared<DisplayWindow*>(nullptr);
    auto* view =
        new MenuView(params, {
                                 .objectName = "spectraView",
                                 .printerName = "Spectral",
                                 .printer = [](CParams& p) -> PrinterSetup& { return p.m_SpectralPrinter; },
                                 .fillMenu =
                                     [&params, made](QMenu& menu) {
                                         AddTraceKindItems(menu, params.Live().m_TraceTypeSpectraDisp, [&params, made] {
                                             params.Publish();
                                             if (*made)
                                                 (*made)->Post(WindowMsg::Command{DisplayCmd::NewSettings{}});
                                         });
                                         QAction* boundary = menu.addAction("Display &Boundary");
                                         boundary->setObjectName("displayBoundary");
                                         QObject::connect(boundary, &QAction::triggered, &menu,
                                                          [] { PostFrameCommand(CommandId::SpectraDisplayBoundary); });
                                     },
                             });
    auto window = std::make_unique<SpectraWindow>(*view, params);
    *made = window.get();
    if (links.records)
        window->TakeRecordsFrom(*links.records);
    if (links.commands)
        window->TakeCommandsFrom(*links.commands);
    if (links.printers)
        window->SetPrinterFactory(links.printers);
    frame->SetContent(view, std::move(window));
    return frame;
}
