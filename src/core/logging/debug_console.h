#pragma once

// The debug console is the terminal that the program was started from. Nothing is printed while it is closed.

#include "core/logging/line_writer.h"

// Of a formatted text for the console or a log file.
inline constexpr std::size_t kMaxDebugText = 1500;

void OpenDebugConsole();
void CloseDebugConsole();
bool IsDebugConsoleOpen();

// "[12/31/2026 23:59:59.99] ", with which every stamped line of every log begins.
std::string LogTimeStamp();

// To standard output, as it stands.
void PrintToConsole(std::string_view text);
// To standard error, behind a time stamp.
void PrintStampedToConsole(std::string_view text);

// Adds no line end.
template <class... Args>
void DebugConsolePrintf(const char* format, const Args&... args)
{
    if (IsDebugConsoleOpen())
        PrintStampedToConsole(FormatLimited(kMaxDebugText, "\n", format, args...));
}
