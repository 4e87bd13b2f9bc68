#include "geometry/setup/spread_drawing.h"

#include "geometry/setup/spread_table.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <fmt/format.h>

namespace {

constexpr int kSymbol = 10;
constexpr int kLabelGap = 10;
constexpr int kNumberDrop = 12;

QString Distance(double value)
{
    return QString::fromStdString(fmt::format("{:.2f}", value));
}

} // namespace

void DrawSpread(QPainter& painter, const QRect& area, const SpreadTable& table)
{
    painter.save();
    painter.fillRect(area, QColor(192, 192, 192));
    painter.setPen(Qt::black);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    const int n = table.Size();
    if (n < 2) {
        painter.restore();
        return;
    }
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = metrics.averageCharWidth() * 2;
    const int baseY = area.center().y();
    const int labelY = area.top() + area.height() / 4;

    const double first = table[0].position / 100.0;
    const double last = table[n - 1].position / 100.0;
    const double span = last - first;
    const double mean = span != 0 ? span / (n - 1) : 1;
    const double shot = table.Shot();
    const double width = area.width() - 2.0 * margin;

    // The drawn shot, and the scale in pixels per mean interval.
    double drawnShot = shot;
    bool far = false;
    double scale = width / (n - 1);
    double left = area.left() + margin;
    if (shot <= first) {
        if (first - shot > std::abs(span) / 5) {
            drawnShot = first - std::abs(span) / 5;
            far = true;
        }
        scale = width / (std::abs(first - drawnShot) / std::abs(mean) + n - 1);
        left += std::abs(first - drawnShot) / std::abs(mean) * scale;
    } else if (shot >= last) {
        if (shot - last > std::abs(span) / 5) {
            drawnShot = last + std::abs(span) / 5;
            far = true;
        }
        scale = width / (std::abs(drawnShot - last) / std::abs(mean) + n - 1);
    }
    const auto xOf = [&](double location) { return static_cast<int>(left + (location - first) / mean * scale); };
    const int shotX = xOf(drawnShot);
    const int firstX = xOf(first);
    const int lastX = xOf(last);

    painter.setPen(QPen(Qt::black));
    painter.drawLine(firstX, baseY, lastX, baseY);
    if (shot < first || shot > last) {
        painter.setPen(QPen(Qt::red, 1, far ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(shotX, baseY, shot < first ? firstX : lastX, baseY);
        painter.setPen(Qt::black);
        if (shot < first)
            painter.drawText(shotX + kLabelGap, labelY, Distance(first - shot));
        else
            painter.drawText(shotX - kLabelGap - metrics.horizontalAdvance(Distance(shot - last)), labelY,
                             Distance(shot - last));
    }

    int labelEnd = area.left() - metrics.averageCharWidth();
    painter.setBrush(Qt::white);
    for (int i = 0; i < n; ++i) {
        if (!IsRecorded(table[i].use))
            continue;
        const int x = xOf(table[i].position / 100.0);
        painter.setPen(Qt::black);
        painter.drawPolygon(
            QPolygon({{x, baseY}, {x - kSymbol / 2, baseY + kSymbol}, {x + kSymbol / 2, baseY + kSymbol}}));
        const QString number = QString::number(table[i].number);
        const int textX = x - metrics.horizontalAdvance(number) / 2;
        if (textX > labelEnd + metrics.averageCharWidth() / 2 &&
            textX + metrics.horizontalAdvance(number) < area.right()) {
            painter.drawText(textX, baseY + kSymbol + kNumberDrop + metrics.ascent() / 2, number);
            labelEnd = textX + metrics.horizontalAdvance(number);
        }
    }

    // The offsets to the phones on either side of a shot inside the spread.
    if (shot > first && shot < last) {
        int next = 0;
        while (next < n && table[next].position / 100.0 < shot)
            ++next;
        const QString ahead = Distance(table[next].position / 100.0 - shot);
        const QString behind = Distance(shot - table[next - 1].position / 100.0);
        if (shotX + kLabelGap + metrics.horizontalAdvance(ahead) < area.right())
            painter.drawText(shotX + kLabelGap, labelY, ahead);
        if (shotX - kLabelGap - metrics.horizontalAdvance(behind) >= area.left())
            painter.drawText(shotX - kLabelGap - metrics.horizontalAdvance(behind), labelY, behind);
    }
    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    painter.drawPolygon(
        QPolygon({{shotX, baseY}, {shotX - kSymbol / 2, baseY - kSymbol}, {shotX + kSymbol / 2, baseY - kSymbol}}));
    painter.restore();
}
