#include "display/plot/pixel_lines.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool IsWhole(double value)
{
    return value == std::round(value) && std::abs(value) < 1 << 20;
}

} // namespace

std::optional<PixelLines> PixelLines::Of(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!painter.isActive() || !device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto& image = *static_cast<QImage*>(device);
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // A shared picture would be copied by the first write, away from the painter.
    if (!image.isDetached() || painter.testRenderHint(QPainter::Antialiasing) || painter.hasClipping() ||
        painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() || transform.m11() < 1 ||
        !IsWhole(transform.m11()) || !IsWhole(transform.dx()) || !IsWhole(transform.dy()))
        return std::nullopt;
    return PixelLines(image, static_cast<int>(transform.m11()),
                      QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy())));
}

PixelLines::PixelLines(QImage& image, int scale, QPoint shift)
    : m_bits(reinterpret_cast<std::uint32_t*>(image.bits())), m_stride(image.bytesPerLine() / 4),
      m_width(image.width()), m_height(image.height()), m_scale(scale), m_shift(shift)
{}

void PixelLines::Line(QPoint from, QPoint to)
{
    const QPoint a = ToDevice(from);
    const QPoint b = ToDevice(to);
    DeviceLine(a.x(), a.y(), b.x(), b.y());
}

void PixelLines::Polyline(std::span<const QPoint> points)
{
    if (points.size() == 1)
        Line(points[0], points[0]);
    for (std::size_t k = 1; k < points.size(); ++k)
        Line(points[k - 1], points[k]);
}

// Bresenham's walk from one end to the other; pixels outside the picture are passed over. A trace's segments are
// mostly within one row or between two neighbouring ones: a row's run is filled at once.
void PixelLines::DeviceLine(int x0, int y0, int x1, int y1)
{
    if (y0 == y1) {
        if (y0 < 0 || y0 >= m_height)
            return;
        const int from = std::max(std::min(x0, x1), 0);
        const int to = std::min(std::max(x0, x1), m_width - 1);
        if (from <= to)
            std::fill(m_bits + y0 * m_stride + from, m_bits + y0 * m_stride + to + 1, m_colour);
        return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x0 >= 0 && x0 < m_width && y0 >= 0 && y0 < m_height)
            m_bits[y0 * m_stride + x0] = m_colour;
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}
