// The IIR filters that the boards can apply while recording (docs/acquisition-filters.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A position in this list is the sample-rate index of the parameter set, the catalogue and the boards.
inline constexpr int kNumSampleRates = 11;
inline constexpr std::array<std::int32_t, kNumSampleRates> kSampleIntervalsNs{
    20833, 31250, 62500, 125000, 250000, 500000, 1000000, 2000000, 4000000, 8000000, 16000000};

inline constexpr int kNumFilterCoefficients = 9;
using FilterCoefficients = std::array<float, kNumFilterCoefficients>;

struct CFilterInfo {
    std::string m_strName; // as CFilt parses it
    std::array<bool, kNumSampleRates> m_bValid{};
    std::array<FilterCoefficients, kNumSampleRates> m_fCoefficients{};
};

// Two entries "FILTER OUT" that leave the signal as it is.
std::vector<CFilterInfo> PassThroughFilters();

// The filters that the folder's master file lists, up to the first that cannot be read.
struct FilterFiles {
    std::vector<CFilterInfo> filters;
    bool fileMissing = false;
};
FilterFiles ReadFilterFiles(const std::string& storedFolder);
