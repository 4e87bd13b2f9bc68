#include "geometry/spread/model/spread_layout.h"
#include "geometry/spread/model/spread_rules.h"
#include "geometry/spread/model/spread_view.h"
#include "geometry/spread/model/threshold_scale.h"
#include "model/params/records/geometry_setting.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using testing::ElementsAre;

namespace {

SpreadGeometry Spread(double from, double to, double shot)
{
    SpreadGeometry geometry;
    geometry.channels = {from, (from + to) / 2, to};
    geometry.shot = shot;
    return geometry;
}

} // namespace

TEST(SpreadView, ZoomsAroundTheMiddleAndScrollsNoFurtherThanTheEnd)
{
    SpreadView view;
    view.SetExtent(Spread(0, 100, 50), true, false);
    view.SetZoom(2);
    EXPECT_DOUBLE_EQ(view.VisibleStart(), 25);
    EXPECT_DOUBLE_EQ(view.VisibleEnd(), 75);
    view.ScrollTo(90, 100);
    EXPECT_DOUBLE_EQ(view.VisibleStart(), 50);
    EXPECT_DOUBLE_EQ(view.VisibleEnd(), 100);
    view.SetZoom(1);
    EXPECT_TRUE(view.IsWhole());
    EXPECT_DOUBLE_EQ(view.VisibleStart(), 0);
    EXPECT_DOUBLE_EQ(view.VisibleEnd(), 100);
}

TEST(SpreadView, TheShotWidensTheExtentOnlyWhenDrawn)
{
    SpreadView view;
    view.SetExtent(Spread(0, 235, -10), true, false);
    EXPECT_DOUBLE_EQ(view.FullStart(), -10);
    view.SetExtent(Spread(0, 235, -10), false, false);
    EXPECT_DOUBLE_EQ(view.FullStart(), 0);
    EXPECT_DOUBLE_EQ(view.SpreadMax(), 235);
}

// A position picked with the mouse is as precise as five columns can tell, and rounded to the nearest, so that a shot
// dropped on 62.3 m lands on 62 and one on a whole metre stays there.
TEST(SpreadView, APickedPositionIsRoundedToTheNearestStepThatFiveColumnsResolve)
{
    struct Case {
        double width;
        int x;
        double position;
    };
    for (const Case& c : {Case{1000, 623, 623}, Case{100, 623, 62.3}, Case{1000, 102, 102}, Case{10, 623, 6.23}}) {
        SpreadView view;
        view.SetExtent(Spread(0, c.width, 0), false, false);
        view.SetColumns(1000, 0, 0);
        EXPECT_DOUBLE_EQ(view.XToPosition(c.x), c.position) << c.width << " " << c.x;
    }
    EXPECT_EQ(RoundToDecimals(62.3, 0), 62);
    EXPECT_EQ(RoundToDecimals(10.2, 0), 10);
    EXPECT_EQ(RoundToDecimals(10, 0), 10);
    EXPECT_EQ(RoundToDecimals(62.7, 0), 63);
    EXPECT_EQ(RoundToDecimals(-62.3, 0), -62);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.234567, 6), 1.234567);
}

TEST(SpreadView, ASpreadOfOnePositionStillMapsOntoTheColumns)
{
    SpreadView view;
    view.SetExtent(Spread(5, 5, 5), true, false);
    view.SetColumns(1000, 10, 10);
    const int x = view.PositionToX(5);
    EXPECT_GT(x, 10);
    EXPECT_LT(x, 990);
    EXPECT_TRUE(std::isfinite(view.XToPosition(500)));
}

TEST(SpreadLayout, WithEveryOptionOffTheDisplayIsTenPixelsHigh)
{
    CGeometrySetting options;
    for (bool* option :
         {&options.m_bDrawTopRuler, &options.m_bDrawShot, &options.m_bDrawFlag, &options.m_bDrawGeophones,
          &options.m_bDrawChannelLabel, &options.m_bDrawBrenlos, &options.m_bDrawBattery, &options.m_bDrawBatteryValue,
          &options.m_bDrawPC, &options.m_bDrawBottomRuler})
        *option = false;
    EXPECT_EQ(ComputeSpreadLayout(options, {}).total, 10);
    // What cannot be drawn without the units or the PC is switched off too.
    EXPECT_FALSE(options.m_bDrawNetwork);
    EXPECT_FALSE(options.m_bDrawTriggerLine);
}

// The filter may keep a graph height of any int; the graph takes no more than the frame gives it.
TEST(SpreadLayout, TheGraphIsDrawnNoHigherThanItsLimit)
{
    CGeometrySetting options;
    SpreadLayoutInput input;
    input.sizes = {{28, 32}, {16, 28}, {8, 8}, {48, 40}, {32, 28}, {32, 32}, {16, 22}};
    input.graphShown = true;
    input.graphHeight = INT_MAX;
    input.graphLimit = 150;
    const SpreadLayout limited = ComputeSpreadLayout(options, input);
    EXPECT_EQ(limited.graphHeight, 150);
    EXPECT_GT(limited.total, 150);
    EXPECT_LT(limited.total, 1000);
    input.graphHeight = 1;
    const SpreadLayout flat = ComputeSpreadLayout(options, input);
    EXPECT_EQ(flat.graphBand, 0);
    EXPECT_EQ(flat.shotTop, 0);
}

TEST(ChannelLabelMarks, MarkTheEndsOfTheSpreadAndOfEveryRunOfDataChannels)
{
    std::vector<ChannelMode> modes(48, ChannelMode::Data);
    for (int i = 10; i <= 19; ++i)
        modes[static_cast<std::size_t>(i)] = ChannelMode::Inactive;
    modes[30] = ChannelMode::Aux; // neither starts nor ends a run
    const std::vector<bool> marks = ComputeChannelLabelMarks(modes);
    std::vector<int> marked;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i])
            marked.push_back(static_cast<int>(i));
    EXPECT_THAT(marked, ElementsAre(0, 9, 20, 47));
}

