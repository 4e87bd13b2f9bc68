#include "geometry/picking/first_break_picker.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace {

// 5 m of 500 m/s over 1800 m/s: the direct wave, then the head wave beyond the crossover.
double BreakTime(double offset)
{
    return std::min(offset / 500.0, 0.01921 + offset / 1800.0);
}

// 24 channels 2 m apart from 0 m, sampled at 0.25 ms, each trace a decaying 60 Hz wavelet from its break on, over
// noise of 300 counts.
PickRecord Record(float source, unsigned seed = 7)
{
    PickRecord record;
    record.samples = 1024;
    record.intervalNs = 250'000;
    record.sourceLocation = source;
    record.metric = true;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 300);
    for (int i = 0; i < 24; ++i) {
        PickRecord::Trace trace{.channel = i + 1, .location = 2.0f * i};
        const double t0 = BreakTime(std::abs(trace.location - source));
        for (int k = 0; k < record.samples; ++k) {
            const double t = k * 0.25e-3 - t0;
            const double signal = t < 0 ? 0 : 300000 * std::sin(2 * std::numbers::pi * 60 * t) * std::exp(-t / 0.02);
            trace.samples.push_back(static_cast<float>(signal + noise(random)));
        }
        record.traces.push_back(std::move(trace));
    }
    return record;
}

} // namespace

TEST(FirstBreakPicker, PicksEachBreakWithinAMillisecondFromEitherSideOfTheSource)
{
    for (const float source : {-2.0f, 23.0f, 48.0f}) {
        SCOPED_TRACE(source);
        const PickRecord record = Record(source);
        std::optional<FirstBreakPicker> picker = FirstBreakPicker::Create(record);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->Order().kind, source == 23.0f ? OffsetOrder::Kind::Split
                                        : source < 0.0f ? OffsetOrder::Kind::Ascending
                                                        : OffsetOrder::Kind::Descending);
        std::vector<float> picks(24, -99999.0f);
        int asked = 0;
        ASSERT_TRUE(picker->AutoPick(picks, [&](int, float) {
            ++asked;
            return std::optional<float>(0.0f);
        }));
        EXPECT_EQ(asked, 0);
        for (int i = 0; i < 24; ++i)
            EXPECT_NEAR(picks[static_cast<std::size_t>(i)], 1e3 * BreakTime(std::abs(2.0f * i - source)), 1.0)
                << "channel " << i + 1;
    }
}

TEST(FirstBreakPicker, OffersADeadTraceToTheOperatorInBothPassesAndStopsOnCancel)
{
    PickRecord record = Record(-2);
    std::fill(record.traces[4].samples.begin(), record.traces[4].samples.end(), 0.0f);
    record.traces[4].scale = 1e-9f;
    std::optional<FirstBreakPicker> picker = FirstBreakPicker::Create(record);
    ASSERT_TRUE(picker);
    std::vector<int> asked;
    std::vector<float> picks(24, -99999.0f);
    ASSERT_TRUE(picker->AutoPick(picks, [&](int trace, float) {
        asked.push_back(trace);
        return std::optional<float>(12.5f);
    }));
    EXPECT_EQ(asked, (std::vector<int>{4, 4}));
    EXPECT_FLOAT_EQ(picks[4], 12.5f);
    EXPECT_TRUE(picker->IsDead(4));

    std::optional<FirstBreakPicker> again = FirstBreakPicker::Create(record);
    EXPECT_FALSE(again->AutoPick(picks, [](int, float) { return std::optional<float>(); }));
}

TEST(OffsetOrder, WalksFromTheSourceOutwards)
{
    struct Case {
        std::vector<float> locations;
        float source;
        std::optional<OffsetOrder::Kind> kind;
        std::vector<int> order;
        int split;
        int far;
    };
    using K = OffsetOrder::Kind;
    const std::vector<Case> cases{
        {{0, 2, 4, 6}, -1, K::Ascending, {0, 1, 2, 3}, -1, -1},
        {{6, 4, 2, 0}, -1, K::Descending, {3, 2, 1, 0}, -1, -1},
        {{0, 2, 4, 6}, 7, K::Descending, {3, 2, 1, 0}, -1, -1},
        {{0, 2, 4, 6}, 3, K::Split, {2, 3, 1, 0}, 2, 1},
        {{0, 2, 4, 6}, 2, K::Split, {1, 2, 3, 0}, 1, 0},
        {{0}, 2, std::nullopt, {}, -1, -1},
        {{2, 2, 5}, 2, std::nullopt, {}, -1, -1},
    };
    for (const Case& c : cases) {
        const std::optional<OffsetOrder> order = BuildOffsetOrder(c.locations, c.source);
        ASSERT_EQ(order.has_value(), c.kind.has_value());
        if (!order)
            continue;
        EXPECT_EQ(order->kind, *c.kind);
        EXPECT_EQ(order->order, c.order);
        EXPECT_EQ(order->split, c.split);
        EXPECT_EQ(order->far, c.far);
    }
}
