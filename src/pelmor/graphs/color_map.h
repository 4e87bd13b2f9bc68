#pragma once

#include <QColor>

// From magenta through blue, cyan, green and yellow to red; or from light grey to black.
class ColorMap {
public:
    explicit ColorMap(bool color) : m_color(color) {}

    int length() const { return m_color ? 1276 : 240; }

    // For an index below length().
    QColor MAP(int i) const
    {
        if (!m_color)
            return {240 - i, 240 - i, 240 - i};
        if (i <= 255)
            return {255 - i, 0, 255};
        if (i <= 510)
            return {0, i - 255, 255};
        if (i <= 765)
            return {0, 255, 765 - i};
        if (i <= 1020)
            return {i - 765, 255, 0};
        return {255, 1275 - i, 0};
    }

private:
    bool m_color;
};
