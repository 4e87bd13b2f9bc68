#include "geometry/refraction/refraction_plots.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <fmt/printf.h>

namespace {

const QColor kLayerColours[DelqaResult::kMostLayers] = {
    Qt::blue, Qt::green, QColor(255, 255, 0), QColor(255, 128, 0), Qt::red, QColor(160, 0, 160)};

QString Text(const std::string& text)
{
    return QString::fromLatin1(text.c_str());
}

// The box of a plot, its axes and their ticks, and the scales from values to pixels.
struct Frame {
    QRect area;
    int cw = 8, ch = 12;
    int x0 = 0, y0 = 0, w = 1, h = 1;
    ValueRange vertical, horizontal;
    bool downward = false; // depths grow downward, times upward

    double X(double value) const
    {
        return x0 + (value - horizontal.low) * w / std::max(1e-9, double(horizontal.high - horizontal.low));
    }
    double Y(double value) const
    {
        const double scaled = (value - vertical.low) * h / std::max(1e-9, double(vertical.high - vertical.low));
        return downward ? y0 + scaled : y0 + h - scaled;
    }
};

Frame DrawFrame(QPainter& painter, const QRect& area, const std::string& title, ValueRange vertical,
                ValueRange horizontal, bool downward, const std::string& verticalTitle,
                const std::string& horizontalTitle, bool legend)
{
    const QFontMetrics metrics = painter.fontMetrics();
    Frame f;
    f.area = area;
    f.cw = std::max(1, metrics.averageCharWidth());
    f.ch = std::max(1, metrics.height());
    // The legend's texts are wider than its boxes; the axis title stands clear of the tick labels.
    const int legendRoom = legend ? std::max(3 * f.ch, metrics.horizontalAdvance("in ft/sec") + 2 * f.cw) : 0;
    f.x0 = area.left() + 6 * f.cw;
    f.y0 = area.top() + 3 * f.ch;
    f.h = std::max(1, area.height() - 3 * f.ch - 5 * f.ch / 2);
    f.w = std::max(1, area.width() - 7 * f.cw - legendRoom);
    f.vertical = vertical;
    f.horizontal = horizontal;
    f.downward = downward;

    painter.setPen(Qt::black);
    painter.drawText(QRect(area.left(), area.top(), area.width() - legendRoom, f.ch), Qt::AlignHCenter, Text(title));
    painter.drawRect(f.x0, f.y0, f.w, f.h);

    const double vStep = TickStep(vertical.low, vertical.high);
    int lastLabel = std::numeric_limits<int>::min() / 2;
    for (double v = vStep * std::trunc(vertical.low / vStep); v < std::trunc(vertical.high); v += vStep) {
        if (v < vertical.low)
            continue;
        const int y = static_cast<int>(f.Y(v));
        painter.drawLine(f.x0 - f.cw / 2, y, f.x0 + f.cw / 2, y);
        painter.drawLine(f.x0 + f.w - f.cw / 2, y, f.x0 + f.w + f.cw / 2, y);
        if (std::abs(y - lastLabel) >= f.ch / 2 + 3) {
            painter.drawText(QRect(area.left(), y - f.ch / 2, f.x0 - f.cw - area.left(), f.ch),
                             Qt::AlignRight | Qt::AlignVCenter, Text(fmt::sprintf("%d", static_cast<int>(v))));
            lastLabel = y;
        }
    }
    const double hStep = TickStep(horizontal.low, horizontal.high);
    int lastCentre = std::numeric_limits<int>::min() / 2;
    for (double v = hStep * std::trunc(horizontal.low / hStep); v < std::trunc(horizontal.high); v += hStep) {
        if (v < horizontal.low)
            continue;
        const int x = static_cast<int>(f.X(v));
        painter.drawLine(x, f.y0 - f.cw / 2, x, f.y0 + f.cw / 2);
        painter.drawLine(x, f.y0 + f.h - f.cw / 2, x, f.y0 + f.h + f.cw / 2);
        const QString label = Text(fmt::sprintf("%d", static_cast<int>(v)));
        const int width = metrics.horizontalAdvance(label);
        if (x - lastCentre >= width + 5) {
            painter.drawText(QRect(x - width, f.y0 + f.h + f.ch / 2, 2 * width, f.ch), Qt::AlignHCenter, label);
            lastCentre = x;
        }
    }
    // The vertical title one letter a line down the left edge.
    const int top = f.y0 + f.h / 2 - static_cast<int>(verticalTitle.size()) * f.ch / 2;
    for (std::size_t i = 0; i < verticalTitle.size(); ++i)
        painter.drawText(QRect(area.left(), top + static_cast<int>(i) * f.ch, f.cw * 2, f.ch), Qt::AlignLeft,
                         QString(QChar::fromLatin1(verticalTitle[i])));
    painter.drawText(QRect(f.x0, f.y0 + f.h + 3 * f.ch / 2, f.w, f.ch), Qt::AlignHCenter, Text(horizontalTitle));
    return f;
}

std::string Positions(bool metric)
{
    return metric ? "POSITION IN METERS" : "POSITION IN FEET";
}

void DrawCode(QPainter& painter, const Frame& f, QPointF at, const std::string& text, bool inverted, QColor colour)
{
    const QRect box(static_cast<int>(at.x()) - f.cw, static_cast<int>(at.y()) - f.ch / 2, 2 * f.cw, f.ch);
    if (inverted) {
        painter.fillRect(box, colour);
        painter.setPen(Qt::white);
    } else {
        painter.setPen(colour);
    }
    painter.drawText(box, Qt::AlignCenter, Text(text));
}

} // namespace

