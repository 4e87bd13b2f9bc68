#pragma once

// Between the system's Windows-1252 texts and Qt's.

#include "platform/text.h"

#include <QString>

inline QString ToQString(std::string_view text)
{
    return QString::fromStdString(ToUtf8(text));
}

inline std::string FromQString(const QString& text)
{
    return FromUtf8(text.toStdString());
}
