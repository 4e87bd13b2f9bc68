#include "diagnostics/bounce_test/bounce_test_frame.h"

#include "display/framework/menu_view.h"

DisplayFrame* MakeBounceTestFrame(LiveParams& params, BounceTestWindow::Links window, const DisplayFrameLinks& links,
                                  QWidget* parent)
{
    // The view takes keys only while the frame, which owns the window, exists.
    auto made = std::make_shared<DisplayWindow*>(nullptr);
    MenuView::Parts parts{.objectName = "bounceTestView", .printerName = "", .key = ReadoutStepKeys(made)};
    // The bounce test takes the line test's place among the windows, and so its title and placement.
    return MakeMenuFrame("LineTestWnd", "Line Test Window", params, std::move(parts), links, parent,
                         [&](DisplayView& view) {
                             auto created = std::make_unique<BounceTestWindow>(view, std::move(window));
                             *made = created.get();
                             return created;
                         });
}
