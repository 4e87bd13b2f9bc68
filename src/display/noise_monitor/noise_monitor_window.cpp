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

QFont MonitorFont()
{
    QFont font("Arial");
    font.setPixelSize(10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

NoiseMonitorWindow::NoiseMonitorWindow(DisplayView& view, LiveParams& params, int channels, NoiseBlockSource source)
    : DisplayWindow(view, "Noise Monitor"), m_params(params), m_source(std::move(source)), m_plot(channels)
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
    std::int64_t previous = 0;
    {
        const std::scoped_lock lock(m_publicLock);
        if (m_current >= 0)
            m_previous = m_current;
        previous = m_previous;
    }
    if (current != previous + 1)
        previous = current - 1;
    const QSize size = ViewSize();
    if (size.isEmpty() || !m_source) {
        const std::scoped_lock lock(m_publicLock);
        m_current = current;
        return 0;
    }
    const QRect rect(QPoint(0, 0), size);
    if (m_kept.deviceIndependentSize().toSize() != size)
        m_kept = KeptPicture(size, PixelRatio());
    {
        QPainter painter(&m_kept);
        painter.setFont(MonitorFont());
        m_plot.DrawNew(painter, rect, m_source, std::max<std::int64_t>(previous, 0), current);
    }
    {
        const std::scoped_lock lock(m_publicLock);
        m_current = current;
        m_columns = m_plot.Columns();
        m_plotTop = m_plot.PlotTop();
    }
    Invalidate();
    return 0;
}

int NoiseMonitorWindow::OnCommand(DisplayCommand& command)
{
    // It does not print; new settings lay the picture out again, and any other command only draws it anew.
    if (std::holds_alternative<DisplayCmd::Print>(command) || std::holds_alternative<DisplayCmd::SetUpPrinter>(command))
        return 0;
    if (std::holds_alternative<DisplayCmd::NewSettings>(command))
        m_plot.ApplySettings(*m_params.Snapshot());
    m_kept = {};
    Invalidate();
    return 0;
}

bool NoiseMonitorWindow::Paint(QPainter& painter, const QRect& rect)
{
    if (CurrentBlock() < 0)
        return false;
    if (m_kept.deviceIndependentSize().toSize() != rect.size() || m_plot.NeedsLayout(rect)) {
        m_kept = KeptPicture(rect.size(), PixelRatio());
        QPainter kept(&m_kept);
        kept.setFont(MonitorFont());
        m_plot.DrawAll(kept, rect, m_source);
        const std::scoped_lock lock(m_publicLock);
        m_columns = m_plot.Columns();
        m_plotTop = m_plot.PlotTop();
    }
    painter.drawImage(0, 0, m_kept);
    return true;
}
