#pragma once

#include "display/framework/display_view.h"

class LiveParams;
class QMenu;
class ShotWindow;

// The shot window's view: the time keys, the context menu and the printer set-up, all on the GUI thread. Each change
// goes into the live parameter set, which is published before the window is told to read it again.
class ShotView : public DisplayView {
public:
    ShotView(LiveParams& params, QWidget* parent = nullptr);

    void SetWindow(ShotWindow& window) { m_window = &window; }
    // Builds the menu as it would be shown now; for the context menu and tests.
    void FillContextMenu(QMenu& menu);
    // GUI thread: the window reads its settings from the parameter set again.
    void UpdateShotDisp();
    void RunPrinterSetup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LiveParams& m_params;
    ShotWindow* m_window = nullptr;
};
