#include "display/shot/shot_frame.h"

#include "display/framework/display_frame.h"
#include "display/shot/shot_view.h"
#include "display/shot/shot_window.h"

DisplayFrame* MakeShotFrame(LiveParams& params, const ShotFrameLinks& links, QWidget* parent)
{
    auto* frame = new DisplayFrame("ShotWnd", "Shot", parent);
    auto* view = new ShotView(params);
    auto window = std::make_unique<ShotWindow>(*view, params, links.pool, links.system);
    view->SetWindow(*window);
    ConnectWindow(*window, links);
    if (links.reprocessed)
        window->OnReprocessed(links.reprocessed);
    frame->SetContent(view, std::move(window));
    return frame;
}
