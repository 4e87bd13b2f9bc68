#include "display/plot/pixel_lines.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage White(QSize size, double ratio = 1)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

} // namespace

// Lines that the raster engine draws without any choice of pixels, straight into the picture: the same pixels, also
// where they leave the picture, and at twice the scale.
TEST(PixelLines, SetTheSamePixelsAsThePainterAndNoneOutsideThePicture)
{
    const struct {
        QPoint from, to;
    } lines[] = {
        {{3, 5}, {3, 5}},   {{2, 4}, {17, 4}},    {{17, 9}, {2, 9}},    {{6, 1}, {6, 18}},
        {{1, 1}, {12, 12}}, {{14, 2}, {4, 12}},   {{-30, 7}, {40, 7}},  {{9, -5}, {9, 30}},
        {{-4, -4}, {8, 8}}, {{30, 30}, {40, 40}}, {{-1, 20}, {25, 20}}, {{0, 0}, {19, 0}},
    };
    for (const auto& line : lines) {
        QImage ours = White({20, 20});
        QImage theirs = ours.copy();
        {
            QPainter painter(&ours);
            auto direct = PixelLines::Of(painter);
            ASSERT_TRUE(direct);
            direct->SetColour(Qt::blue);
            direct->Line(line.from, line.to);
        }
        {
            QPainter painter(&theirs);
            QPen pen(Qt::blue, 0);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawLine(line.from, line.to);
        }
        EXPECT_EQ(ours, theirs) << line.from.x() << "," << line.from.y() << " to " << line.to.x() << "," << line.to.y();
    }

    // At twice the scale a line is one device pixel wide, between the device pixels of its ends.
    QImage scaled = White({20, 20}, 2);
    {
        QPainter painter(&scaled);
        auto direct = PixelLines::Of(painter);
        ASSERT_TRUE(direct);
        direct->SetColour(Qt::blue);
        direct->Line({2, 3}, {2, 8});
    }
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            EXPECT_EQ(scaled.pixel(x, y) == QColor(Qt::blue).rgb(), x == 4 && y >= 6 && y <= 16) << x << "," << y;
}

TEST(PixelLines, LeaveToThePainterWhatItMustDrawItself)
{
    QImage image = White({20, 20});
    {
        QPainter painter(&image);
        EXPECT_TRUE(PixelLines::Of(painter));
        painter.setRenderHint(QPainter::Antialiasing);
        EXPECT_FALSE(PixelLines::Of(painter)) << "antialiased";
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(2, 2, 5, 5);
        EXPECT_FALSE(PixelLines::Of(painter)) << "clipped";
        painter.setClipping(false);
        painter.rotate(10);
        EXPECT_FALSE(PixelLines::Of(painter)) << "rotated";
        painter.resetTransform();
        painter.translate(0.5, 0);
        EXPECT_FALSE(PixelLines::Of(painter)) << "half a pixel over";
    }
    const QImage shared = image;
    QPainter painter(&image);
    EXPECT_TRUE(PixelLines::Of(painter)) << "the painter takes a copy of its own";
    QImage narrow(20, 20, QImage::Format_RGB16);
    QPainter other(&narrow);
    EXPECT_FALSE(PixelLines::Of(other)) << "not 32 bits a pixel";
}
