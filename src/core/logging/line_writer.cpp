#include "core/logging/line_writer.h"

std::optional<std::string> TryFormatArgs(std::size_t limit, const char* format, fmt::printf_args arguments)
{
    try {
        std::string text = fmt::vsprintf(fmt::string_view(format), arguments);
        if (text.size() > limit)
            return std::nullopt;
        return text;
    } catch (const fmt::format_error&) {
        return std::nullopt;
    }
}
