#include "widgets/drawing/saved_screen_area.h"

#include <QPainter>

namespace {

QRect ToDevice(const QRect& rect, qreal ratio)
{
    return QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
}

} // namespace

bool CSavedScreenArea::Save(const QImage& picture, const QRect& rect)
{
    const QRect area = ToDevice(rect, picture.devicePixelRatio());
    m_rect = rect;
    m_pixels = area.intersects(picture.rect()) && !rect.isEmpty() ? picture.copy(area) : QImage();
    m_pixels.setDevicePixelRatio(1);
    return !m_pixels.isNull();
}

bool CSavedScreenArea::Restore(QImage& picture, std::optional<QPoint> topLeft) const
{
    if (m_pixels.isNull())
        return false;
    // Device pixels go back one for one, also at a fractional scale.
    const qreal ratio = picture.devicePixelRatio();
    QPainter painter(&picture);
    painter.scale(1 / ratio, 1 / ratio);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(ToDevice({topLeft.value_or(m_rect.topLeft()), m_rect.size()}, ratio).topLeft(), m_pixels);
    return true;
}

void CSavedScreenArea::Free()
{
    m_pixels = {};
}
