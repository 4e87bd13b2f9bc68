#pragma once

#include "display/framework/display_view.h"
#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QMenu;

// The noise monitor's view: its arrow keys step the two scales through the scale table, and its context menu chooses
// the kinds of trace. Each change goes into the live parameter set, which the window then reads again.
class NoiseMonitorView : public DisplayView {
public:
    NoiseMonitorView(LiveParams& params, std::function<void()> saveParameters, QWidget* parent = nullptr);

    void FillContextMenu(QMenu& menu);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SettingsChanged();

    LiveParams& m_params;
    std::function<void()> m_saveParameters;
};

// The noise monitor window, whole, reading its blocks from the driver's ring.
DisplayFrame* MakeNoiseMonitorFrame(LiveParams& params, int channels, const DisplayFrameLinks& links,
                                    QWidget* parent = nullptr);
