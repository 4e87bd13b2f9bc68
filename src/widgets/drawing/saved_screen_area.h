#pragma once

#include <QImage>
#include <optional>

// A copy of a rectangle of a picture, with which a passing overlay is erased again. Here and in the sprites,
// coordinates are logical pixels, and no other painter may be active on the picture.
class CSavedScreenArea {
public:
    // False, with nothing saved, when the rectangle misses the picture.
    bool Save(const QImage& picture, const QRect& rect);
    // False when nothing is saved.
    bool Restore(QImage& picture, std::optional<QPoint> topLeft = {}) const;
    void Free();

private:
    QImage m_pixels;
    QRect m_rect;
};
