#include "numeric/l1_fit.h"
#include "numeric/statistics.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using Floats = std::vector<float>;

// A best line passes through two of the points.
double LeastAbsoluteSum(const Floats& x, const Floats& y)
{
    double best = HUGE_VAL;
    for (std::size_t a = 0; a < x.size(); ++a) {
        for (std::size_t b = 0; b < a; ++b) {
            if (x[a] == x[b])
                continue;
            double sum = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                sum += std::abs(y[i] - y[a] - double{y[b] - y[a]} / (x[b] - x[a]) * (x[i] - x[a]));
            best = std::min(best, sum);
        }
    }
    return best;
}

TEST(L1Fit, FindsTheLeastSumAlsoAmongTiedPoints)
{
    std::mt19937 random(3);
    for (int round = 0; round < 1000; ++round) {
        const unsigned grid = round % 2 == 0 ? 4 : 1000;
        Floats x = {0, 1}, y = {1, 2};
        for (int i = 0; i < round % 23; ++i) {
            x.push_back(random() % grid);
            y.push_back(random() % grid);
        }
        const L1Solution fit = RunL1LineFit(x, y);
        ASSERT_NE(fit.status, L1Solution::Status::Failed) << round;
        double sum = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            sum += std::abs(y[i] - fit.coefficients[0] * x[i] - fit.coefficients[1]);
        ASSERT_NEAR(sum, LeastAbsoluteSum(x, y), grid * 1e-4) << round;
        ASSERT_NEAR(fit.sumOfAbsoluteResiduals, sum, grid * 1e-4) << round;
    }
}

TEST(L1Fit, TellsWhatKindOfSolutionItHas)
{
    using enum L1Solution::Status;
    EXPECT_EQ(RunL1LineFit(Floats{0, 1, 2}, Floats{0, 5, 2}).status, Unique);
    EXPECT_EQ(RunL1LineFit(Floats{0, 0, 1, 1}, Floats{0, 1, 0, 1}).status, NotUnique);
    EXPECT_EQ(RunL1LineFit(Floats{0, 1, 2}, Floats{0, -HUGE_VALF, 2}).status, Failed);
    const L1Solution upright = RunL1LineFit(Floats{2, 2, 2}, Floats{1, 4, 9});
    EXPECT_EQ(upright.status, NotUnique);
    EXPECT_EQ(upright.rank, 1);
    EXPECT_FLOAT_EQ(upright.sumOfAbsoluteResiduals, 8);
}

TEST(RobustLineFit, IsNotMovedByWildPointsAndNamesThem)
{
    Floats x, y;
    for (int i = 0; i < 24; ++i) {
        x.push_back(i);
        y.push_back(3 * i + 5);
    }
    EXPECT_FALSE(RobustLineFit(x, y, 3).tested);

    for (int i = 0; i < 24; ++i)
        y[i] += i == 4 || i == 20 ? 500 : 0.1f * std::sin(2.4f * i);
    const RobustLine fit = RobustLineFit(x, y, 3);
    EXPECT_TRUE(fit.tested);
    EXPECT_NEAR(fit.line.slope, 3, 0.02);
    EXPECT_NEAR(fit.line.intercept, 5, 0.2);
    EXPECT_THAT(fit.outliers, ElementsAre(4, 20));
}

TEST(LeastSquares, FitsTheListedCoefficientsAndReportsWhatItCannot)
{
    const std::vector<double> x = {-2, -1, 0, 1, 2}, y = {9, 2, 1, 6, 17};
    std::vector<double> coefficients = {0, 2, 0};
    EXPECT_NEAR(PolynomialLeastSquares(x, y, coefficients, std::array{2, 0}).value(), 0, 1e-20);
    EXPECT_THAT(coefficients, testing::Pointwise(testing::DoubleNear(1e-12), {1.0, 2.0, 3.0}));

    std::vector<std::string> log;
    const SolverReport report = [&](std::string_view text) { log.emplace_back(text); };
    EXPECT_FALSE(PolynomialLeastSquares(x, y, coefficients, std::array{1, 1}, report));
    EXPECT_FALSE(PolynomialLeastSquares(x, y, coefficients, std::array{3}, report));
    EXPECT_FALSE(PolynomialLeastSquares(std::vector<double>(5), y, coefficients, std::array{0, 1}, report));
    EXPECT_THAT(log, ElementsAre("Bad LISTA permutation in LFIT-1", "Bad LISTA permutation in LFIT-2",
                                 "GAUSSJ: Singular Matrix-2"));

    std::array<double, 4> offDiagonal = {0, 2, 4, 1};
    std::array<double, 2> solution = {6, 7};
    ASSERT_TRUE(GaussJordan(offDiagonal, solution));
    EXPECT_THAT(solution, ElementsAre(1, 3));
    EXPECT_THAT(LinearRegression(Floats{1, 2, 6}), FieldsAre(2.5f, 0.5f));
}