TEST(RulerLabel, PrintsZeroWithoutASign)
{
    EXPECT_EQ(RulerLabel(-1e-9, 1), "0.0");
    EXPECT_EQ(RulerLabel(-0.04, 1), "0.0");
    EXPECT_EQ(RulerLabel(-0.0, 0), "0");
    EXPECT_EQ(RulerLabel(-0.06, 1), "-0.1");
    EXPECT_EQ(RulerLabel(-1.1, 1), "-1.1");
    EXPECT_EQ(RulerLabel(22.8, 1), "22.8");
}

TEST(BatteryCharge, FollowsTheVoltageThresholds)
{
    struct Case {
        float volts;
        BatteryCharge charge;
    };
    for (const Case& c :
         {Case{9.09f, BatteryCharge::Low}, Case{9.1f, BatteryCharge::Fair}, Case{10.49f, BatteryCharge::Fair},
          Case{10.5f, BatteryCharge::Good}, Case{12.0f, BatteryCharge::Good}, Case{std::nanf(""), BatteryCharge::Low}})
        EXPECT_EQ(ChargeOf(c.volts), c.charge) << c.volts;
}

TEST(SymbolSteps, CycleThroughTheirOwnValuesAndSendAnyOtherToTheFirst)
{
    struct Case {
        int (*next)(int);
        int from;
        int to;
    };
    for (const Case& c :
         {Case{NextFlagType, 5, 6}, Case{NextFlagType, 12, 0}, Case{NextFlagType, 13, 0}, Case{NextFlagType, 18, 0},
          Case{NextFlagType, -1, 0}, Case{NextShotType, 4, 5}, Case{NextShotType, 5, 0}, Case{NextPCType, 0, 1},
          Case{NextPCType, 1, 0}, Case{NextPCType, 7, 0}, Case{NextTaperGainType, 1, 0}})
        EXPECT_EQ(c.next(c.from), c.to) << c.from;
}

TEST(LabelSpacing, SkipsALabelThatOverlapsTheLastOneUnlessItMustBeShown)
{
    LabelSpacing labels;
    EXPECT_TRUE(labels.Admit(100, 114, false));
    EXPECT_FALSE(labels.Admit(105, 119, false));
    EXPECT_TRUE(labels.Admit(105, 119, true));
    EXPECT_TRUE(labels.Admit(130, 144, false));
}

TEST(ThresholdScale, MapsLogValuesOntoTheGraphAndSafelyPastItsEnds)
{
    const double huge = std::numeric_limits<float>::max();
    const double inf = std::numeric_limits<double>::infinity();
    ThresholdScale scale{20, 100, 0.5, 3.2};
    EXPECT_EQ(scale.ValueToY(0.5), 120);
    EXPECT_EQ(scale.ValueToY(3.2), 20);
    EXPECT_EQ(scale.ValueToY(inf), 20);
    EXPECT_EQ(scale.ValueToY(-inf), 120);
    EXPECT_EQ(scale.ValueToY(std::nan("")), 120);
    EXPECT_NEAR(std::log10(scale.YToValue(70)), 1.85, 1e-9);
    EXPECT_EQ(scale.PercentToY(0), 120);
    EXPECT_EQ(scale.PercentToY(50), 70);
    EXPECT_EQ(scale.PercentToY(100), 20);
    EXPECT_EQ((ThresholdScale{20, 100, 2, 2}.ValueToY(7)), 20);
    // No data channel leaves the range empty; a failed fit makes it infinite.
    EXPECT_EQ((ThresholdScale{20, 100, huge, -huge}.ValueToY(1)), 120);
    EXPECT_EQ((ThresholdScale{20, 100, -inf, 2}.ValueToY(1)), 120);
}

TEST(ThresholdScale, LabelsDecadesOnlyOnAFiniteRangeThatAnIntHolds)
{
    const double huge = std::numeric_limits<float>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const auto decades = ComputeDecades({20, 300, 0.5, 3.2}, 12);
    ASSERT_TRUE(decades);
    EXPECT_EQ(decades->first, 1);
    EXPECT_EQ(decades->last, 3);
    EXPECT_EQ(decades->step, 1);
    EXPECT_EQ(ComputeDecades({20, 300, -2.5, 0.5}, 12)->first, -2);
    for (const ThresholdScale& scale :
         {ThresholdScale{20, 300, huge, -huge}, ThresholdScale{20, 300, -inf, 2}, ThresholdScale{20, 300, 1, inf},
          ThresholdScale{20, 300, 1e20, 1e21}, ThresholdScale{20, 1, 0.5, 3.2}})
        EXPECT_FALSE(ComputeDecades(scale, 12)) << scale.min << " " << scale.max << " " << scale.height;
}

TEST(DraggedUserOffset, CompoundsTheDragWithTheOffsetInForceAndRefusesAnUnusableCurve)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FLOAT_EQ(*DraggedUserOffset(10, 20, 0), 100);
    EXPECT_FLOAT_EQ(*DraggedUserOffset(10, 20, 10), 120);
    EXPECT_FLOAT_EQ(*DraggedUserOffset(20, 10, 0), -50);
    for (const auto& [from, to] : {std::pair{0.0, 20.0}, std::pair{inf, 20.0}, std::pair{10.0, inf},
                                   std::pair{std::nan(""), 20.0}, std::pair{-5.0, 20.0}, std::pair{10.0, 0.0}})
        EXPECT_FALSE(DraggedUserOffset(from, to, 5)) << from << " " << to;
}
