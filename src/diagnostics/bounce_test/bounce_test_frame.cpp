#include "diagnostics/bounce_test/bounce_test_frame.h"

#include "display/framework/menu_view.h"

#include <QKeyEvent>

DisplayFrame* MakeBounceTestFrame(LiveParams& params, BounceTestWindow::Links window, const DisplayFrameLinks& links,
                                  QWidget* parent)
{
    // The view takes keys only while the frame, which owns the window, exists.
    auto made = std::make_shared<BounceTestWindow*>(nullptr);
    MenuView::Parts parts{
        .objectName = "bounceTestView",
        .printerName = "",
        .key =
            [made](QKeyEvent& event) {
                using To = DisplayCmd::ScrollTraces::To;
                if (!*made || (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right))
                    return false;
                const To to = event.key() == Qt::Key_Left ? To::Back : To::Forward;
                (*made)->Post(WindowMsg::Command{DisplayCmd::ScrollTraces{to}});
                return true;
            },
    };
    return MakeMenuFrame("LineTestWnd", "Line Test Window", params, std::move(parts), links, parent,
                         [&](DisplayView& view) {
                             auto created = std::make_unique<BounceTestWindow>(view, std::move(window));
                             *made = created.get();
                             return created;
                         });
}
