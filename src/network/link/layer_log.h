#pragma once

#include "core/logging/debug_switches.h"

#include <fmt/printf.h>

class CLogFile;

enum class LogLayer { Ether, Socket, Command };

// Each class of each layer has a file switch and a console switch among the debug features. Only the command layer
// tells received packets from other basic lines.
enum class LogClass { Error, Basic, Received, Extended };

// One network layer's view of the protocol log. A line that is switched off is not even formatted.
class LayerLog {
public:
    LayerLog(CLogFile& file, LogLayer layer) : m_file(file), m_layer(layer) {}

    bool Wants(LogClass lineClass) const { return static_cast<bool>(TargetsOf(lineClass)); }

    void Write(LogClass lineClass, const char* format, const auto&... args) const
    {
        Print(TargetsOf(lineClass), format, args...);
    }
    void Error(const char* format, const auto&... args) const { Write(LogClass::Error, format, args...); }
    void Basic(const char* format, const auto&... args) const { Write(LogClass::Basic, format, args...); }
    void Extended(const char* format, const auto&... args) const { Write(LogClass::Extended, format, args...); }

    // Errors that go to the file, or to the console, whatever its switch says.
    void Always(const char* format, const auto&... args) const
    {
        Print({true, TargetsOf(LogClass::Error).display}, format, args...);
    }
    void ErrorOnConsole(const char* format, const auto&... args) const
    {
        Print({TargetsOf(LogClass::Error).log, true}, format, args...);
    }

private:
    void Print(TraceTargets targets, const char* format, const auto&... args) const
    {
        if (targets)
            Put(targets, fmt::sprintf(format, args...));
    }

    TraceTargets TargetsOf(LogClass lineClass) const;
    void Put(TraceTargets targets, const std::string& text) const;

    CLogFile& m_file;
    LogLayer m_layer;
};
