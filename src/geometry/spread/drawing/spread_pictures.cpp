#include "geometry/spread/drawing/spread_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>

namespace {

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QColor Greyed(QColor colour, bool grey)
{
    if (!grey)
        return colour;
    const int level = qGray(colour.rgb());
    return QColor(level, level, level);
}

void Triangle(QPainter& p, QRect box, bool up, QColor colour)
{
    const QPolygon points = up ? QPolygon({box.bottomLeft(), box.bottomRight(), QPoint(box.center().x(), box.top())})
                               : QPolygon({box.topLeft(), box.topRight(), QPoint(box.center().x(), box.bottom())});
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawPolygon(points);
}

// A pennant on a pole: the pole at x 0, the cloth to the right.
QImage Pennant(int width, int height, QColor cloth)
{
    QImage image = Blank(width, height);
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawLine(0, 0, 0, height - 1);
    const int clothHeight = std::max(height / 2, 4);
    p.setPen(cloth.darker(150));
    p.setBrush(cloth);
    p.drawPolygon(QPolygon({QPoint(1, 0), QPoint(width - 1, clothHeight / 2), QPoint(1, clothHeight)}));
    return image;
}

// A square flag, or a banner with stripes across it.
QImage Banner(int width, int height, std::initializer_list<QColor> stripes, bool across)
{
    QImage image = Blank(width, height);
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawLine(0, 0, 0, height - 1);
    const int clothHeight = height * 2 / 3;
    const QRect cloth(1, 0, width - 1, clothHeight);
    const int count = static_cast<int>(stripes.size());
    int i = 0;
    for (const QColor& colour : stripes) {
        const QRect part = across ? QRect(cloth.left(), cloth.top() + cloth.height() * i / count, cloth.width(),
                                          cloth.height() / count + 1)
                                  : QRect(cloth.left() + cloth.width() * i / count, cloth.top(),
                                          cloth.width() / count + 1, cloth.height());
        p.fillRect(part, colour);
        ++i;
    }
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cloth.adjusted(0, 0, -1, -1));
    return image;
}

QImage Bar(int width, int height, QColor colour)
{
    QImage image = Blank(width, height);
    QPainter(&image).fillRect(image.rect(), colour);
    return image;
}

void Person(QPainter& p, int x, int y, int height, int pose, QColor coat)
{
    const int head = std::max(height / 6, 2);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(230, 190, 150));
    p.drawEllipse(QPoint(x, y + head + 2), head / 2 + 1, head / 2 + 1);
    p.setBrush(QColor(90, 60, 20));
    p.drawRect(x - head, y + 1, head * 2, 1); // the wide hat
    p.setBrush(coat);
    const int body = y + head * 2 + 2;
    p.drawRect(x - 2, body, 4, height / 3);
    const int hip = body + height / 3;
    const int stride = pose == 0 ? 0 : (pose == 1 ? 3 : -3);
    p.drawLine(x, hip, x - stride, y + height - 1);
    p.drawLine(x, hip, x + stride, y + height - 1);
}

} // namespace