TEST(Statistics, MediansAndOutliers)
{
    EXPECT_THAT(Median(Floats{9, 1, 5}), FieldsAre(5, 2));
    EXPECT_THAT(Median(Floats{4, 9, 1, 2}), FieldsAre(3, 0));
    EXPECT_THAT(RobustOutliers(Floats{1, 1, 1, 1, 9}, 3).outliers, ElementsAre(4));
    EXPECT_THAT(MedianOutliers(Floats{10, 11, 9, 14.4f, 5.5f, 10, 11}, 3).outliers, ElementsAre(4));
}

// Identical geophones fit some millionths apart, and some of their values to the last bit alike: that is no
// difference, whether the equal ones are the most or not. A geophone a tenth off still is one, on a line too.
TEST(Statistics, ValuesWithinTheirPrecisionOfTheMedianAreNoOutliers)
{
    const float ulp = std::nextafter(14.0f, 15.0f) - 14.0f;
    Floats rounded(24, 14.0f), scattered, resistances, positions;
    rounded[2] += ulp;
    rounded[4] -= 2 * ulp;
    for (int i = 0; i < 24; ++i) {
        scattered.push_back(14.0f * (1 + 4e-6f * std::sin(1.7f * i * i)));
        resistances.push_back(320.0f * (1 + 2e-5f * std::sin(2.3f * i * i)));
        positions.push_back(5.0f * i);
    }
    // As the fits of one record were: the farthest some ten times the median deviation away.
    scattered[13] *= 1 - 4e-5f;
    resistances[2] *= 1 + 1e-4f;
    for (const Floats& values : {rounded, scattered}) {
        EXPECT_THAT(MedianOutliers(values, 3).outliers, IsEmpty());
        Floats oneOff = values;
        oneOff[9] *= 1.1f;
        EXPECT_THAT(MedianOutliers(oneOff, 3).outliers, ElementsAre(9));
    }
    EXPECT_THAT(RobustLineFit(positions, resistances, 3).outliers, IsEmpty());
    resistances[9] *= 1.1f;
    EXPECT_THAT(RobustLineFit(positions, resistances, 3).outliers, ElementsAre(9));
}

TEST(Statistics, OnlyTheInternalTestSystemGroupsByBoard)
{
    const Floats values = {1, 2, 3, 10, 20};
    const std::array channels = {5, 6, 7, 8, 9};
    Floats out(10);
    GroupMedians(values, channels, true, out);
    EXPECT_THAT(out, ElementsAre(0, 0, 0, 0, 0, 2, 2, 2, 15, 15));
    GroupMedians(values, channels, false, out);
    EXPECT_THAT(out, ElementsAre(0, 0, 0, 0, 0, 3, 3, 3, 3, 3));
}

TEST(Statistics, RunsTestFindsAStepAlsoAmongAThousandChannels)
{
    EXPECT_TRUE(RunsTest(Floats{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_FALSE(RunsTest(Floats{1, 2, 2, 1, 1, 2, 2, 1}));
    EXPECT_FALSE(RunsTest(Floats{3, 3, 3}));
    Floats line(1056, 5);
    std::fill(line.begin() + 500, line.end(), 4);
    EXPECT_EQ(LargestDrop(line), 500);
    std::ranges::reverse(line);
    EXPECT_EQ(LargestDrop(line), std::nullopt);
}

TEST(Statistics, APlateauEndsWhereTheSignalHasFallen)
{
    const Floats clipped = {0, 5, 5, 8, 10, 10, 10, 10, 9.9f, 9, 4};
    EXPECT_EQ(FindFlatRunEnd(clipped, 0, 2, 1e-5f, 0.05f), 9);
    EXPECT_EQ(FindFlatRunEnd(clipped, 0, 3, 1e-5f, 0.05f), std::nullopt);
}

} // namespace
