#include "display/gather/gather_frame.h"

#include "core/operator/frame_messages.h"
#include "display/framework/display_frame.h"
#include "display/framework/menu_view.h"
#include "display/framework/view_menus.h"
#include "display/gather/gather_window.h"
#include "model/params/live_params.h"
#include "model/params/params.h"

#include <QKeyEvent>
#include <QMenu>
#include <fmt/printf.h>

namespace {

std::optional<DisplayCmd::ScrollTraces::To> ScrollOf(int key)
{
    using To = DisplayCmd::ScrollTraces::To;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Left: return To::Back;
    case Qt::Key_PageDown:
    case Qt::Key_Right: return To::Forward;
    case Qt::Key_End: return To::Last;
    case Qt::Key_Home: return To::First;
    default: return std::nullopt;
    }
}

} // namespace

std::string GatherWindowTitle(int window, const CParams& p)
{
    const auto n = static_cast<std::size_t>(window);
    return p.m_bGatherBruteStack[n] ? fmt::sprintf("Gather Window %d - Brute Stack", window + 1)
                                    : fmt::sprintf("Gather Window %d - Offset Ch. %d", window + 1, p.m_OffsetChanl[n]);
}

DisplayFrame* MakeGatherFrame(int window, LiveParams& params, const DisplayFrameLinks& links, QWidget* parent)
{
    auto made = std::make_shared<DisplayWindow*>(nullptr);
    MenuView::Parts parts{
        .objectName = fmt::sprintf("gather%dView", window + 1),
        .printerName = "Gather",
        .printer = [window](CParams& p) -> PrinterSetup& {
            return p.m_GatherPrinter[static_cast<std::size_t>(window)];
        },
        .fillMenu =
            [](QMenu& menu) {
                AddFrameCommandItem(menu, "gatherParameters", "&Gather Parameters", CommandId::GatherParameters);
            },
        .key =
            [made](QKeyEvent& event) {
                if (const auto to = ScrollOf(event.key()); to && *made)
                    (*made)->Post(WindowMsg::Command{DisplayCmd::ScrollTraces{*to}});
                return false;
            },
    };
    return MakeMenuFrame(fmt::sprintf("GatherWnd%d", window + 1), GatherWindowTitle(window, params.Live()), params,
                         std::move(parts), links, parent, [&](DisplayView& view) {
                             auto gather = std::make_unique<GatherWindow>(view, window, params, links.system);
                             *made = gather.get();
                             return gather;
                         });
}
