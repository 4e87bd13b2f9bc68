#include "diagnostics/instrument/analysis/analysis_words.h"

#include "platform/text.h"

#include <cmath>
#include <limits>

ScriptWords::ScriptWords(std::string_view line) : m_line(line), m_words(Tokens(line, " \t\r\n")) {}

std::string_view ScriptWords::Word(int index) const
{
    return index >= 0 && index < Count() ? m_words[static_cast<std::size_t>(index)] : std::string_view();
}

std::string_view ScriptWords::RestAfter(int index) const
{
    if (index + 1 >= Count() || index + 1 < 0)
        return {};
    const std::string_view next = m_words[static_cast<std::size_t>(index + 1)];
    return m_line.substr(static_cast<std::size_t>(next.data() - m_line.data()));
}

std::optional<std::vector<std::string_view>> AnalysisValues(std::string_view line, int required)
{
    const ScriptWords words(line);
    if (words.Count() < 2 + required)
        return std::nullopt;
    std::vector<std::string_view> values;
    for (int i = 2; i < words.Count(); ++i)
        values.push_back(words.Word(i));
    return values;
}

std::optional<double> LimitValue(std::string_view word)
{
    const double value = LeadingDouble(word);
    if (std::isnan(value) || std::abs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return value;
}
