#include "diagnostics/instrument/script/channel_list.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

enum class Parity { All, Even, Odd };

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool Matches(Parity parity, int channel)
{
    return parity == Parity::All || (channel % 2 == 0) == (parity == Parity::Even);
}

// Reads the digits at the cursor. A number above every channel reads as one above the last.
int ReadNumber(std::string_view& text)
{
    long value = 0;
    while (!text.empty() && IsDigit(text.front())) {
        value = std::min<long>(value * 10 + (text.front() - '0'), kMaxChannels + 1);
        text.remove_prefix(1);
    }
    return static_cast<int>(value);
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view RestOfLine(std::string_view text)
{
    text = SkipBlanks(text);
    return text.empty() || IsLineEnd(text.front()) ? std::string_view() : text;
}

} // namespace

std::optional<ChannelList> ParseChannelList(std::string_view text)
{
    ChannelList list;
    if (text.starts_with("NONE")) {
        text.remove_prefix(4);
        if (!text.empty())
            text.remove_prefix(1);
        list.rest = RestOfLine(text);
        return list;
    }

    constexpr std::array<std::pair<std::string_view, Parity>, 3> kWords{
        {{"ALL", Parity::All}, {"EVEN", Parity::Even}, {"ODD", Parity::Odd}}};
    const auto word = std::ranges::find_if(kWords, [&](const auto& entry) { return text.starts_with(entry.first); });
    if (word == kWords.end())
        return std::nullopt;
    const Parity parity = word->second;
    text.remove_prefix(word->first.size());
    if (!text.empty()) {
        if (!IsBlank(text.front()) && !IsLineEnd(text.front()) && text.front() != ',')
            return std::nullopt;
        text.remove_prefix(1);
    }

    auto flag = [&](int first, int last) {
        for (int channel = first; channel <= last; ++channel)
            if (Matches(parity, channel))
                list.channels.set(channel - 1);
    };

    text = SkipBlanks(text);
    if (text.empty() || !IsDigit(text.front())) {
        if (!text.empty() && text.front() == ',')
            return std::nullopt;
        flag(1, kMaxChannels);
        list.rest = RestOfLine(text);
        return list;
    }

    while (true) {
        const int first = ReadNumber(text);
        if (first < 1 || first > kMaxChannels)
            return std::nullopt;
        int last = first;
        if (!text.empty() && text.front() == '-') {
            text.remove_prefix(1);
            if (text.empty() || !IsDigit(text.front()))
                return std::nullopt;
            last = std::min(ReadNumber(text), kMaxChannels);
        }
        if (!text.empty() && !IsBlank(text.front()) && !IsLineEnd(text.front()) && text.front() != ',')
            return std::nullopt;
        flag(first, last);

        text = SkipBlanks(text);
        if (!text.empty() && text.front() == ',') {
            // A comma promises a further range.
            text = SkipBlanks(text.substr(1));
            if (text.empty() || !IsDigit(text.front()))
                return std::nullopt;
            continue;
        }
        if (text.empty() || !IsDigit(text.front()))
            break;
    }
    list.rest = RestOfLine(text);
    return list;
}
