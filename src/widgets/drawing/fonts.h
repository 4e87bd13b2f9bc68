#pragma once

#include <QFont>

// For logs, read-outs and tables that line up by blanks.
inline QFont FixedFont(int points = 9)
{
    QFont font(QStringList{"Courier New", "DejaVu Sans Mono"}, points);
    font.setStyleHint(QFont::Monospace);
    return font;
}
