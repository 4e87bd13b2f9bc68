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
                                         AddFrameCommandItem(menu, "displayBoundary", "Display &Boundary",
                                                             CommandId::SpectraDisplayBoundary);
                                     },
                             });
    auto window = std::make_unique<SpectraWindow>(*view, params);
    *made = window.get();
    ConnectWindow(*window, links);
    frame->SetContent(view, std::move(window));
    return frame;
}
