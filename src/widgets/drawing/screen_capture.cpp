#include "widgets/drawing/screen_capture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QImage CaptureScreenRect(const QRect& rect)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect area = rect.isEmpty() ? QRect() : rect & primary->virtualGeometry();
    if (area.isEmpty())
        return {};

    QImage image(area.size() * primary->devicePixelRatio(), QImage::Format_RGB32);
    image.setDevicePixelRatio(primary->devicePixelRatio());
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen* screen : primary->virtualSiblings()) {
        const QRect shown = area & screen->geometry();
        if (shown.isEmpty())
            continue;
        const QPoint corner = shown.topLeft() - screen->geometry().topLeft();
        const QPixmap pixels = screen->grabWindow(0, corner.x(), corner.y(), shown.width(), shown.height());
        if (pixels.isNull())
            return {};
        painter.drawPixmap(shown.translated(-area.topLeft()), pixels);
    }
    painter.end();
    return image;
}

QImage CaptureWindowBitmap(QWidget* window, CaptureMode mode)
{
    if (!window)
        return {};
    QRect area(window->mapToGlobal(QPoint()), window->size());
    // The widget notes its frame at its last move or resize, which may come before the window manager framed it; its
    // window asks for the frame as it is now.
    if (mode == CaptureMode::WholeWindow && window->isWindow())
        area = window->windowHandle() ? window->windowHandle()->frameGeometry() : window->frameGeometry();
    const QImage image = CaptureScreenRect(area);
    return image.isNull() ? window->grab().toImage() : image;
}
