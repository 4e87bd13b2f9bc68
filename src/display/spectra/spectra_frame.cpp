#include "display/spectra/spectra_frame.h"

#include "core/operator/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/framework/view_menus.h"
#include "display/spectra/spectra_window.h"
#include "model/params/live_params.h"
#include "model/params/params.h"

#include <QMenu>

DisplayFrame* MakeSpectraFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    auto made = std::make_shared<DisplayWindow*>(nullptr);
    MenuView::Parts parts{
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
                AddFrameCommandItem(menu, "displayBoundary", "Display &Boundary", CommandId::SpectraDisplayBoundary);
            },
    };
    return MakeMenuFrame("SpectralWnd", "Spectra", params, std::move(parts), links, parent, [&](DisplayView& view) {
        auto window = std::make_unique<SpectraWindow>(view, params);
        *made = window.get();
        return window;
    });
}
