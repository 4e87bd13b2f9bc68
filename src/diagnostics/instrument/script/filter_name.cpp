#include "diagnostics/instrument/script/filter_name.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 4> kFilterKinds{"FILTER", "LOW_CUT_FILTER", "HIGH_CUT_FILTER",
                                                       "NOTCH_FREQUENCY"};

bool EndsWord(std::string_view text, std::size_t at)
{
    return at == text.size() || std::string_view(" \t\r\n").find(text[at]) != std::string_view::npos;
}

} // namespace

std::optional<int> ParseFilterName(std::string_view& cursor, std::span<const std::string> catalogueNames)
{
    const auto kindWord =
        std::ranges::find_if(kFilterKinds, [&](std::string_view word) { return cursor.starts_with(word); });
    if (kindWord == kFilterKinds.end())
        return std::nullopt;
    const std::size_t kind = kindWord->size();

    std::string text(cursor);
    if (kind < text.size())
        text[kind] = ' ';
    for (std::size_t index = 0; index < catalogueNames.size(); ++index) {
        const std::string& name = catalogueNames[index];
        if (name.empty() || !text.starts_with(name) || !EndsWord(text, name.size()))
            continue;
        std::size_t end = name.size();
        while (end < cursor.size() && (cursor[end] == ' ' || cursor[end] == '\t'))
            ++end;
        cursor.remove_prefix(end);
        return static_cast<int>(index);
    }
    return std::nullopt;
}
