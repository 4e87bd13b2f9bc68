#pragma once

// The channel lists of test scripts: "ALL", "EVEN" or "ODD", then ranges such as "1-4,7" or, as they arrive after the
// cable parameters' substitution, "1-4 7"; or "NONE".

#include "model/limits.h"

#include <bitset>
#include <optional>
#include <string_view>

struct ChannelList {
    // Channel n at index n - 1.
    std::bitset<kMaxChannels> channels;
    // What follows the list, blanks and tabs skipped, such as "TERM"; empty when the line ends with the list.
    std::string_view rest;

    bool Has(int channel) const { return channel >= 1 && channel <= kMaxChannels && channels[channel - 1]; }
};

// A parity word without ranges stands for every channel of that parity. A range is n or n-m; its start lies in 1 to
// 1056, its end is capped at 1056. Commas separate ranges, and so does a blank before a digit; the list ends at the
// line's end or at the first word that does not begin with a digit. Nothing for a list that is malformed.
std::optional<ChannelList> ParseChannelList(std::string_view text);
