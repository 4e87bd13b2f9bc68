#include "model/config/channel_map.h"

#include "platform/text.h"

#include <fmt/printf.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kMappingCharacters = "0123456789 \t,-";

// Adds the numbers from `first` to `last`, up or down, that are not listed yet. False when they do not all fit.
bool AppendRange(std::vector<int>& list, int first, int last, int capacity)
{
    for (int number = first;; number += last > first ? 1 : -1) {
        if (std::ranges::find(list, number) == list.end()) {
            if (std::ssize(list) >= capacity)
                return false;
            list.push_back(number);
        }
        if (number == last)
            return true;
    }
}

} // namespace

ChannelMap::ChannelMap(std::span<const int> boardChannels)
{
    int placed = 0;
    const auto place = [&](int channel) {
        if (channel < 1 || channel > kMaxChannels || m_positionOfBoardChannel[channel - 1] != 0)
            return;
        m_boardChannelAtPosition[placed] = channel;
        m_positionOfBoardChannel[channel - 1] = ++placed;
    };
    std::ranges::for_each(boardChannels, place);
    for (int channel = 1; channel <= kMaxChannels; ++channel)
        place(channel);
}

std::variant<ChannelMap, std::string> ChannelMap::Parse(std::string_view text, int numChannels)
{
    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.find_first_not_of(kMappingCharacters) != text.npos)
        return "Invalid Channel Mapping String";

    std::vector<int> positions;
    int previous = 1;
    for (auto start = text.find_first_of(kDigits); start != text.npos; start = text.find_first_of(kDigits)) {
        const bool endsRange = text.find('-') < start;
        const int number = LeadingInt(text.substr(start));
        if (number < 1)
            return fmt::sprintf("%d is not a valid channel", number);
        if (!AppendRange(positions, endsRange ? previous : number, number, std::min(numChannels, kMaxChannels)))
            return "Too many channels specified in channel mapping\n";
        previous = number;
        text = TrimLeft(text.substr(start), kDigits);
    }

    std::vector<int> boardChannels(positions.size());
    int boardChannel = 0;
    for (const int position : positions) {
        if (position > std::ssize(positions))
            return "Duplicate channels found in mapping array.  Ignoring everything.\n";
        boardChannels[position - 1] = ++boardChannel;
    }
    return ChannelMap(boardChannels);
}