namespace SpreadPictures {

QImage Unit(UnitLook look)
{
    QImage image = Blank(48, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor body;
    switch (look) {
    case UnitLook::Normal: body = QColor(240, 200, 0); break;
    case UnitLook::Error: body = QColor(220, 30, 30); break;
    case UnitLook::Inactive: body = QColor(235, 230, 200); break;
    case UnitLook::Warning: body = QColor(255, 140, 0); break;
    }
    p.setPen(QPen(QColor(50, 50, 50), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 8, 44, 30), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(16, 2, 16, 8), 3, 3); // the handle
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(8, 16, 32, 4));
    return image;
}

QImage Flag(int type)
{
    switch (type) {
    case 1: return Pennant(16, 28, QColor(220, 0, 0));
    case 2: return Pennant(16, 28, QColor(255, 140, 0));
    case 3: return Pennant(16, 28, QColor(0, 200, 220));
    case 4: return Pennant(16, 28, QColor(0, 60, 220));
    case 5: return Pennant(16, 28, QColor(220, 0, 220));
    case 6: return Banner(31, 48, {QColor(250, 220, 0)}, true);
    case 7: return Pennant(7, 17, QColor(250, 220, 0));
    case 8: return Pennant(7, 17, QColor(0, 170, 0));
    case 9: return Pennant(7, 17, QColor(220, 0, 0));
    case 10: return Pennant(7, 17, QColor(0, 60, 220));
    // Banners of the crew's own colours.
    case 11: return Banner(75, 51, {QColor(0, 90, 160), QColor(240, 240, 240), QColor(0, 90, 160)}, true);
    case 12: return Banner(38, 33, {QColor(0, 90, 160), QColor(240, 240, 240), QColor(0, 90, 160)}, true);
    case 13: return Banner(32, 48, {QColor(180, 20, 40), QColor(245, 245, 245), QColor(180, 20, 40)}, true);
    case 14: return Banner(16, 28, {QColor(180, 20, 40), QColor(245, 245, 245), QColor(180, 20, 40)}, true);
    case 15: return Banner(23, 48, {QColor(0, 50, 150), QColor(245, 245, 245), QColor(220, 30, 40)}, false);
    case 16: return Banner(12, 28, {QColor(0, 50, 150), QColor(245, 245, 245), QColor(220, 30, 40)}, false);
    case 17: return Banner(32, 48, {QColor(220, 20, 30), QColor(245, 245, 245), QColor(220, 20, 30)}, false);
    case 18: return Banner(16, 28, {QColor(220, 20, 30), QColor(245, 245, 245), QColor(220, 20, 30)}, false);
    default: return Pennant(16, 28, QColor(0, 170, 0));
    }
}

QImage Selection()
{
    return Bar(8, 8, QColor(0, 128, 128));
}

QImage Channel(ChannelMode mode, bool highGain)
{
    QColor colour;
    switch (mode) {
    case ChannelMode::Data: colour = QColor(0, 180, 0); break;
    case ChannelMode::Aux: colour = QColor(140, 0, 0); break;
    case ChannelMode::Pilot: colour = QColor(220, 0, 220); break;
    case ChannelMode::Inactive: colour = QColor(150, 150, 150); break;
    case ChannelMode::Wacker: colour = QColor(128, 128, 0); break;
    default: return {};
    }
    QImage image = Blank(8, 8);
    QPainter p(&image);
    Triangle(p, QRect(0, 0, 7, 7), highGain, colour);
    return image;
}

QImage FrozenMark(bool highGain)
{
    QImage image = Blank(4, 8);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 230));
    p.drawPolygon(highGain ? QPolygon({QPoint(0, 7), QPoint(3, 7), QPoint(0, 0)})
                           : QPolygon({QPoint(0, 0), QPoint(3, 0), QPoint(0, 7)}));
    return image;
}

QImage ThresholdMarker(bool dragging)
{
    if (dragging)
        return Selection();
    QImage image = Blank(8, 8);
    QPainter p(&image);
    Triangle(p, QRect(0, 0, 7, 7), true, QColor(220, 0, 220));
    return image;
}

QImage Battery(BatteryLook look)
{
    QImage image = Blank(32, 28);
    QPainter p(&image);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(1, 5, 29, 21);
    p.fillRect(10, 2, 4, 3, QColor(40, 40, 40));
    p.fillRect(18, 2, 4, 3, QColor(40, 40, 40));
    QColor bolt;
    switch (look) {
    case BatteryLook::Good: bolt = QColor(16, 176, 16); break;
    case BatteryLook::Low: bolt = QColor(228, 12, 12); break;
    case BatteryLook::Fair: bolt = QColor(238, 206, 10); break;
    case BatteryLook::Empty: return image;
    }
    p.setPen(bolt.darker(150));
    p.setBrush(bolt);
    p.drawPolygon(
        QPolygon({QPoint(18, 7), QPoint(10, 17), QPoint(15, 17), QPoint(12, 25), QPoint(21, 14), QPoint(16, 14)}));
    return image;
}

