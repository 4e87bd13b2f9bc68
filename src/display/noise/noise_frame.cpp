#include "display/noise/noise_frame.h"

#include "core/operator/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/framework/view_menus.h"
#include "display/noise/noise_window.h"
#include "model/params/params.h"

#include <QMenu>

DisplayFrame* MakeNoiseFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    MenuView::Parts parts{
        .objectName = "noiseView",
        .printerName = "Noise",
        .printer = [](CParams& p) -> PrinterSetup& { return p.m_NoisePrinter; },
        .fillMenu =
            [](QMenu& menu) {
                AddFrameCommandItem(menu, "noiseParameters", "&Noise Parameters", CommandId::NoiseParameters);
            },
    };
    return MakeMenuFrame("NoiseWnd", "Noise", params, std::move(parts), links, parent,
                         [&](DisplayView& view) { return std::make_unique<NoiseWindow>(view, params, links.system); });
}
