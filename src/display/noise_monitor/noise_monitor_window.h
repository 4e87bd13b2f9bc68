#pragma once

#include "display/framework/display_window.h"
#include "display/noise_monitor/noise_monitor_plot.h"

#include <QFont>
#include <QImage>
#include <memory>
#include <mutex>

class LiveParams;

// The noise monitor: between shots the boards stream noise blocks, and each new one is drawn at once into the kept
// picture, only its own rows, which alone go to the view. While the view cannot be seen nothing is drawn; when it can
// again, the blocks that the picture has room for are drawn at once. It holds no record and does not print. The blocks
// come from the noise ring through the source, which copies each under the ring's lock.
class NoiseMonitorWindow : public DisplayWindow {
public:
    NoiseMonitorWindow(DisplayView& view, LiveParams& params, int channels, NoiseBlockSource source);
    ~NoiseMonitorWindow() override;

    // Before Start: the running count of blocks that the receiver posts.
    void TakeBlocksFrom(Mailbox<NoiseBlockNotice>& blocks) { m_blocks = &blocks; }

    // Any thread; for tests. The last block counter taken, -1 before the first.
    std::int64_t CurrentBlock() const;
    std::vector<int> Columns() const;
    // Where the first row of noise is drawn.
    int PlotTop() const;

protected:
    int OnNewRecord(WindowMsg::NewRecord&) override { return 0; }
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OpenOwnMailboxes() override;
    void CloseOwnMailboxes() override;
    void OnShown(bool shown) override;

private:
    int OnNewBlocks(const NoiseBlockNotice& notice);
    // Draws blocks [first, end) into the kept picture and hands the view what changed.
    // False when there is no picture to draw into.
    bool DrawBlocks(std::int64_t first, std::int64_t end);
    // The block counter and the layout that it was drawn in, for those who ask.
    void Publish(std::int64_t current);

    LiveParams& m_params;
    NoiseBlockSource m_source;
    Mailbox<NoiseBlockNotice>* m_blocks = nullptr;
    CPlotNoiseMonitor m_plot;
    // Made once: a block comes ten times a second, and finding the font each time costs more than drawing it.
    QFont m_font;
    // What the window shows, drawn into block by block; the view paints the blocks' rows from it.
    std::shared_ptr<SharedPicture> m_kept = std::make_shared<SharedPicture>();
    std::int64_t m_previous = 0;
    std::int64_t m_latest = -1; // the last block counter taken

    mutable std::mutex m_publicLock;
    std::int64_t m_current = -1;
    std::vector<int> m_columns;
    int m_plotTop = 0;
};
