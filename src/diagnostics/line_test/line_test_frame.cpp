#include "diagnostics/line_test/line_test_frame.h"

#include "diagnostics/line_test/line_test_window.h"
#include "display/framework/menu_view.h"

#include <QKeyEvent>

DisplayFrame* MakeLineTestFrame(LiveParams& params, int channels, std::function<void()> processed,
                                const DisplayFrameLinks& links, QWidget* parent)
{
    // The view takes keys only while the frame, which owns the window, exists.
    auto window = std::make_shared<LineTestWindow*>(nullptr);
    MenuView::Parts parts{
        .objectName = "lineTestView",
        .printerName = "",
        .key =
            [window](QKeyEvent& event) {
                using To = DisplayCmd::ScrollTraces::To;
                if (!*window || (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right))
                    return false;
                const To to = event.key() == Qt::Key_Left ? To::Back : To::Forward;
                (*window)->Post(WindowMsg::Command{DisplayCmd::ScrollTraces{to}});
                return true;
            },
    };
    return MakeMenuFrame("LineTestWnd", "Line Test Window", params, std::move(parts), links, parent,
                         [&](DisplayView& view) {
                             auto made = std::make_unique<LineTestWindow>(view, channels, std::move(processed));
                             *window = made.get();
                             return made;
                         });
}
