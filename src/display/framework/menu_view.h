#pragma once

#include "display/framework/display_frame.h"
#include "display/framework/display_view.h"
#include "display/framework/frame_links.h"

#include <functional>
#include <memory>
#include <string>

class CParams;
class LiveParams;
class QKeyEvent;
class QMenu;
struct PrinterSetup;

// The view of a window whose GUI side is only a context menu, its keys and a printer: each is given, so that the
// windows' views are one piece of code and what sets them apart is a few lines where each window is made.
class MenuView : public DisplayView {
public:
    struct Parts {
        std::string objectName;
        std::string printerName; // "" for a window that does not print
        std::function<PrinterSetup&(CParams& params)> printer = {};
        std::function<void(QMenu& menu)> fillMenu = {};
        // True when the key was taken.
        std::function<bool(QKeyEvent& event)> key = {};
    };

    MenuView(LiveParams& params, Parts parts, QWidget* parent = nullptr);

    void FillContextMenu(QMenu& menu);
    void RunPrinterSetup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LiveParams& m_params;
    Parts m_parts;
};

// The keys of a view whose left and right arrows step the read-out of its window back and forward, once the frame
// has made that window and set `window` to it.
std::function<bool(QKeyEvent& event)> ReadoutStepKeys(std::shared_ptr<DisplayWindow*> window);

// A window's frame with a menu view: `make` builds the window on the view. The window is tied to the links and its
// thread started.
template <class Make>
DisplayFrame* MakeMenuFrame(const std::string& placement, const std::string& title, LiveParams& params,
                            MenuView::Parts parts, const DisplayFrameLinks& links, QWidget* parent, Make make)
{
    auto* frame = new DisplayFrame(placement, title, parent);
    auto* view = new MenuView(params, std::move(parts));
    auto window = make(*view);
    ConnectWindow(*window, links);
    frame->SetContent(view, std::move(window));
    return frame;
}
