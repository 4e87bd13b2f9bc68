#pragma once

#include <span>
#include <string_view>

// The first is the one that is sent when none is chosen at random.
std::span<const std::string_view> SampleSentences();
// Their fields are empty, cut short, out of range or no numbers.
std::span<const std::string_view> MalformedSentences();