double TickStep(double low, double high)
{
    const double span = high - low;
    for (double decade = 1;; decade *= 10)
        for (const double step : {1.0, 2.0, 5.0})
            if (span / (step * decade) < 20)
                return step * decade;
}

void DrawTimeDistance(QPainter& painter, const QRect& area, const RefractionSpread& spread,
                      const TimeDistanceView& view)
{
    painter.save();
    const Frame f = DrawFrame(painter, area, "TIME - DISTANCE PLOT", view.times, view.locations, false, "TIME IN MSEC",
                              Positions(view.metric), false);
    const int slotCount = spread.stationCount + (spread.startPseudo ? 0 : 1);
    const auto point = [&f](const RefractionStation& s) { return QPointF(f.X(s.location), f.Y(s.timeMs)); };

    for (int k = 0; k < spread.shotCount; ++k) {
        const RefractionShot& shot = *spread.shots.at(static_cast<std::size_t>(k));
        const auto line = [&](int from, int to, int step) {
            QPolygonF polyline;
            for (int slot = from; slot != to + step; slot += step)
                if (slot >= 0 && slot < slotCount && shot.Slot(slot).picked)
                    polyline << point(shot.Slot(slot));
            painter.setPen(Qt::darkGray);
            painter.drawPolyline(polyline);
        };
        if (shot.order.kind == OffsetOrder::Kind::Split && shot.order.split > 0) {
            line(shot.order.split, slotCount - 1, 1);
            line(shot.order.split - 1, 0, -1);
        } else {
            line(0, slotCount - 1, 1);
        }
        const bool current = !view.printing && k == view.currentShot;
        for (int slot = 0; slot < slotCount; ++slot) {
            const RefractionStation& station = shot.Slot(slot);
            if (!station.picked)
                continue;
            const std::string code =
                current && view.group && slot == view.groupStart ? "#" : fmt::sprintf("%d", station.layer);
            DrawCode(painter, f, point(station), code, current && slot == view.currentSlot,
                     current ? QColor(Qt::blue) : QColor(Qt::black));
        }
        if (view.printing && shot.location >= view.locations.low && f.X(shot.location) < f.x0 + f.w - 2 * f.cw) {
            painter.setPen(Qt::black);
            painter.drawText(QPointF(f.X(shot.location), f.y0 - f.ch / 2.0),
                             Text(fmt::sprintf("*%c", static_cast<char>('A' + k))));
        }
    }

    // The current shot's stations marked above the box, with their numbers where they do not crowd.
    if (view.currentShot >= 0 && view.currentShot < spread.shotCount) {
        const RefractionShot& shot = *spread.shots.at(static_cast<std::size_t>(view.currentShot));
        painter.setPen(Qt::black);
        int lastRight = std::numeric_limits<int>::min() / 2;
        const QFontMetrics metrics = painter.fontMetrics();
        for (int slot = 0; slot < slotCount; ++slot) {
            const RefractionStation& station = shot.Slot(slot);
            if (!station.picked)
                continue;
            const double x = f.X(station.location);
            const double tip = f.y0 - f.ch / 2.0;
            const QPointF triangle[] = {{x - f.cw / 2.0, tip - f.cw}, {x + f.cw / 2.0, tip - f.cw}, {x, tip}};
            painter.drawPolygon(triangle, 3);
            const QString number = Text(fmt::sprintf("%d", station.number));
            const int width = metrics.horizontalAdvance(number);
            if (static_cast<int>(x) - width > lastRight) {
                painter.drawText(QRect(static_cast<int>(x) - width / 2, area.top() + f.ch, width, f.ch),
                                 Qt::AlignCenter, number);
                lastRight = static_cast<int>(x) + width / 2;
            }
        }
    }
    painter.restore();
}