QImage Shot(int type, bool grey)
{
    switch (type) {
    case 0: { // a hammer
        QImage image = Blank(28, 32);
        QPainter p(&image);
        p.fillRect(12, 8, 4, 23, Greyed(QColor(150, 90, 30), grey));
        p.fillRect(4, 2, 20, 8, Greyed(QColor(70, 70, 80), grey));
        return image;
    }
    case 2: { // a plunger wired to dynamite
        QImage image = Blank(31, 32);
        QPainter p(&image);
        p.fillRect(2, 14, 12, 16, Greyed(QColor(120, 80, 40), grey));
        p.fillRect(6, 4, 4, 10, Greyed(QColor(60, 60, 60), grey));
        p.fillRect(2, 3, 12, 3, Greyed(QColor(60, 60, 60), grey));
        p.setPen(Greyed(QColor(200, 0, 0), grey));
        p.drawLine(14, 22, 22, 22);
        p.fillRect(20, 12, 10, 18, Greyed(QColor(210, 30, 30), grey));
        return image;
    }
    case 3: { // a weight drop
        QImage image = Blank(29, 32);
        QPainter p(&image);
        Person(p, 8, 4, 27, 0, Greyed(QColor(200, 40, 40), grey));
        p.fillRect(18, 2, 2, 24, Greyed(QColor(80, 80, 80), grey));
        p.fillRect(15, 22, 9, 8, Greyed(QColor(60, 60, 60), grey));
        return image;
    }
    case 4: { // a star burst
        QImage image = Blank(18, 18);
        QPainter p(&image);
        p.setPen(QPen(Greyed(QColor(255, 110, 0), grey), 2));
        for (int i = 0; i < 8; ++i) {
            const double angle = i * 3.14159265 / 4;
            p.drawLine(QPointF(9, 9), QPointF(9 + 8 * std::cos(angle), 9 + 8 * std::sin(angle)));
        }
        return image;
    }
    case 5: return Bar(8, 4, Greyed(QColor(200, 0, 0), grey));
    default: { // a field vehicle
        QImage image = Blank(32, 23);
        QPainter p(&image);
        p.setPen(QColor(30, 30, 30));
        p.setBrush(Greyed(QColor(30, 110, 200), grey));
        p.drawRect(1, 6, 29, 10);
        p.drawRect(18, 1, 10, 6);
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QPoint(7, 18), 4, 4);
        p.drawEllipse(QPoint(24, 18), 4, 4);
        return image;
    }
    }
}

QImage PC(int type, bool grey)
{
    if (type == 1)
        return Bar(8, 4, Greyed(QColor(0, 0, 200), grey));
    QImage image = Blank(32, 32);
    QPainter p(&image);
    p.setPen(QColor(30, 30, 30));
    p.setBrush(Greyed(QColor(70, 70, 90), grey));
    p.drawRect(4, 4, 23, 17);
    p.fillRect(6, 6, 20, 14, Greyed(QColor(60, 140, 220), grey));
    p.setBrush(Greyed(QColor(120, 120, 130), grey));
    p.drawPolygon(QPolygon({QPoint(4, 22), QPoint(27, 22), QPoint(31, 29), QPoint(0, 29)}));
    return image;
}

QImage Figure(int frame)
{
    QImage image = Blank(16, 22);
    QPainter p(&image);
    Person(p, 8, 0, 21, frame % 3, QColor(200, 30, 30));
    return image;
}

QImage AnimationStrip()
{
    QImage image = Blank(249, 28);
    QPainter p(&image);
    // Two running moose, then eight walkers.
    for (int i = 0; i < 2; ++i) {
        const int x = 4 + i * 44;
        p.setPen(QColor(60, 35, 15));
        p.setBrush(QColor(110, 70, 30));
        p.drawEllipse(x + 4, 8, 26, 11);
        p.drawEllipse(x + 28, 4, 10, 7);
        p.drawLine(x + 8, 18, x + 4, 27);
        p.drawLine(x + 12, 18, x + 16, 27);
        p.drawLine(x + 24, 18, x + 22, 27);
        p.drawLine(x + 28, 18, x + 32, 27);
        p.drawLine(x + 32, 4, x + 28, 0);
        p.drawLine(x + 34, 4, x + 38, 0);
    }
    for (int i = 0; i < 8; ++i)
        Person(p, 98 + i * 19, 5, 22, i % 3, QColor(200, 30, 30));
    return image;
}

} // namespace SpreadPictures
