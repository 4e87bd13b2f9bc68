#pragma once

#include <QListWidget>

// A list of filters or scripts that asks for room in characters and lines, so that it follows the font and the scale,
// and that gives up to two thirds of its width where the screen is small, scrolling what no longer fits.
class ScriptList : public QListWidget {
public:
    ScriptList(int characters, int lines) : m_characters(characters), m_lines(lines) {}

    QSize sizeHint() const override { return Size(m_characters); }
    QSize minimumSizeHint() const override { return Size(m_characters / 3); }

private:
    QSize Size(int characters) const
    {
        const int frame = 2 * frameWidth();
        return {fontMetrics().averageCharWidth() * characters + frame,
                (fontMetrics().lineSpacing() + 2) * m_lines + frame};
    }

    int m_characters;
    int m_lines;
};
