#include "tomvar/travel_times.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr Grid kGrid{100, 31, 2};

TravelTimes Field(Point source, const std::function<float(int row)>& velocity)
{
    std::vector<float> cellTimes;
    for (int cell = 0; cell < kGrid.Cells(); ++cell)
        cellTimes.push_back(kGrid.h / velocity(cell / kGrid.nx));
    TravelTimes times(kGrid);
    times.SetCellTimes(cellTimes);
    times.Compute(source);
    return times;
}

} // namespace

TEST(TravelTimes, AreDistanceOverVelocityInUniformGround)
{
    for (const Point source : {Point{2, 0}, Point{100, 30}, Point{198, 60}}) {
        const TravelTimes times = Field(source, [](int) { return 1500; });
        for (int row = 0; row < kGrid.nz; ++row) {
            for (int column = 0; column < kGrid.nx; ++column) {
                const double exact = std::hypot(column * kGrid.h - source.x, row * kGrid.h - source.z) / 1500;
                ASSERT_NEAR(times.At(row, column), exact, 0.025 * exact) << row << ", " << column;
            }
        }
        const double betweenNodes = std::hypot(51.3 - source.x, 14.6 - source.z) / 1500;
        EXPECT_NEAR(times.AtReceiver({51.3, 14.6}).value(), betweenNodes, 0.005 * betweenNodes);
    }
}

TEST(TravelTimes, FollowTheDirectAndTheHeadWaveOnBothSides)
{
    const TravelTimes times = Field({100, 0}, [](int row) { return row < 5 ? 500 : 2000; });
    const double intercept = 2 * 4.5 * kGrid.h * std::sqrt(1 / (500.0 * 500) - 1 / (2000.0 * 2000));
    for (int column = 0; column < kGrid.nx; ++column) {
        const double offset = std::abs(column * kGrid.h - 100),
                     exact = std::min(offset / 500, offset / 2000 + intercept);
        EXPECT_NEAR(times.At(0, column), exact, 0.05 * exact) << column;
    }
}

TEST(TravelTimes, ReachEveryNodeOfRoughGround)
{
    std::mt19937 random(1);
    for (int model = 0; model < 200; ++model) {
        const Point source{float(random() % 198), float(random() % 60)};
        const TravelTimes times = Field(source, [&](int) { return 500 + random() % 1500; });
        for (int cell = 0; cell < kGrid.Cells(); ++cell) {
            const float time = times.At(cell / kGrid.nx, cell % kGrid.nx);
            ASSERT_TRUE(time >= 0 && time < 0.5) << model << ": " << time;
        }
    }
}
