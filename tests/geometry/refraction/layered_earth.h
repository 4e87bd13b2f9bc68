#pragma once

// Break files of 24 stations (or as many as asked) 2 m apart whose picks are the first arrivals over 5 m of 500 m/s on
// 1800 m/s, and the spread that they make.

#include "geometry/refraction/pick_files.h"
#include "platform/drives.h"
#include "support/harness/test_home.h"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <gtest/gtest.h>

inline constexpr double kCrossover = 13.3; // m

inline double BreakMs(double offset)
{
    return 1e3 * std::min(offset / 500.0, 0.01921 + offset / 1800.0);
}

// A break file for a shot in the folder; the channels in `unpicked` have no pick.
inline std::string WriteLayeredEarthBreaks(const std::filesystem::path& folder, float source,
                                           const std::vector<int>& unpicked = {}, int stations = 24)
{
    BreakRecord record{.lineId = "1", .metric = true, .sourceLocation = source};
    std::vector<float> picks(static_cast<std::size_t>(stations), kNoPick);
    for (int i = 0; i < stations; ++i) {
        record.traces.push_back({i + 1, 2.0f * i});
        if (std::find(unpicked.begin(), unpicked.end(), i + 1) == unpicked.end())
            picks[static_cast<std::size_t>(i)] = static_cast<float>(BreakMs(std::abs(2.0f * i - source)));
    }
    const std::string path = StoredPath(folder / fmt::sprintf("%g.BPK", source));
    EXPECT_TRUE(WriteBreakFile(path, record, picks, {}));
    return path;
}

inline RefractionPickSet LayeredEarthSpread(const std::vector<float>& shots, const std::vector<int>& unpicked = {})
{
    RefractionPickSet set;
    const RefractionPrompts prompts{[](const std::string&) { return true; }, [](const std::string&) {}};
    for (const float source : shots)
        EXPECT_TRUE(ReadRefractionFile(WriteLayeredEarthBreaks(TestHome(), source, unpicked), set, prompts));
    EXPECT_TRUE(set.BuildSpread(prompts));
    return set;
}
