#include "model/params/channel_list.h"

#include "core/operator/messages.h"
#include "model/limits.h"
#include "platform/text.h"

#include <set>

std::optional<std::vector<int>> ParseTriggerChannelList(std::string_view text, int channels)
{
    constexpr std::string_view kDigits = "0123456789";

    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.find_first_not_of("0123456789\t ,-.") != std::string_view::npos) {
        PostMessageBox("Enter String of the form \"3,8,11-15,25,35\" \nor \"3.8.11-15.25.35\" to select event trigger "
                       "channels");
        return std::nullopt;
    }

    std::set<int> list;
    int previous = 1;
    for (std::size_t start; (start = text.find_first_of(kDigits)) != std::string_view::npos;) {
        if (std::ssize(list) == kMaxChannels) {
            PostMessageBoxFmt({}, "Cannot specify more than %d trigger channels", kMaxChannels);
            return std::nullopt;
        }
        const int number = LeadingInt(text.substr(start));
        if (number < 1 || number > channels) {
            PostMessageBoxFmt({}, "%d is not a valid channel", number);
            return std::nullopt;
        }
        const bool endsRange = text.find('-') < start;
        const int other = endsRange ? previous : number;
        for (int channel = std::min(number, other); channel <= std::max(number, other); ++channel)
            list.insert(channel);
        previous = number;
        text = TrimLeft(text.substr(start), kDigits);
    }
    return std::vector(list.begin(), list.end());
}

std::string FormatChannelList(std::span<const int> channels)
{
    std::string text;
    for (std::size_t first = 0, last = 0; first < channels.size(); first = ++last) {
        while (last + 1 < channels.size() && channels[last + 1] == channels[last] + 1)
            ++last;
        text += (first > 0 ? ", " : "") + std::to_string(channels[first]);
        if (last > first)
            text += '-' + std::to_string(channels[last]);
    }
    return text.empty() ? " " : text;
}
