#include "model/record/filt.h"

#include "platform/text.h"

#include <fmt/printf.h>

bool CFilt::Parse(std::string_view text)
{
    const auto words = Tokens(text, " \r\n");
    if (words.size() < 2)
        return false;
    const int frequency = LeadingInt(words[1]);
    const int slope = words.size() > 2 ? LeadingInt(words[2]) : 0;

    if (words[1].starts_with("OUT"))
        *this = {};
    else if (words[0].starts_with("NOTCH_FREQUENCY"))
        *this = {FilterType::Notch, frequency, 0};
    else if (words[0].starts_with("HIGH_CUT_FILTER"))
        *this = {FilterType::HighCut, frequency, slope};
    else if (words[0].starts_with("LOW_CUT_FILTER"))
        *this = {FilterType::LowCut, frequency, slope};
    else
        return false;
    return true;
}

std::string CFilt::GetText() const
{
    switch (m_type) {
    case FilterType::None: return "OUT";
    case FilterType::LowCut: return fmt::sprintf("LOW_CUT_FILTER %d %d", m_nFrequency, m_nSlope);
    case FilterType::HighCut: return fmt::sprintf("HIGH_CUT_FILTER %d %d", m_nFrequency, m_nSlope);
    case FilterType::Notch: return fmt::sprintf("NOTCH_FREQUENCY %d", m_nFrequency);
    }
    return "INVALID FILTER";
}
