#pragma once

#include <QColor>
#include <QPoint>
#include <QRgb>
#include <cstdint>
#include <optional>
#include <span>

class QImage;
class QPainter;

// One-pixel solid lines set straight into the pixels of the painter's 32-bit picture. The traces of a shot and of the
// noise monitor are thousands of short segments, and the raster engine's cost for each call, not the pixels, is most
// of their time. It stands in for the painter only where a line is drawn the same way: into an image of its own,
// without antialiasing, clip or transparency, at a whole scale and shift. Both ends of a line are drawn.
//
//     if (auto lines = PixelLines::Of(painter)) {
//         lines->SetColour(colour);
//         lines->Polyline(points);
//     } else {
//         painter.drawPolyline(points.data(), int(points.size()));
//     }
class PixelLines {
public:
    // Nothing when the painter must draw itself.
    static std::optional<PixelLines> Of(QPainter& painter);

    // An opaque colour.
    void SetColour(const QColor& colour) { m_colour = colour.rgb() | 0xff000000u; }
    // In the painter's coordinates.
    void Line(QPoint from, QPoint to);
    void Polyline(std::span<const QPoint> points);

private:
    PixelLines(QImage& image, int scale, QPoint shift);
    void DeviceLine(int x0, int y0, int x1, int y1);
    QPoint ToDevice(QPoint point) const { return point * m_scale + m_shift; }

    std::uint32_t* m_bits;
    std::ptrdiff_t m_stride; // in pixels
    int m_width;
    int m_height;
    int m_scale;
    QPoint m_shift;
    std::uint32_t m_colour = 0xff000000u;
};
