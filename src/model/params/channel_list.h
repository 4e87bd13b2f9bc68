#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The distinct channels that a text such as "3,8,11-15" or "3.8.11-15" names, in ascending order. Nothing, after a
// message to the operator, when it is malformed or names a channel above `channels`.
std::optional<std::vector<int>> ParseTriggerChannelList(std::string_view text, int channels);

// "3, 8, 11-15". One blank for an empty list.
std::string FormatChannelList(std::span<const int> channels);
