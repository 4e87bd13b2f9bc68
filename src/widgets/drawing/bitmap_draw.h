#pragma once

#include <QImage>
#include <QStringList>
#include <string>

class QPainter;
class QWidget;

// The off-screen picture of a window, and the read-out box beside the cursor. In a paint event:
//
//     bool fullRedraw = false;
//     if (QImage* picture = m_buffer.BeginDraw(*this, fullRedraw); picture && fullRedraw)
//         DrawEverything(*picture);
//     QPainter painter(this);
//     m_buffer.EndDraw(&painter);
//
// A view whose picture is drawn on another thread hands it over with `SetPicture` and only calls `EndDraw`.
class CBitmapDraw {
public:
    enum class Preparation { Failed = -1, Created = 0, Kept = 1 };

    Preparation PrepareBuffer(const QWidget& window);

    // Null when there is no picture to be had. A new picture is white, and with `fill` so is an invalidated one.
    QImage* BeginDraw(const QWidget& window, bool& fullRedraw, bool fill = true);

    // Copies the picture and the tip to the target. Without a target the pass does not count.
    bool EndDraw(QPainter* target) { return EndDraw(target, m_picture); }
    // The same with a picture that another keeps, for a view whose window draws into a picture of its own.
    bool EndDraw(QPainter* target, const QImage& picture);

    void Invalidate() { m_valid = false; }
    void SetPicture(QImage picture);
    QImage& Picture() { return m_picture; }

    // Shows the text beside the cursor at (x, y), a line for each piece between commas and line feeds; an empty text
    // removes it too. The tip lies over the picture and never changes it.
    void DrawCursorTip(QWidget* window, int x, int y, const std::string& text, bool remove = false);

    // Empty while no tip is shown.
    QRect TipRect() const { return m_tipRect; }

private:
    void PaintTip(QPainter& painter) const;

    QImage m_picture;
    bool m_valid = false;
    QStringList m_tipLines;
    QRect m_tipRect;
};
