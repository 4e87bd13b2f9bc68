#include "pelmor/graphs/cell_graph_legend_canvas.h"

#include "pelmor/pelmor_util.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 5;
constexpr int kHeadHeight = 50; // the scale marks; the title comes on top of it
constexpr int kPlaces = 2;

double CutToPlaces(double value)
{
    return std::trunc(value * 100) / 100;
}

} // namespace

void CellGraphLegendCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QFontMetrics font = fontMetrics();
    const auto textWidth = [&](const QString& text) { return font.horizontalAdvance(text); };
    const double low = CutToPlaces(m_graph.Range().low), high = CutToPlaces(m_graph.Range().high);
    const int textLeft =
        width() - kMargin - std::max({textWidth("00.00"), textWidth(StandardText(low)), textWidth(StandardText(high))});
    const int barBottom = height() - kMargin, barHeight = barBottom - kHeadHeight - font.height();

    const ColorMap colors = m_graph.Colors();
    for (int i = 0; i < barHeight; ++i)
        painter.fillRect(kMargin, barBottom - i, textLeft - 2 * kMargin, 1,
                         colors.MAP(i * colors.length() / barHeight));

    const QString title = m_graph.Description();
    DrawCentred(painter, width() / 2, font.height() + 43, title.isEmpty() ? "LEGEND" : title);
    painter.drawText(textLeft, font.height() + 58, StandardText(high));
    painter.drawText(textLeft, barBottom, StandardText(low));
    DrawScaleMarks(painter);

    if (m_click && m_click->y() > font.height() + 10 && m_click->y() < barBottom) {
        const QString value = PU_DToS((barBottom - m_click->y()) * (high - low) / barHeight + low, kPlaces);
        painter.drawText(std::min(m_click->x(), width() - kMargin - textWidth(value)), m_click->y(), value);
    }
}

void CellGraphLegendCanvas::DrawCentred(QPainter& painter, int x, int baseline, const QString& text) const
{
    painter.drawText(x - fontMetrics().horizontalAdvance(text) / 2, baseline, text);
}

void CellGraphLegendCanvas::DrawScaleMarks(QPainter& painter) const
{
    const int middle = (width() - 15) / 2, fontHeight = fontMetrics().height();
    painter.drawLines(QList<QLine>{{5, 10, 5, 20}, {5, 15, middle, 15}, {middle, 10, middle, 20}});
    DrawCentred(painter, (middle + 5) / 2, fontHeight + 17, StandardText(m_graph.XTickDist()));

    painter.drawLines(QList<QLine>{
        {middle + 5, 10, middle + 15, 10}, {middle + 5, 30, middle + 15, 30}, {middle + 10, 10, middle + 10, 30}});
    painter.drawText(middle + 14, fontHeight / 2 + 18, StandardText(m_graph.YTickDist()));
}

void CellGraphLegendCanvas::mouseMoveEvent(QMouseEvent* event)
{
    m_click = event->pos();
    update();
}

void CellGraphLegendCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_click.reset();
    update();
}
