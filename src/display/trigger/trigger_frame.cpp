#include "display/trigger/trigger_frame.h"

#include "core/operator/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/framework/view_menus.h"
#include "display/trigger/trigger_window.h"
#include "model/params/params.h"

#include <QMenu>

DisplayFrame* MakeTriggerFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    MenuView::Parts parts{
        .objectName = "triggerView",
        .printerName = "Trigger",
        .printer = [](CParams& p) -> PrinterSetup& { return p.m_TriggerPrinter; },
        .fillMenu =
            [](QMenu& menu) {
                AddFrameCommandItem(menu, "triggerParameters", "&Trigger Parameters", CommandId::TriggerParameters);
            },
    };
    return MakeMenuFrame("TriggerWnd", "Trigger", params, std::move(parts), links, parent,
                         [&](DisplayView& view) { return std::make_unique<TriggerWindow>(view, params); });
}
