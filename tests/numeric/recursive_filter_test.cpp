#include "numeric/recursive_filter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace {

using testing::ElementsAre;

// Measured over the last two of six seconds of a sine, when the filter has settled.
double GainDb(const RecursiveFilter& filter, int intervalNs, double hz)
{
    const int rate = 1'000'000'000 / intervalNs;
    std::vector<float> in(6 * rate), out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    filter.Apply(in, out);
    double power = 0;
    for (float sample : std::span(out).last(2 * rate))
        power += sample * sample;
    return 10 * std::log10(power / rate);
}

TEST(RecursiveFilter, IsThreeDbDownAtTheCutAndRollsOffAsAsked)
{
    for (const int intervalNs : {1'000'000, 125'000, 31'250}) {
        for (const int rollOff : {24, 48}) {
            SCOPED_TRACE(testing::Message() << intervalNs << " ns, " << rollOff << " dB");
            const auto lowCut = DesignLowCutFilter(intervalNs, 10, rollOff);
            const auto highCut = DesignHighCutFilter(intervalNs, 10, rollOff);
            EXPECT_EQ(lowCut.Order(), rollOff / 6);
            EXPECT_NEAR(GainDb(lowCut, intervalNs, 100), 0, 0.01);
            EXPECT_NEAR(GainDb(lowCut, intervalNs, 10), -3.01, 0.02);
            EXPECT_NEAR(GainDb(lowCut, intervalNs, 5) - GainDb(lowCut, intervalNs, 2.5), rollOff, 0.6);
            EXPECT_NEAR(GainDb(highCut, intervalNs, 1), 0, 0.01);
            EXPECT_NEAR(GainDb(highCut, intervalNs, 10), -3.01, 0.02);
            EXPECT_NEAR(GainDb(highCut, intervalNs, 20) - GainDb(highCut, intervalNs, 40), rollOff, 0.6);
        }
    }
}

TEST(RecursiveFilter, SectionsEqualTheSingleRecursionOfTheRoundedTable)
{
    // At a fifth of the sample rate the single recursion is well behaved.
    constexpr std::array kTable = {1.0, 5.1258, 13.1371, 21.8462, 25.6884, 21.8462, 13.1371, 5.1258, 1.0};
    const double w = std::tan(6.2831853 * 200 / 1000 * 0.5);
    std::array<double, 9> den, num{1}, feedback, feedForward;
    for (int i = 0; i <= 8; ++i)
        den[i] = kTable[i] / std::pow(w, i);
    BilinearTransform(den, num, feedback, feedForward);
    std::vector<double> expected(200);
    for (int i = 0; i < std::ssize(expected); ++i) {
        expected[i] = i <= 8 ? feedForward[i] : 0;
        for (int k = 1; k <= std::min(i, 8); ++k)
            expected[i] += feedback[k] * expected[i - k];
    }

    std::vector<float> impulse(expected.size());
    impulse[0] = 1;
    DesignHighCutFilter(1'000'000, 200, 48).Apply(impulse, impulse);
    EXPECT_THAT(impulse, testing::Pointwise(testing::DoubleNear(3e-8), expected));
}

TEST(RecursiveFilter, NotchRemovesItsFrequencyWithAnUnnormalisedGain)
{
    const auto notch = DesignNotchFilter(1'000'000, 50);
    EXPECT_LT(GainDb(notch, 1'000'000, 50), -100);
    EXPECT_NEAR(GainDb(notch, 1'000'000, 400), 0.89, 0.02);
}

TEST(RecursiveFilter, PassesEverythingAboveHalfTheSampleRate)
{
    const auto atNyquist = DesignHighCutFilter(2'000'000, 250, 48);
    EXPECT_EQ(atNyquist.Order(), 8);
    EXPECT_NEAR(GainDb(atNyquist, 2'000'000, 100), 0, 0.01);

    for (const auto& filter :
         {DesignHighCutFilter(2'000'000, 251, 24), DesignLowCutFilter(2'000'000, 251, 48), DesignNotchFilter(0, 50)}) {
        std::vector<float> out(3);
        filter.Apply(std::array{1.0f, -2.0f, 3.0f}, out);
        EXPECT_EQ(filter.Order(), 0);
        EXPECT_THAT(out, ElementsAre(1, -2, 3));
    }
}

} // namespace
