#include "core/logging/debug_console.h"

#include "platform/clock.h"
#include "platform/text.h"

#include <atomic>

namespace {

std::atomic<bool> consoleOpen = false;

void Print(std::FILE* stream, std::string_view text)
{
    if (!consoleOpen)
        return;
    const std::string utf8 = ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

} // namespace

void OpenDebugConsole()
{
    consoleOpen = true;
}

void CloseDebugConsole()
{
    consoleOpen = false;
}

bool IsDebugConsoleOpen()
{
    return consoleOpen;
}

std::string LogTimeStamp()
{
    const auto [time, milliseconds] = Clock::Local();
    return fmt::sprintf("[%02d/%02d/%d %02d:%02d:%02d.%02d] ", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900,
                        time.tm_hour, time.tm_min, time.tm_sec, milliseconds / 10);
}

void PrintToConsole(std::string_view text)
{
    Print(stdout, text);
}

void PrintStampedToConsole(std::string_view text)
{
    Print(stderr, LogTimeStamp().append(text));
}
