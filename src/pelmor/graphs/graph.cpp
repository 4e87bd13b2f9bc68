#include "pelmor/graphs/graph.h"

#include "pelmor/pelmor_util.h"
#include "platform/qt_text.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kBorder = 5;
constexpr int kRightMargin = 10;
constexpr int kTickLength = 3;
constexpr int kAxisPlaces = 4;
constexpr double kZoomInStep = 1.414;
constexpr double kZoomOutStep = 0.707;

// The power of ten that gives 3 to 33 ticks; not a number for an axis that runs backwards.
double TickDist(double from, double to)
{
    return std::pow(10.0, std::floor(std::log10(0.3 * (to - from))));
}

struct Tick {
    int offset; // pixels from the start of the axis
    QString text;
};

// Only the first and the last have a text.
std::vector<Tick> Ticks(double from, double to, int pixels)
{
    constexpr double kSlack = 1e-9; // of a step: an end of the axis that is a tick stays one
    constexpr int kMostTicks = 35;
    const double step = TickDist(from, to);
    if (!std::isnormal(step))
        return {};

    const double first = std::ceil(from / step - kSlack);
    const int count = pixels > 0 ? std::clamp(Saturate(to / step + kSlack - first + 1), 1, kMostTicks) : 1;
    const int places = std::max(Saturate(std::round(-std::log10(step))), 0);
    std::vector<Tick> ticks;
    for (int i = 0; i < count; ++i) {
        const double value = (first + i) * step;
        ticks.push_back(
            {Saturate((value - from) / (to - from) * pixels), i == 0 || i == count - 1 ? PU_DToS(value, places) : ""});
    }
    return ticks;
}

} // namespace

Graph::Graph(const ViewLoader& loader) : m_loader(loader)
{
    SetAxisValues({});
}

void Graph::Respond()
{
    Update();
    update();
    m_observer();
}

void Graph::SetLimits(Limits limits)
{
    limits.left -= limits.left == limits.right;
    limits.bottom -= limits.bottom == limits.top;
    m_limits = limits;
}

void Graph::SetAxisValues(Limits values)
{
    for (double* value : {&values.left, &values.right, &values.bottom, &values.top})
        *value = RoundToPlaces(*value, kAxisPlaces);
    m_axisValues = values;

    const auto width = [this](const QString& text) { return fontMetrics().horizontalAdvance(text); };
    m_labelWidth =
        std::max({width(StandardText(values.top)) + 1, width(StandardText(values.bottom)) + 1, width("000.0000")});
}

QRect Graph::DrawingArea() const
{
    const int left = kBorder + m_labelWidth;
    return {left, kBorder, width() - kRightMargin - kBorder - left,
            height() - 2 * fontMetrics().height() - 2 * kBorder};
}

double Graph::XTickDist() const
{
    return TickDist(m_axisValues.left, m_axisValues.right);
}

double Graph::YTickDist() const
{
    return TickDist(m_axisValues.bottom, m_axisValues.top);
}

QPoint Graph::translate(double x, double y) const
{
    const QRect area = DrawingArea();
    const auto [left, right, bottom, top] = m_limits;
    return {Saturate((x - left) / (right - left) * area.width() + area.x()),
            Saturate(area.y() + area.height() - (y - bottom) / (top - bottom) * area.height())};
}

QPointF Graph::unTranslate(QPoint pixel) const
{
    const QRectF area = DrawingArea();
    const auto [left, right, bottom, top] = m_limits;
    const auto cut = [](double value) { return std::trunc(value * 10000) / 10000; };
    return {cut((pixel.x() - area.x()) / area.width() * (right - left) + left),
            cut((area.bottom() - pixel.y()) / area.height() * (top - bottom) + bottom)};
}

void Graph::drawLine(QPainter& painter, double x1, double y1, double x2, double y2) const
{
    painter.drawLine(translate(x1, y1), translate(x2, y2));
}

void Graph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect area = DrawingArea();
    DrawAxes(painter, area);
    DrawCaption(painter, area);
    if (m_loader.Current() < 0)
        return painter.drawText(area.center(), "No data");
    if (area.isEmpty())
        return;

    painter.save();
    drawGraph(painter);
    painter.restore();
    if (m_click && m_boxCorner)
        painter.drawRect(QRect(*m_boxCorner, *m_click).normalized());
    if (m_click)
        DrawClickInfo(painter, *m_click);
}

void Graph::DrawAxes(QPainter& painter, const QRect& area) const
{
    const QFontMetrics font = fontMetrics();
    const int left = area.x(), bottom = area.y() + area.height();
    painter.drawLine(left, area.y(), left, bottom);
    painter.drawLine(left + area.width(), bottom, left, bottom);

    for (const auto& [offset, text] : Ticks(m_axisValues.left, m_axisValues.right, area.width())) {
        const int x = left + offset, textWidth = font.horizontalAdvance(text);
        painter.drawLine(x, bottom, x, bottom + kTickLength);
        painter.drawText(std::min(x - textWidth / 2, width() - textWidth - 2), bottom + font.height() + 2, text);
    }
    for (const auto& [offset, text] : Ticks(m_axisValues.bottom, m_axisValues.top, area.height())) {
        const int y = bottom - offset;
        painter.drawLine(left - kTickLength, y, left, y);
        painter.drawText(left - kTickLength - font.horizontalAdvance(text) - 1,
                         std::max(y + font.capHeight() / 2, font.ascent()), text);
    }
}

void Graph::DrawCaption(QPainter& painter, const QRect& area) const
{
    const std::string name = m_loader.Description(0);
    if (name.empty())
        return;
    const QString caption = ToQString(name) + "* " + StandardText(m_loader.Data(0, m_loader.Current()));
    painter.drawText(area.x() + (area.width() - fontMetrics().horizontalAdvance(caption)) / 2,
                     area.y() + area.height() + kBorder + 2 * fontMetrics().ascent(), caption);
}

void Graph::mousePressEvent(QMouseEvent* event)
{
    m_click = event->pos();
    if (m_zoomMode == ZoomMode::Box)
        m_boxCorner = m_click;
    else if (m_zoomMode != ZoomMode::None)
        ZoomAround(unTranslate(*m_click), m_zoomMode == ZoomMode::In ? kZoomInStep : kZoomOutStep);
    update();
}

void Graph::mouseMoveEvent(QMouseEvent* event)
{
    m_click = event->pos();
    update();
}

void Graph::mouseReleaseEvent(QMouseEvent* event)
{
    m_click.reset();
    if (const auto corner = std::exchange(m_boxCorner, std::nullopt)) {
        const QPointF first = unTranslate(*corner), second = unTranslate(event->pos());
        m_zoomWindow = {first.x(), second.x(), second.y(), first.y()};
        m_zoomMode = ZoomMode::None;
        m_zoomFactor = 1;
    }
    Respond();
}

void Graph::ZoomAround(QPointF centre, double step)
{
    m_zoomFactor *= step;
    const auto [left, right, bottom, top] = Extent();
    const QPointF half = QPointF(right - left, top - bottom) * (0.5 / m_zoomFactor);
    m_zoomWindow = {centre.x() - half.x(), centre.x() + half.x(), centre.y() - half.y(), centre.y() + half.y()};
    Respond();
}

void Graph::ResetZoom()
{
    m_zoomFactor = 1;
    m_zoomWindow.reset();
    Respond();
}
