#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class FilterType : std::int32_t { None = 0, LowCut = 1, HighCut = 2, Notch = 3 };

// One acquisition filter setting, as record headers and the filter catalogue name it: "LOW_CUT_FILTER 10 12".
struct CFilt {
    FilterType m_type = FilterType::None;
    std::int32_t m_nFrequency = 0; // Hz
    std::int32_t m_nSlope = 0;     // dB per octave; 0 for a notch

    // A text that is not understood changes nothing. A missing slope is 0.
    [[nodiscard]] bool Parse(std::string_view text);
    std::string GetText() const;

    bool operator==(const CFilt&) const = default;
};
