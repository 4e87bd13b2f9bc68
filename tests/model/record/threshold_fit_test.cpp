#include "processing/commands/noise_suppression_filter.h"
#include "processing/processing_block.h"
#include "support/frame/fake_frame.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

namespace {

// Receivers at 100, 110, ... whose levels are 100 d^-1.5 mV.
struct ThresholdFit : testing::Test {
    void Shoot(int channels, float source)
    {
        record = MakeTestRecord(channels, 300, 1'000'000, [source](int trace, int sample) {
            const float distance = std::max(std::abs(100 + 10 * trace - source), 0.1f);
            return (sample >= 120 && sample < 250 ? 100 : 1) * std::pow(distance, -1.5f) / GainScaleOf(24);
        });
        record->m_fSourceLocation = source;
        ASSERT_EQ(record->GetProcessingBlock(block), ProcessResult::Done);
    }

    void Scale(int trace, float factor)
    {
        for (float& sample : record->GetTraceData(trace))
            sample *= factor;
    }

    FakeFrame frame;
    std::unique_ptr<CSeisData> record;
    ProcessingBlock block;
    CNoiseSuppressionFilter filter;
};

} // namespace

TEST_F(ThresholdFit, IgnoresAWildChannelADeadOneAndOneAtTheSource)
{
    Shoot(24, 100);
    Scale(7, 50);
    Scale(12, 0);
    ASSERT_TRUE(filter.RecomputeThresholdGraph(block, true));
    EXPECT_NEAR(filter.m_lfThresholdFunctionCoefA, 100, 0.01);
    EXPECT_NEAR(filter.m_lfThresholdFunctionCoefB, -1.5, 1e-4);
    EXPECT_NEAR(filter.m_lfAutoAdjustTresholdOffset, 50, 0.01) << "the curve is lifted to the wild channel";
    EXPECT_NEAR(filter.m_lfMinRmsOfMuteWnd, std::log10(100 * std::pow(230, -1.5)), 1e-4);
    EXPECT_THAT(frame.Commands(), testing::ElementsAre(CommandId::RedrawGeometry));
}

TEST_F(ThresholdFit, UsesTheLongerSideOfTheSpread)
{
    for (const auto& [source, orientation, first, last] :
         {std::array{50, 0, 0, 23}, {195, 1, 10, 23}, {215, 1, 0, 11}, {330, 2, 0, 23}}) {
        Shoot(24, static_cast<float>(source));
        ASSERT_TRUE(filter.RecomputeThresholdGraph(block, true));
        EXPECT_EQ(filter.m_iShotLocationOrientation, orientation);
        EXPECT_EQ(filter.m_iFirstChannelNdxUsedForSlopeComputation, first);
        EXPECT_EQ(filter.m_iLastChannelNdxUsedForSlopeComputation, last);
        EXPECT_NEAR(filter.m_lfThresholdFunctionCoefB, -1.5, 1e-4);
    }
}

TEST_F(ThresholdFit, OneChannelGivesItsOwnLevelAndNoneMutesNothing)
{
    Shoot(3, 96);
    Scale(1, 0);
    record->m_ChannelFlags[2] |= ChannelFlag::kPilot;
    ASSERT_TRUE(filter.RecomputeThresholdGraph(block, true));
    EXPECT_NEAR(filter.GetAdjustedThreshold(500, 96), 12.5, 1e-3);

    Scale(0, 0);
    filter.m_iMuteWindowInSample = 100000;
    EXPECT_FALSE(filter.RecomputeThresholdGraph(block, true));
    EXPECT_EQ(filter.GetAdjustedThreshold(500, 96), std::numeric_limits<double>::infinity());
}

TEST_F(ThresholdFit, ANewShotHidesTheGraphUnlessEveryShotIsPlotted)
{
    Shoot(4, 96);
    ASSERT_TRUE(filter.ShowThresholdGraph(block));
    EXPECT_TRUE(filter.m_bPlotOnce);
    EXPECT_FALSE(filter.PlotRmsValues(block));
    EXPECT_FALSE(filter.m_bPlotOnce);

    filter.SetAutoPlotRmsValue(true);
    EXPECT_TRUE(filter.ClearRmsValues(block));
    EXPECT_EQ(filter.GetChannelRms(0), 0);
    EXPECT_TRUE(filter.PlotRmsValues(block));
    EXPECT_NEAR(filter.GetChannelRms(0), 12.5, 1e-3);
}
