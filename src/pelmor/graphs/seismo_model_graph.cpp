#include "pelmor/graphs/seismo_model_graph.h"

#include "pelmor/pelmor_util.h"

#include <QPainter>

namespace {

constexpr int kCountColumn = 1;
constexpr int kFirstPick = 2;
constexpr int kValuesPerPick = 3;
constexpr double kTimeMargin = 0.05;
constexpr int kSymbolRadius = 3;

constexpr QColor PICK_COLOR(0, 0, 0);
constexpr QColor PICK_LINECOLOR(128, 128, 128);
constexpr QColor FIT_COLOR(0, 0, 255);
constexpr QColor FIT_LINECOLOR(0, 0, 255);

} // namespace

bool SeismoModelGraph::IsSound(Record record)
{
    return record.size() >= kFirstPick && Saturate(record[kCountColumn]) <= std::ssize(record) - kFirstPick;
}

QString SeismoModelGraph::Info() const
{
    return InfoLine("SeismoModelGraph v0.9.2");
}

void SeismoModelGraph::SetAllSources(bool all)
{
    m_allSources = all;
    Respond();
}

SeismoModelGraph::Pick SeismoModelGraph::PickAt(int record, int column) const
{
    return {m_loader.Data(column, record), m_loader.Data(column + 1, record), m_loader.Data(column + 2, record)};
}

std::vector<SeismoModelGraph::Pick> SeismoModelGraph::Picks(int record) const
{
    std::vector<Pick> picks;
    for (int value = 0; value < Saturate(m_loader.Data(kCountColumn, record)); value += kValuesPerPick)
        picks.push_back(PickAt(record, kFirstPick + value));
    return picks;
}

void SeismoModelGraph::Update()
{
    const int current = m_loader.Current();
    if (current < 0) {
        m_extent = {0, 0, 0, 0};
        return SetLimits({});
    }

    const Pick first = PickAt(current, kFirstPick);
    m_extent = {first.position, first.position, first.observed, first.observed};
    for (int record = FirstShown(); record <= current; ++record)
        SetMinMax(record);

    Limits limits = ZoomWindow().value_or(m_extent);
    const double margin = (limits.top - limits.bottom) * kTimeMargin;
    limits.bottom -= margin;
    limits.top += margin;
    SetLimits(limits);
    SetAxisValues(limits);
}

void SeismoModelGraph::SetMinMax(int record)
{
    for (const auto& [position, observed, calculated] : Picks(record))
        m_extent = {std::min(m_extent.left, position), std::max(m_extent.right, position),
                    std::min({m_extent.bottom, observed, calculated}), std::max({m_extent.top, observed, calculated})};
}

void SeismoModelGraph::drawGraph(QPainter& painter)
{
    painter.setClipRect(DrawingArea().adjusted(-kSymbolRadius, -kSymbolRadius, kSymbolRadius + 1, kSymbolRadius + 1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0.5, 0.5);
    for (int record = FirstShown(); record <= m_loader.Current(); ++record)
        DrawPickSet(painter, record);
}

void SeismoModelGraph::DrawPickSet(QPainter& painter, int record) const
{
    QPolygon observed, calculated;
    for (const Pick& pick : Picks(record)) {
        observed << translate(pick.position, pick.observed);
        calculated << translate(pick.position, pick.calculated);
    }
    painter.setPen(PICK_LINECOLOR);
    painter.drawPolyline(observed);
    painter.setPen(FIT_LINECOLOR);
    painter.drawPolyline(calculated);

    painter.setPen(Qt::NoPen);
    painter.setBrush(PICK_COLOR);
    for (const QPoint dot : observed)
        painter.drawEllipse(dot.x() - kSymbolRadius, dot.y() - kSymbolRadius, 5, 5);
    painter.setBrush(FIT_COLOR);
    for (const QPoint centre : calculated)
        painter.drawPolygon(
            QPolygon({{kSymbolRadius, -2}, {-kSymbolRadius, -2}, {0, kSymbolRadius}}).translated(centre));
}

// The text slides from the right of the mouse to its left as the mouse crosses the plot, and so stays inside.
void SeismoModelGraph::DrawClickInfo(QPainter& painter, QPoint pixel)
{
    const QPointF at = unTranslate(pixel);
    const QString text = "(" + StandardText(at.x()) + "," + StandardText(at.y()) + ")";
    const double across = (at.x() - m_extent.left) / (m_extent.right - m_extent.left);
    painter.drawText(Saturate(pixel.x() - fontMetrics().horizontalAdvance(text) * across), std::max(pixel.y() - 1, 0),
                     text);
}
