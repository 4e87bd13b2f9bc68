#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

inline constexpr std::string_view kApplicationName = "Halvorn Quarvel Controller";
inline constexpr std::string_view kVersionText = "11.1.69.0";
inline constexpr unsigned kShortVersion = 1100;
// The four numbers of the version, 16 bits each.
inline constexpr std::uint32_t kHighVersion = 11 << 16 | 1;
inline constexpr std::uint32_t kLowVersion = 69 << 16 | 0;

// 1 when the given version is older than this program's, -1 when it is newer, 0 when it is the same.
constexpr int CompareProgramVersion(std::uint32_t high, std::uint32_t low)
{
    const std::pair given(high, low);
    const std::pair own(kHighVersion, kLowVersion);
    return (given < own) - (given > own);
}

// When the program file was made, as "Dec 31 2026 23:59:59".
std::string GetBuildTimeText();
