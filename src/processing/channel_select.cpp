#include "processing/channel_select.h"

#include "platform/archive.h"
#include "processing/parameters.h"

#include <fmt/printf.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace {

constexpr const char* kTextKey = "m_sChannelsSelected";

// `line` holds only digits, separators and range marks.
SelectionResult MarkListedChannels(std::string_view line, std::vector<bool>& flags)
{
    const auto capacity = std::ssize(flags);
    std::ptrdiff_t listed = 0;
    int previous = 1;
    bool inRange = false;
    for (const char *at = line.data(), *end = at + line.size(); at != end;) {
        if (*at < '0' || *at > '9') {
            inRange |= *at++ == '-';
            continue;
        }
        int number = std::numeric_limits<int>::max(); // stays when the digits overflow
        at = std::from_chars(at, end, number).ptr;
        if (number < 1)
            return SelectionResult::InvalidChannel;

        const int from = inRange ? previous : number;
        const std::ptrdiff_t low = std::min(from, number), high = std::max(from, number);
        listed += high - low + 1;
        if (listed > capacity)
            return SelectionResult::TooManyChannels;
        for (auto channel = low; channel <= std::min(high, capacity); ++channel)
            flags[channel - 1] = true;
        previous = number;
        inRange = false;
    }
    return SelectionResult::List;
}

} // namespace

SelectionResult CChannelSelect::SetText(std::string text)
{
    m_sChannelsSelected = std::move(text);
    return ComputeSelection();
}

SelectionResult CChannelSelect::ComputeSelection(int maxChannel)
{
    m_ChannelFlags.assign(std::max<std::ptrdiff_t>(std::ssize(m_ChannelFlags), maxChannel), false);
    const SelectionResult result = Parse(maxChannel);
    m_bChannelSelectionComputed = IsValid(result);
    m_bAllChannelSelected = result == SelectionResult::All;
    if (!m_bChannelSelectionComputed)
        m_ChannelFlags.assign(m_ChannelFlags.size(), false);
    m_iTotalChannelToFilter = m_bAllChannelSelected
                                  ? maxChannel
                                  : static_cast<int>(std::count(m_ChannelFlags.begin(), m_ChannelFlags.end(), true));
    return result;
}

SelectionResult CChannelSelect::Parse(int maxChannel)
{
    if (m_sChannelsSelected.empty())
        return SelectionResult::Empty;
    if (maxChannel < 1)
        return SelectionResult::InvalidMaximum;

    std::string_view line = m_sChannelsSelected.c_str();
    line = line.substr(0, line.find_first_of("\r\n"));
    if (const auto other = line.find_first_not_of("0123456789 \t,-"); other != line.npos)
        return line[other] == '*' ? SelectionResult::All : SelectionResult::InvalidCharacter;
    return MarkListedChannels(line, m_ChannelFlags);
}

bool CChannelSelect::IsSelected(int channel) const
{
    return m_bAllChannelSelected ||
           (channel >= 1 && channel <= std::ssize(m_ChannelFlags) && m_ChannelFlags[channel - 1]);
}

CChannelSelect& CChannelSelect::CopyFrom(const CChannelSelect& other)
{
    SetText(other.GetText());
    return *this;
}

void CChannelSelect::Serialize(Archive& ar)
{
    ar.Version(1);
    SerializeText(ar);
}

void CChannelSelect::SerializeText(Archive& ar)
{
    std::string text = GetText();
    ar.Field(text);
    if (ar.IsLoading())
        SetText(std::move(text));
}

bool CChannelSelect::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    std::string text = GetText();
    return SaveParameters({{kTextKey, &text}}, store, section, prefix);
}

bool CChannelSelect::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    std::string text;
    if (!LoadParameters({{kTextKey, &text}}, store, section, prefix))
        return false;
    SetText(std::move(text));
    return true;
}

std::vector<std::string> CChannelSelect::DumpLines() const
{
    return {fmt::sprintf("m_sChannelsSelected =  %s", m_sChannelsSelected),
            fmt::sprintf("m_bAllChannelSelected =  %d", m_bAllChannelSelected),
            fmt::sprintf("m_bChannelSelectionComputed =  %d", m_bChannelSelectionComputed),
            fmt::sprintf("m_iMaxChannelNumber =  %d", m_ChannelFlags.size()),
            fmt::sprintf("m_iTotalChannelToFilter =  %d", m_iTotalChannelToFilter)};
}
