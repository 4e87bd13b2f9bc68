#pragma once

#include <fmt/printf.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What stands in a log or a box for a text whose format is wrong or which is too long.
inline constexpr std::string_view kFormatError = "Message Format Error";

// printf that cannot throw: nothing when the format does not fit its arguments or the text exceeds the limit.
std::optional<std::string> TryFormatArgs(std::size_t limit, const char* format, fmt::printf_args arguments);

// The text, or kFormatError followed by the given line end.
template <class... Args>
std::string FormatLimited(std::size_t limit, std::string_view errorEnd, const char* format, const Args&... args)
{
    auto text = TryFormatArgs(limit, format, fmt::make_printf_args(args...));
    return text ? std::move(*text) : std::string(kFormatError).append(errorEnd);
}

// Where a dump or a report prints its lines: the error log, a file, a string. It adds no line end.
//
//     void Dump(const LineWriter& write) { write("m_nDelay =  %d%s", m_nDelay, "\n"); }
//     Dump(LineWriter::Into(text));
class LineWriter {
public:
    using Sink = std::function<void(std::string_view)>;

    explicit LineWriter(Sink sink) : m_sink(std::move(sink)) {}
    static LineWriter Into(std::string& text)
    {
        return LineWriter([&text](std::string_view line) { text += line; });
    }

    template <class... Args>
    void operator()(const char* format, const Args&... args) const
    {
        m_sink(FormatLimited(std::string::npos, "\n", format, args...));
    }

private:
    Sink m_sink;
};
