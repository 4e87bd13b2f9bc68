#include "geometry/picking/first_break_picker.h"
#include "geometry/refraction/pick_files.h"
#include "synthetic_shot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

TEST(FirstBreakPicker, PicksEachBreakWithinAMillisecondFromEitherSideOfTheSource)
{
    for (const float source : {-2.0f, 23.0f, 48.0f}) {
        SCOPED_TRACE(source);
        const PickRecord record = SyntheticShot(source);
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

// On a record of 0.128 s the default bottom limit, a quarter of it, lies before the far breaks: the picker finds none
// there, and its picks on the limit are counted as such. With the limit lowered, every break is picked.
TEST(FirstBreakPicker, PicksOnTheBottomLimitAreCountedAndGoWhenTheLimitIsLowered)
{
    PickRecord record = SyntheticShot(-2);
    record.samples = 512;
    for (PickRecord::Trace& trace : record.traces)
        trace.samples.resize(512);
    const float quarter = static_cast<float>(record.EndTime() / 4);
    int beyond = 0;
    for (int i = 0; i < 24; ++i)
        beyond += BreakTime(2.0 * i + 2) > quarter;
    ASSERT_GT(beyond, 5);

    for (const float bottom : {quarter, 0.1f}) {
        SCOPED_TRACE(bottom);
        std::optional<FirstBreakPicker> picker = FirstBreakPicker::Create(record);
        ASSERT_TRUE(picker);
        picker->SetLimits(0, bottom);
        std::vector<float> picks(24, kNoPick);
        ASSERT_TRUE(picker->AutoPick(picks, [](int, float) { return std::optional<float>(0.0f); }));
        EXPECT_EQ(PicksOnBottomLimit(record, picks, bottom, picker->LeftOnBottomLimit()),
                  bottom == quarter ? beyond : 0);
        EXPECT_EQ(PicksOnBottomLimit(record, picks, bottom, {}), 0) << "picks that no search left there";
        if (bottom == quarter) {
            picks[23] = 10; // the operator moved the farthest to its break
            EXPECT_EQ(PicksOnBottomLimit(record, picks, bottom, picker->LeftOnBottomLimit()), beyond - 1);
        }
        for (int i = 0; i < 24; ++i) {
            const double expected = 1e3 * BreakTime(2.0 * i + 2);
            if (expected < 1e3 * bottom) {
                EXPECT_NEAR(picks[static_cast<std::size_t>(i)], expected, 1.0) << "channel " << i + 1;
            }
        }
    }
}

TEST(FirstBreakPicker, OffersADeadTraceToTheOperatorInBothPassesAndStopsOnCancel)
{
    PickRecord record = SyntheticShot(-2);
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
