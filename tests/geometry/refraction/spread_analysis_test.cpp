#include "geometry/refraction/pick_files.h"
#include "geometry/refraction/spread_analysis.h"
#include "platform/drives.h"
#include "support/harness/test_home.h"

#include <cmath>
#include <fmt/printf.h>
#include <gtest/gtest.h>

namespace {

constexpr double kCrossover = 13.3; // m, of 5 m of 500 m/s over 1800 m/s

double BreakMs(double offset)
{
    return 1e3 * std::min(offset / 500.0, 0.01921 + offset / 1800.0);
}

// Shots on 24 stations 2 m apart, their picks the layered earth's, joined into one spread.
RefractionPickSet Spread(const std::vector<float>& shots)
{
    RefractionPickSet set;
    const RefractionPrompts prompts{[](const std::string&) { return true; }, [](const std::string&) {}};
    for (const float source : shots) {
        BreakRecord record{.lineId = "1", .metric = true, .sourceLocation = source};
        std::vector<float> picks;
        for (int i = 0; i < 24; ++i) {
            record.traces.push_back({i + 1, 2.0f * i});
            picks.push_back(static_cast<float>(BreakMs(std::abs(2.0 * i - source))));
        }
        const std::string path = StoredPath(TestHome() / fmt::sprintf("%g.BPK", source));
        EXPECT_TRUE(WriteBreakFile(path, record, picks, prompts));
        EXPECT_TRUE(ReadRefractionFile(path, set, prompts));
    }
    EXPECT_TRUE(set.BuildSpread(prompts));
    return set;
}

} // namespace

TEST(SpreadAnalysis, GivesTheDirectWaveCodeOneAndTheHeadWaveCodeTwoOnEveryShot)
{
    RefractionPickSet set = Spread({-2, 23, 48});
    ASSERT_TRUE(HasNoLayerCodes(set.spread));
    AssignLayersAutomatically(set.spread);
    EXPECT_FALSE(HasNoLayerCodes(set.spread));
    for (int k = 0; k < set.spread.shotCount; ++k) {
        const RefractionShot& shot = *set.spread.shots[static_cast<std::size_t>(k)];
        SCOPED_TRACE(shot.location);
        for (int slot = 1; slot <= shot.stationCount; ++slot) {
            const double offset = std::abs(shot.Slot(slot).location - shot.location);
            const int expected = offset < kCrossover - 2 ? 1 : offset > kCrossover + 2 ? 2 : 0;
            if (expected != 0) {
                EXPECT_EQ(shot.Slot(slot).layer, expected) << offset;
            }
        }
    }
}

TEST(SpreadAnalysis, OneStraightLineIsOneLayer)
{
    RefractionPickSet set = Spread({-2});
    for (int slot = 1; slot <= 24; ++slot)
        set.shots[0].Slot(slot).timeMs = 3.0f + 0.5f * static_cast<float>(slot);
    AssignLayersAutomatically(set.spread);
    for (int slot = 1; slot <= 24; ++slot)
        EXPECT_EQ(set.shots[0].Slot(slot).layer, 1) << slot;
}

TEST(SpreadAnalysis, FitsSlopesFarFromTheOriginAndFindsTheRanges)
{
    // Three stations 5 m apart near 30 km: single-precision sums lose the slope altogether.
    for (const double origin : {0.0, 10000.0, 30000.0}) {
        const std::vector<double> x{origin, origin + 5, origin + 10};
        const std::vector<double> t{1, 3.5, 6};
        EXPECT_NEAR(LeastSquaresSlope(t, x, 2), 0.5, 1e-9) << origin;
    }
    EXPECT_EQ(LeastSquaresSlope(std::vector<double>{1, 2}, std::vector<double>{3, 3}, 1), 0);

    RefractionPickSet set = Spread({-2, 48});
    ValueRange times{1000, 0};
    WidenByPickTimes(set.spread, times);
    EXPECT_NEAR(times.low, BreakMs(2), 0.05);
    EXPECT_NEAR(times.high, BreakMs(48), 0.05);
    ValueRange locations{100000, -100000};
    WidenByLocations(set.spread, locations);
    EXPECT_FLOAT_EQ(locations.low, 0);
    EXPECT_FLOAT_EQ(locations.high, 46);
}
