#include "diagnostics/line_test/line_test_frame.h"

#include "diagnostics/line_test/line_test_window.h"
#include "display/framework/menu_view.h"

DisplayFrame* MakeLineTestFrame(LiveParams& params, int channels, std::function<void()> processed,
                                const DisplayFrameLinks& links, QWidget* parent)
{
    // The view takes keys only while the frame, which owns the window, exists.
    auto window = std::make_shared<DisplayWindow*>(nullptr);
    MenuView::Parts parts{.objectName = "lineTestView", .printerName = "", .key = ReadoutStepKeys(window)};
    return MakeMenuFrame("LineTestWnd", "Line Test Window", params, std::move(parts), links, parent,
                         [&](DisplayView& view) {
                             auto made = std::make_unique<LineTestWindow>(view, channels, std::move(processed));
                             *window = made.get();
                             return made;
                         });
}