void DrawDepthPlot(QPainter& painter, const QRect& area, const DelqaResult& result, int plot)
{
    painter.save();
    const bool second = plot == 2;
    const Frame f = DrawFrame(painter, area, second ? "DEPTH PLOT 2" : "DEPTH PLOT 1",
                              {result.depthLow, result.depthHigh}, {result.locationLow, result.locationHigh}, true,
                              result.metric ? "DEPTH IN METERS" : "DEPTH IN FEET", Positions(result.metric), second);
    const auto polyline = [&f](const std::vector<DelqaResult::Point>& points) {
        QPolygonF line;
        for (const DelqaResult::Point& p : points)
            line << QPointF(f.X(p.location), f.Y(p.depth));
        return line;
    };
    for (std::size_t i = 0; i < result.layers.size(); ++i) {
        const QPolygonF line = polyline(result.layers[i]);
        if (second && !line.isEmpty()) {
            QPolygonF filled = line;
            filled << QPointF(line.back().x(), f.y0 + f.h) << QPointF(line.front().x(), f.y0 + f.h);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kLayerColours[i % DelqaResult::kMostLayers]);
            painter.drawPolygon(filled);
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
    if (!second) {
        for (const DelqaResult::Symbol& symbol : result.symbols)
            if (!symbol.text.starts_with('>'))
                painter.drawText(
                    QRectF(f.X(symbol.at.location) - 4 * f.cw, f.Y(symbol.at.depth) - f.ch / 2.0, 8 * f.cw, f.ch),
                    Qt::AlignCenter, Text(symbol.text));
    } else {
        const int x = f.x0 + f.w + f.cw;
        painter.drawText(QPoint(x, f.y0), "Velocity");
        painter.drawText(QPoint(x, f.y0 + f.ch), result.metric ? "in m/sec" : "in ft/sec");
        for (std::size_t i = 0; i < result.velocities.size(); ++i) {
            const int y = 3 * static_cast<int>(i) * f.ch + 2 * f.y0;
            painter.fillRect(QRect(x, y, 3 * f.cw, f.ch), kLayerColours[i % DelqaResult::kMostLayers]);
            painter.drawRect(QRect(x, y, 3 * f.cw, f.ch));
            painter.drawText(QPoint(x, y + f.ch + f.ch / 2 + f.ch / 2), Text(fmt::sprintf("%g", result.velocities[i])));
        }
    }
    painter.restore();
}
