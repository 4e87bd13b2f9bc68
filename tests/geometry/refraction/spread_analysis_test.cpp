#include "geometry/refraction/spread_analysis.h"
#include "layered_earth.h"
#include "platform/drives.h"
#include "support/harness/test_home.h"

#include <cmath>
#include <fmt/printf.h>
#include <gtest/gtest.h>

TEST(SpreadAnalysis, GivesTheDirectWaveCodeOneAndTheHeadWaveCodeTwoOnEveryShot)
{
    RefractionPickSet set = LayeredEarthSpread({-2, 23, 48});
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
    RefractionPickSet set = LayeredEarthSpread({-2});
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

    RefractionPickSet set = LayeredEarthSpread({-2, 48});
    ValueRange times{1000, 0};
    WidenByPickTimes(set.spread, times);
    EXPECT_NEAR(times.low, BreakMs(2), 0.05);
    EXPECT_NEAR(times.high, BreakMs(48), 0.05);
    ValueRange locations{100000, -100000};
    WidenByLocations(set.spread, locations);
    EXPECT_FLOAT_EQ(locations.low, 0);
    EXPECT_FLOAT_EQ(locations.high, 46);
}
