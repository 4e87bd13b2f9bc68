#pragma once

// Small routines for parsers and for texts of a fixed layout. This header needs no library.

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

// Copies at most count characters, as far as they fit, and no terminating zero. Gives the room after them.
inline std::span<char> CopyStringMaxReturnEnd(std::span<char> destination, std::string_view source, std::size_t count)
{
    return destination.subspan(source.copy(destination.data(), std::min(count, destination.size())));
}

// Copies what fits with a terminating zero. Gives the room from that zero on, where more text can be appended.
inline std::span<char> CopyStringReturnEnd(std::span<char> destination, std::string_view source)
{
    if (destination.empty())
        return destination;
    const auto rest = CopyStringMaxReturnEnd(destination, source, destination.size() - 1);
    rest.front() = '\0';
    return rest;
}

// What follows the first word and the blanks and tabs after it.
constexpr std::string_view SkipToNextToken(std::string_view text)
{
    const std::size_t next = text.find_first_not_of(" \t", text.find_first_of(" \t"));
    return text.substr(std::min(next, text.size()));
}

// "01:02:03.500"
inline std::string FormatSecondsHMS(float seconds)
{
    const auto whole = static_cast<long long>(seconds);
    const auto milliseconds = static_cast<int>((seconds - static_cast<float>(whole)) * 1000);
    return fmt::format("{:02}:{:02}:{:02}.{:03}", whole / 3600, whole / 60 % 60, whole % 60, milliseconds);
}
