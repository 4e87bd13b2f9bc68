#include "widgets/drawing/bitmap_draw.h"
#include "widgets/drawing/sprites.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QImage Filled(int side, QColor color)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Red on the left, and the key colour on the right.
CBitmapObjectEx HalfRedSprite(int side = 20)
{
    QImage image = Filled(side, Qt::white);
    QPainter(&image).fillRect(0, 0, side / 2, side, Qt::red);
    CBitmapObjectEx sprite;
    sprite.LoadFromResource(image);
    return sprite;
}

TEST(Sprite, MovesWithoutATraceAtEveryScreenScale)
{
    for (const double ratio : {1.0, 1.5, 2.0}) {
        QImage map = Filled(200, Qt::blue);
        QPainter(&map).fillRect(0, 0, 200, 17, Qt::green);
        map.setDevicePixelRatio(ratio);
        QImage picture = map;
        CBitmapObjectEx sprite = HalfRedSprite();
        sprite.MoveTo(picture, -3, 5);
        sprite.MoveTo(picture, 41, 41);
        EXPECT_EQ(picture.pixelColor(QPoint(44, 44) * ratio), Qt::red);
        EXPECT_EQ(picture.pixelColor(QPoint(58, 44) * ratio), Qt::blue);
        EXPECT_TRUE(sprite.RestoreBackground(picture));
        EXPECT_TRUE(picture == map) << ratio;
        EXPECT_FALSE(sprite.RestoreBackground(picture));
    }
}

TEST(Sprite, BlendingLeavesTheImageAndItsTransparentPartAlone)
{
    QImage picture = Filled(40, Qt::blue);
    CBitmapObjectEx sprite = HalfRedSprite();
    sprite.DrawTransparent(picture, 0, 0, {.alpha = 128});
    EXPECT_NEAR(picture.pixelColor(2, 2).blue(), 128, 2);
    sprite.DrawTransparent(picture, 0, 0, {.alpha = 128, .fill = Qt::green});
    EXPECT_NEAR(picture.pixelColor(2, 2).green(), 128, 2);
    EXPECT_EQ(picture.pixelColor(18, 2), Qt::blue);
    sprite.DrawTransparent(picture, 0, 0);
    EXPECT_EQ(picture.pixelColor(2, 2), Qt::red);
}

TEST(Sprite, NeverShrinksToASpeck)
{
    for (const auto& [side, drawn] : {std::pair(100, 10), std::pair(20, 4), std::pair(3, 3)}) {
        CBitmapObjectEx sprite = HalfRedSprite(side);
        sprite.SetScale(0.1);
        EXPECT_EQ(sprite.DrawnSize(), QSize(drawn, drawn));
    }
}

struct BitmapDraw : testing::Test {
    BitmapDraw() { window.resize(300, 300); }

    // Whether the pass had to draw everything.
    bool Paint()
    {
        bool fullRedraw = false;
        buffer.BeginDraw(window, fullRedraw);
        QPainter painter(&screen);
        buffer.EndDraw(&painter);
        return fullRedraw;
    }

    QWidget window;
    CBitmapDraw buffer;
    QImage screen = Filled(300, Qt::black);
};

TEST_F(BitmapDraw, RedrawsOnlyWhenNewResizedOrInvalidated)
{
    EXPECT_TRUE(Paint());
    EXPECT_FALSE(Paint());
    window.resize(200, 300);
    EXPECT_TRUE(Paint());
    buffer.Invalidate();
    EXPECT_TRUE(Paint());
    EXPECT_FALSE(Paint());
}

TEST_F(BitmapDraw, TheTipStaysInsideAndLeavesNoTrace)
{
    buffer.DrawCursorTip(&window, 10, 10, "ch 1");
    const QRect oneLine = buffer.TipRect();
    EXPECT_GT(oneLine.left(), 10);

    buffer.DrawCursorTip(&window, 295, 295, "ch 1, 0.5 s\n+3 mV");
    EXPECT_TRUE(QRect(0, 0, 295, 295).contains(buffer.TipRect()));
    EXPECT_NEAR(buffer.TipRect().height(), 3 * oneLine.height(), 10);
    Paint();
    EXPECT_EQ(screen.pixelColor(buffer.TipRect().topLeft() + QPoint(1, 1)), QColor(255, 255, 194));

    buffer.DrawCursorTip(&window, 0, 0, "", true);
    Paint();
    EXPECT_TRUE(screen == Filled(300, Qt::white));
}

} // namespace
