#include "display/noise_monitor/noise_monitor_window.h"

#include "model/params/live_params.h"

#include <QFont>
#include <QPainter>

namespace {

// A picture of the view's size at the screen's own resolution, so that the traces stay crisp at twice the scale.
QImage KeptPicture(QSize size, double ratio)
{
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    return picture;
}

// Whether a kept picture is the one that a view of this size and resolution shows.
bool Fits(const QImage& picture, QSize size, double ratio)
{
    return picture.deviceIndependentSize().toSize() == size && picture.devicePixelRatio() == ratio;
}

QFont MonitorFont()
{
    QFont font("Arial");
    font.setPixelSize(10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

NoiseMonitorWindow::NoiseMonitorWindow(DisplayView& view, LiveParams& params, int channels, NoiseBlockSource source)
    : DisplayWindow(view, "Noise Monitor"), m_params(params), m_source(std::move(source)), m_plot(channels),
      m_font(MonitorFont())
{
    m_plot.ApplySettings(*m_params.Snapshot());
}

NoiseMonitorWindow::~NoiseMonitorWindow()
{
    Stop();
}

void NoiseMonitorWindow::OpenOwnMailboxes()
{
    if (m_blocks)
        m_blocks->Open([this](NoiseBlockNotice& notice) { return OnNewBlocks(notice); });
}

void NoiseMonitorWindow::CloseOwnMailboxes()
{
    if (m_blocks)
        m_blocks->Close();
}

std::int64_t NoiseMonitorWindow::CurrentBlock() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_current;
}

std::vector<int> NoiseMonitorWindow::Columns() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_columns;
}

int NoiseMonitorWindow::PlotTop() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_plotTop;
}

int NoiseMonitorWindow::OnNewBlocks(const NoiseBlockNotice& notice)
{
    // The notice carries the count of blocks so far: the newest is the one before it. Notices that were missed are
    // not caught up on, so a window that fell behind shows the present again at once.
    // The block counts as shown, for those who ask, together with the layout that it was drawn in.
    const std::int64_t current = notice.blocks;
    std::int64_t previous = m_latest >= 0 ? m_latest : m_previous;
    m_previous = previous;
    m_latest = current;
    if (current != previous + 1)
        previous = current - 1;
    if (!IsShown() || !DrawBlocks(std::max<std::int64_t>(previous, 0), current))
        Publish(current);
    return 0;
}

void NoiseMonitorWindow::OnShown(bool shown)
{
    if (!shown || m_latest <= 0)
        return;
    // The blocks that came meanwhile, as many as the picture has rows for, so that it shows what it would have.
    const int fit = std::max(ViewSize().height(), m_plot.PlotRows()) / CPlotNoiseMonitor::kBlockSamples + 1;
    DrawBlocks(std::max({m_plot.EndBlockDrawn(), m_latest - fit, std::int64_t{0}}), m_latest);
    Invalidate();
}

bool NoiseMonitorWindow::DrawBlocks(std::int64_t first, std::int64_t end)
{
    const QSize size = ViewSize();
    if (size.isEmpty() || !m_source)
        return false;
    const QRect rect(QPoint(0, 0), size);
    const bool laidOut = m_plot.NeedsLayout(rect);
    const bool whole = laidOut || !m_kept->With([&](const QImage& kept) { return Fits(kept, size, PixelRatio()); });
    if (whole) {
        // A new picture, or one laid out again, is drawn whole aside, so that the view never waits for it, and goes
        // to the view whole.
        QImage fresh = KeptPicture(size, PixelRatio());
        {
            QPainter painter(&fresh);
            painter.setFont(m_font);
            if (!laidOut)
                m_plot.DrawAll(painter, rect, m_source);
            m_plot.DrawNew(painter, rect, m_source, first, end);
        }
        m_kept->With([&](QImage& kept) { kept = std::move(fresh); });
    } else {
        m_kept->With([&](QImage& kept) {
            QPainter painter(&kept);
            painter.setFont(m_font);
            m_plot.DrawNew(painter, rect, m_source, first, end);
        });
    }
    Publish(end);
    const QRegion changed = m_plot.TakeChanged();
    if (whole)
        Invalidate();
    else
        ShowParts(m_kept, changed);
    return true;
}

void NoiseMonitorWindow::Publish(std::int64_t current)
{
    const std::scoped_lock lock(m_publicLock);
    m_current = current;
    m_columns = m_plot.Columns();
    m_plotTop = m_plot.PlotTop();
}

int NoiseMonitorWindow::OnCommand(DisplayCommand& command)
{
    // It does not print; new settings lay the picture out again, and any other command only draws it anew.
    if (std::holds_alternative<DisplayCmd::Print>(command) || std::holds_alternative<DisplayCmd::SetUpPrinter>(command))
        return 0;
    if (std::holds_alternative<DisplayCmd::NewSettings>(command))
        m_plot.ApplySettings(*m_params.Snapshot());
    m_kept->With([](QImage& kept) { kept = {}; });
    Invalidate();
    return 0;
}

bool NoiseMonitorWindow::Paint(QPainter& painter, const QRect& rect)
{
    if (m_latest < 0)
        return false;
    const bool stale = m_plot.NeedsLayout(rect) ||
                       !m_kept->With([&](const QImage& kept) { return Fits(kept, rect.size(), PixelRatio()); });
    if (!stale) {
        m_kept->With([&](const QImage& kept) { painter.drawImage(0, 0, kept); });
        return true;
    }
    // Drawn whole aside, so that the view never waits for it, and then kept.
    QImage fresh = KeptPicture(rect.size(), PixelRatio());
    {
        QPainter freshPainter(&fresh);
        freshPainter.setFont(m_font);
        m_plot.DrawAll(freshPainter, rect, m_source);
    }
    m_plot.TakeChanged();
    Publish(m_latest);
    painter.drawImage(0, 0, fresh);
    m_kept->With([&](QImage& kept) { kept = std::move(fresh); });
    return true;
}
