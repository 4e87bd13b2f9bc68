#include "display/plot/nmo_plot.h"
#include "support/records/test_records.h"

#include <QImage>
#include <QPainter>
#include <gmock/gmock.h>

namespace {

// A gather of 21 trial velocities from 1500 m/s by 50, half a second at 1 ms.
struct Gather {
    Gather()
    {
        record->m_VelocityFunction = {{{0.1f, 1700}, {0.3f, 2100}, {0, 0}}};
        plot.Init({.startTime = 0.05f,
                   .endTime = 2,
                   .startVelocity = 1500,
                   .velocityIncrement = 50,
                   .configuredChannels = 48});
    }
    bool Paint()
    {
        QPainter painter(&image);
        const bool painted = plot.Paint(painter, image.rect(), *record, agc);
        plot.PaintVelocityFunction(painter, *record);
        return painted;
    }

    std::unique_ptr<CSeisData> record = MakeTestRecord(21, 500, 1'000'000);
    CSeisData agc;
    CNmoPlot plot;
    QImage image{800, 600, QImage::Format_RGB32};
};

} // namespace

TEST(NmoPlot, ShowsTheWindowWithinTheRecordForEveryTrialVelocity)
{
    Gather gather;
    ASSERT_TRUE(gather.Paint());
    const auto& layout = gather.plot.GetLayout();
    EXPECT_EQ(gather.plot.Disp().GetFirstChannel(), 0u);
    EXPECT_EQ(gather.plot.Disp().GetLastChannel(), 101u) << "a channel range wide enough for every velocity";
    EXPECT_EQ(layout.displayed, 21);
    EXPECT_EQ(layout.firstSample, 50);
    EXPECT_FLOAT_EQ(layout.windowEnd, gather.record->GetRecordEndTime()) << "a record shorter than the window";
    EXPECT_EQ(layout.windowSamples, 450);
}

TEST(NmoPlot, AWindowOutsideTheRecordDrawsNothingAndFindsNothing)
{
    Gather gather;
    ASSERT_TRUE(gather.Paint());
    gather.plot.Init({.startTime = 5, .endTime = 6, .startVelocity = 1500, .velocityIncrement = 50});
    EXPECT_FALSE(gather.Paint());
    EXPECT_EQ(gather.plot.PointPositions()[0], QPoint());
    EXPECT_FALSE(gather.plot.PixelXToTracePos(400));
    EXPECT_FALSE(gather.plot.PixelYToTimeFrac(300));
}

TEST(NmoPlot, DrawsTheFunctionsPointsWhereTheMouseFindsThemAgain)
{
    Gather gather;
    ASSERT_TRUE(gather.Paint());
    const QPoint first = gather.plot.PointPositions()[0];
    EXPECT_EQ(first, gather.plot.PixelOf(*gather.record, 0.1f, 1700));
    EXPECT_EQ(gather.image.pixelColor(first), QColor(255, 0, 0));
    EXPECT_EQ(gather.plot.PointPositions()[2], QPoint()) << "the function ends at its first velocity of 0";

    struct Case {
        QPoint offset;
        int hit;
    };
    for (const Case c : {Case{{-5, -5}, 0}, {{4, 4}, 0}, {{5, 0}, -1}, {{0, 5}, -1}, {{-6, 0}, -1}})
        EXPECT_EQ(gather.plot.HitTestFunctionPoint(first + c.offset), c.hit) << c.offset.x() << ", " << c.offset.y();
    EXPECT_EQ(gather.plot.HitTestFunctionPoint(gather.plot.PointPositions()[1]), 1);

    // The mouse's place turns back into the point's trace and sample.
    const auto trace = gather.plot.PixelXToTracePos(first.x());
    const auto sample = gather.plot.PixelYToTimeFrac(first.y());
    ASSERT_TRUE(trace && sample);
    EXPECT_NEAR(*trace, 4, 0.05);
    EXPECT_NEAR(*sample + gather.plot.GetLayout().firstSample, 100, 1);
    EXPECT_FALSE(gather.plot.PixelXToTracePos(0));
    EXPECT_FALSE(gather.plot.PixelYToTimeFrac(0));

    // Points off the gather go to its corners.
    EXPECT_EQ(gather.plot.PixelOf(*gather.record, 0.2f, 1000),
              QPoint(gather.plot.GetLayout().bandStart, gather.plot.GetLayout().timeOrigin));
    EXPECT_EQ(gather.plot.PixelOf(*gather.record, 0.2f, 9000), QPoint(800, 600));
}

TEST(NmoPlot, GainStepsAccumulateOnEveryTrace)
{
    Gather gather;
    ASSERT_TRUE(gather.Paint());
    const int before = gather.plot.Param().GetChannelGainDb(7);
    gather.plot.EditGain(true, 0, 3);
    gather.plot.EditGain(true, 0, 3);
    EXPECT_EQ(gather.plot.Param().GetChannelGainDb(7), before + 6);
    EXPECT_EQ(gather.plot.Param().GetChannelGainDb(21), before + 6);
    gather.plot.EditGain(true, 0, -3);
    ASSERT_TRUE(gather.Paint());
    EXPECT_EQ(gather.plot.Param().GetChannelGainDb(1), before + 3) << "a repaint keeps the operator's gain";
}

TEST(NmoPlot, NoVelocityLabelRunsPastThePlotsRightEdge)
{
    // Four figures a trace are wider than a trace's column here, as in the analysis dialog.
    for (const int traces : {48, 51}) {
        for (const int width : {600, 720, 800}) {
            Gather gather;
            gather.record = MakeTestRecord(traces, 500, 1'000'000);
            gather.image = QImage(width, 600, QImage::Format_RGB32);
            gather.image.fill(Qt::white);
            ASSERT_TRUE(gather.Paint());
            const int labelRows = gather.plot.GetLayout().timeOrigin;
            for (int y = 0; y < labelRows; ++y)
                for (int x = width - 2; x < width; ++x)
                    ASSERT_GT(qGray(gather.image.pixel(x, y)), 200)
                        << traces << " traces, " << width << " pixels: " << x << ", " << y;
        }
    }
}
