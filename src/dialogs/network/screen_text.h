#pragma once

#include <algorithm>
#include <string>

// The boards' texts end their lines as files do; an edit control wants line feeds alone.
inline std::string ForScreen(std::string text)
{
    std::erase(text, '\r');
    return text;
}
