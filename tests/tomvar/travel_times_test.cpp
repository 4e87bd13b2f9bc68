#include "platform/bytes.h"
#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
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

namespace {

// How far the times through a model stray from those of fast marching, a method of another kind. Both place the source
// by approximation, so the nodes near it are left out.
struct Disagreement {
    double latest = 0;  // the largest part by which a node is later
    double largest = 0; // the largest part either way
    double mean = 0;
};

Disagreement AgainstFastMarching(const std::function<float(int row, int column)>& velocity, Point source)
{
    std::vector<float> velocities, cellTimes;
    for (int cell = 0; cell < kGrid.Cells(); ++cell) {
        velocities.push_back(velocity(cell / kGrid.nx, cell % kGrid.nx));
        cellTimes.push_back(kGrid.h / velocities.back());
    }
    const auto velocityFile = TestHome() / "velocities", timesFile = TestHome() / "times";
    WriteWholeFile(velocityFile, {reinterpret_cast<const std::uint8_t*>(velocities.data()), 4 * velocities.size()});
    const ProgramRun judge =
        RunPython("tests/tomvar/fast_marching_judge.py",
                  {velocityFile, std::to_string(kGrid.nx), std::to_string(kGrid.nz), std::to_string(kGrid.h),
                   std::to_string(source.x), std::to_string(source.z), timesFile});
    EXPECT_EQ(judge.exitCode, 0) << judge.errors;
    std::vector<float> judged(kGrid.Cells());
    ByteReader(ReadWholeFile(timesFile).value_or(Bytes())).ReadArray(judged);

    TravelTimes times(kGrid);
    times.SetCellTimes(cellTimes);
    times.Compute(source);
    Disagreement disagreement;
    int count = 0;
    for (int cell = 0; cell < kGrid.Cells(); ++cell) {
        const int row = cell / kGrid.nx, column = cell % kGrid.nx;
        if (std::hypot(column * kGrid.h - source.x, row * kGrid.h - source.z) < 10 * kGrid.h)
            continue;
        const double later = (times.At(row, column) - judged[cell]) / judged[cell];
        disagreement.latest = std::max(disagreement.latest, later);
        disagreement.largest = std::max(disagreement.largest, std::abs(later));
        disagreement.mean += std::abs(later);
        ++count;
    }
    disagreement.mean /= count;
    return disagreement;
}

} // namespace

TEST(TravelTimes, AgreeWithFastMarchingInUnevenGround)
{
    // A gradient with a fast lens and a slow one.
    const auto smooth = [](int row, int column) {
        const auto bump = [&](double atRow, double atColumn, double radius) {
            return std::exp(-(std::pow(row - atRow, 2) + std::pow(column - atColumn, 2)) / (radius * radius));
        };
        return static_cast<float>(800 + 40 * row + 5 * column + 2000 * bump(15, 50, 6) - 500 * bump(6, 75, 4));
    };
    // The same gradient with a block of 3000 m/s and one of 400 m/s in it. At their edges the two methods see the
    // ground a little differently, but a wave that comes back round a fast block is no later for this method.
    const auto blocks = [&](int row, int column) -> float {
        if (row >= 12 && row < 18 && column >= 40 && column < 60)
            return 3000;
        if (row >= 4 && row < 9 && column >= 70 && column < 80)
            return 400;
        return 800 + 40.0f * row + 5.0f * column;
    };
    for (const Point source : {Point{2, 0}, Point{100, 20}, Point{190, 50}}) {
        const Disagreement inSmooth = AgainstFastMarching(smooth, source);
        EXPECT_LT(inSmooth.largest, 0.04) << source.x;
        EXPECT_LT(inSmooth.mean, 0.01) << source.x;
        const Disagreement inBlocks = AgainstFastMarching(blocks, source);
        EXPECT_LT(inBlocks.latest, 0.05) << source.x;
        EXPECT_LT(inBlocks.mean, 0.015) << source.x;
    }
}
