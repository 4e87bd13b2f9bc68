#include "display/shot/shot_plot.h"
#include "model/params/records/disp_params.h"
#include "support/records/test_records.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr int kPulseTrace = 4; // channel 5
constexpr float kPulse = 5000.0f;

// Eight channels of one second at 1 ms; channel 5 holds a flat pulse from 400 to 600 ms.
std::unique_ptr<CSeisData> PulseRecord()
{
    return MakeTestRecord(8, 1000, 1'000'000, [](int trace, int sample) {
        return trace == kPulseTrace && sample >= 400 && sample < 600 ? kPulse : 0.0f;
    });
}

DispParams WiggleSettings()
{
    DispParams settings;
    settings.nStyle = CStyle::kWiggle;
    settings.fStartTime = 0;
    settings.fEndTime = 1;
    settings.uiMinChannel = 1;
    settings.uiMaxChannel = 1000;
    settings.bNormalizeOn = true;
    return settings;
}

struct Drawn {
    QImage image{800, 600, QImage::Format_RGB32};
    CSeisData agc;
    CSeisData filter;
    CPlotShot::Outcome outcome;
};

void Draw(CPlotShot& plot, const CSeisData& record, Drawn& drawn)
{
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    const float lower = record.m_nDelayMs / 1e3f;
    drawn.outcome = plot.Draw(painter, drawn.image.rect(), record, drawn.agc, drawn.filter,
                              {lower, lower + static_cast<float>(record.GetRecordLengthSec())}, {});
}

bool IsInk(const QImage& image, int x, int y)
{
    return image.pixel(x, y) != qRgb(255, 255, 255);
}

TEST(TracePlot, FlatPulseLandsOnTheComputedPixelsAndTheReadoutNamesIt)
{
    auto record = PulseRecord();
    CPlotShot plot;
    plot.ApplySettings(WiggleSettings(), kNoAuxChannel, false);
    Drawn drawn;
    Draw(plot, *record, drawn);
    ASSERT_TRUE(drawn.outcome.drawn);

    const auto& l = plot.GetLayout();
    ASSERT_EQ(l.displayed, 8);
    const int baseline = plot.BaselineOf(kPulseTrace);
    // A normalised peak swings half a trace spacing, to the right of the baseline.
    const int swing = static_cast<int>(std::trunc((l.spacing / 2) / 100.0));
    const int row = l.timeOrigin + 500 * l.axisPixels / l.windowSamples + 1;
    EXPECT_EQ(drawn.image.pixel(baseline + swing, row), qRgb(0, 0, 0));
    EXPECT_FALSE(IsInk(drawn.image, baseline, row)) << "a wiggle leaves the baseline during the pulse";
    const int quietRow = l.timeOrigin + 200 * l.axisPixels / l.windowSamples + 1;
    EXPECT_TRUE(IsInk(drawn.image, baseline, quietRow));
    EXPECT_FALSE(IsInk(drawn.image, baseline + swing, quietRow));

    const auto readout = plot.Readout(QPoint(baseline, row), *record);
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->channel, kPulseTrace + 1);
    EXPECT_NEAR(readout->time, 0.5, 0.003);
    EXPECT_FLOAT_EQ(readout->value, kPulse);
    EXPECT_DOUBLE_EQ(readout->scaledValue, kPulse * static_cast<double>(record->GetChannelGainScale(kPulseTrace)));
}

TEST(TracePlot, ChannelNumbersPastTheGainTableKeepTheirPolarity)
{
    for (const int channelNumber : {kPulseTrace + 1, 2000}) {
        // At fixed gains of 1, a pulse this high swings most of half a trace spacing.
        auto record = MakeTestRecord(8, 1000, 1'000'000, [](int trace, int sample) {
            return trace == kPulseTrace && sample >= 400 && sample < 600 ? 2e7f : 0.0f;
        });
        record->m_ChannelNumbers[kPulseTrace] = channelNumber;
        CPlotShot plot;
        DispParams settings = WiggleSettings();
        settings.bNormalizeOn = false;
        settings.uiMaxChannel = 5000;
        plot.ApplySettings(settings, kNoAuxChannel, false);
        Drawn drawn;
        Draw(plot, *record, drawn);
        ASSERT_TRUE(drawn.outcome.drawn);
        const auto& l = plot.GetLayout();
        const int baseline = plot.BaselineOf(kPulseTrace);
        const int row = l.timeOrigin + 500 * l.axisPixels / l.windowSamples + 1;
        int right = 0;
        int left = 0;
        for (int dx = 2; dx < l.spacing / 100; ++dx) {
            right += IsInk(drawn.image, baseline + dx, row);
            left += IsInk(drawn.image, baseline - dx, row);
        }
        EXPECT_GT(right, 0) << channelNumber << ": a positive pulse swings to the right";
        EXPECT_EQ(left, 0) << channelNumber;
    }
}

TEST(TracePlot, VariableAreaFillsPositiveSamplesFromTheBaseline)
{
    auto record = PulseRecord();
    CPlotShot plot;
    DispParams settings = WiggleSettings();
    settings.nStyle = CStyle::kVariableArea;
    plot.ApplySettings(settings, kNoAuxChannel, false);
    Drawn drawn;
    Draw(plot, *record, drawn);
    const auto& l = plot.GetLayout();
    const int baseline = plot.BaselineOf(kPulseTrace);
    const int swing = static_cast<int>((l.spacing / 2) / 100.0);
    const int row = l.timeOrigin + 500 * l.axisPixels / l.windowSamples + 1;
    for (int x = baseline; x <= baseline + swing; ++x)
        EXPECT_TRUE(IsInk(drawn.image, x, row)) << x - baseline;
}

TEST(TracePlot, FillsEveryDeviceRowAtTwiceTheScale)
{
    auto record = PulseRecord();
    CPlotShot plot;
    DispParams settings = WiggleSettings();
    settings.nStyle = CStyle::kVariableArea;
    plot.ApplySettings(settings, kNoAuxChannel, false);
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    CSeisData agc;
    CSeisData filter;
    {
        QPainter painter(&image);
        ASSERT_TRUE(plot.Draw(painter, QRect(0, 0, 800, 600), *record, agc, filter, {0, 1}, {}).drawn);
    }
    const auto& l = plot.GetLayout();
    const int x = 2 * (plot.BaselineOf(kPulseTrace) + static_cast<int>((l.spacing / 2) / 200.0));
    const int firstRow = 2 * (l.timeOrigin + 450 * l.axisPixels / l.windowSamples);
    for (int y = firstRow; y < firstRow + 40; ++y)
        EXPECT_TRUE(IsInk(image, x, y)) << "device row " << y;
}

TEST(TracePlot, SamplesThatAreNotFiniteStayInsideAClippedBand)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto record = MakeTestRecord(3, 1000, 1'000'000, [](int trace, int sample) {
        if (trace != 1)
            return 0.0f;
        return sample % 3 == 0 ? kInf : (sample % 3 == 1 ? -kInf : std::numeric_limits<float>::quiet_NaN());
    });
    CPlotShot plot;
    DispParams settings = WiggleSettings();
    settings.bNormalizeOn = false;
    settings.bClip = true;
    plot.ApplySettings(settings, kNoAuxChannel, false);
    Drawn drawn;
    Draw(plot, *record, drawn);
    ASSERT_TRUE(drawn.outcome.drawn);
    const auto& l = plot.GetLayout();
    const int baseline = plot.BaselineOf(1);
    const int half = l.spacing / 200;
    bool reachesRight = false;
    bool reachesLeft = false;
    for (int row = l.timeOrigin; row < l.timeOrigin + l.axisPixels; ++row) {
        // The trace is black; the timing lines across it are blue.
        auto trace = [&](int x) { return drawn.image.pixel(x, row) == qRgb(0, 0, 0); };
        reachesRight = reachesRight || trace(baseline + half);
        reachesLeft = reachesLeft || trace(baseline - half);
        ASSERT_FALSE(trace(baseline + half + 2)) << row;
        ASSERT_FALSE(trace(baseline - half - 2)) << row;
    }
    EXPECT_TRUE(reachesRight);
    EXPECT_TRUE(reachesLeft);
}

TEST(TracePlot, HeaderThatIsWiderThanTheWindowGoesOnTwoLines)
{
    auto record = PulseRecord();
    AnnotationContext context;
    context.stateText = "SAVED AS FILE 1.DAT (STACKED DATA)";
    context.agc = true;
    context.agcWindow = 100;
    context.displayFilter = true;
    for (const int width : {1600, 520}) {
        CPlotShot plot;
        plot.ApplySettings(WiggleSettings(), kNoAuxChannel, false);
        QImage image(width, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        CSeisData agc;
        CSeisData filter;
        {
            QPainter painter(&image);
            ASSERT_TRUE(plot.Draw(painter, image.rect(), *record, agc, filter, {0, 1}, context).drawn);
        }
        const auto& l = plot.GetLayout();
        const bool narrow = width < 1000;
        EXPECT_EQ(plot.HasTwoHeaderLines(), narrow) << width;
        EXPECT_EQ(l.timeOrigin, (narrow ? 5 : 4) * l.lineHeight) << "the traces start below the header";
        // Nothing of the header reaches the window's right edge, where it would be cut.
        for (int y = 0; y < l.lineHeight / 2 + 2 * l.lineHeight; ++y)
            for (int x = width - 8; x < width; ++x)
                ASSERT_FALSE(IsInk(image, x, y)) << width << ": " << x << ", " << y;
    }
}

TEST(TracePlot, APrintOverPagesJoinsEachTraceWhereThePageBeforeEndedIt)
{
    // One trace of a slow sine, well away from its baseline where the first page ends.
    auto record = MakeTestRecord(1, 1000, 1'000'000, [](int, int sample) {
        return static_cast<float>(1e6 * std::sin(2 * 3.14159265 * sample / 397.0 + 0.7));
    });
    CPlotShot plot;
    plot.ApplySettings(WiggleSettings(), kNoAuxChannel, false);
    plot.SetPrinting(true, 4.0f);
    QImage first(400, 300, QImage::Format_RGB32);
    QImage second = first;
    first.fill(Qt::white);
    second.fill(Qt::white);
    {
        QPainter painter(&first);
        ASSERT_TRUE(plot.Prepare(*record, first.rect(), painter.fontMetrics()));
        plot.Param().ComputeNormalizeGains(*record, plot.Disp(), 0);
        ASSERT_GT(plot.PageCount(), 2);
        plot.DrawTraces(painter, *record, -1);
    }
    const int lastRow = plot.GetLayout().timeOrigin + plot.GetLayout().axisPixels;
    const int baseline = plot.BaselineOf(0);
    int end = -1;
    for (int x = 0; x < first.width(); ++x)
        if (IsInk(first, x, lastRow) && std::abs(x - baseline) > std::abs(end - baseline))
            end = x;
    ASSERT_GT(std::abs(end - baseline), 5) << "the trace ends the page away from its baseline";

    ASSERT_TRUE(plot.AdvancePage());
    EXPECT_EQ(plot.GetLayout().timeOrigin, 0);
    {
        QPainter painter(&second);
        plot.DrawTraces(painter, *record, -1);
    }
    EXPECT_TRUE(IsInk(second, end, 0)) << "the next page starts where the trace left the last";
    EXPECT_FALSE(IsInk(second, baseline, 0)) << "and not from the baseline, which would draw a step across";

    // The time labels at the pages' edges keep all their figures: none touches an edge.
    for (QImage* page : {&first, &second})
        page->fill(Qt::white);
    {
        QPainter painter(&second);
        DrawAnnotation(painter, plot, *record, {});
    }
    plot.SetPrinting(true, 4.0f);
    {
        QPainter painter(&first);
        ASSERT_TRUE(plot.Prepare(*record, first.rect(), painter.fontMetrics()));
        DrawAnnotation(painter, plot, *record, {});
    }
    const int labels = plot.GetLayout().bandStart;
    for (const QImage* page : {&first, &second})
        for (int x = 0; x < labels; ++x) {
            EXPECT_FALSE(IsInk(*page, x, 0)) << x;
            EXPECT_FALSE(IsInk(*page, x, page->height() - 1)) << x;
        }
}

TEST(TracePlot, ARollPrinterFeedsThePaperOutAfterThePrint)
{
    auto record = PulseRecord();
    for (const bool thermal : {false, true}) {
        CPlotShot plot;
        plot.ApplySettings(WiggleSettings(), kNoAuxChannel, false);
        plot.SetPrinting(true, -1, thermal, true);
        QImage page(800, 1000, QImage::Format_RGB32);
        page.fill(Qt::white);
        int newPages = 0;
        const PrintPager pager{{}, [] { return false; }, [&] { return ++newPages, true; }};
        CSeisData agc;
        CSeisData filter;
        {
            QPainter painter(&page);
            ASSERT_TRUE(plot.Draw(painter, page.rect(), *record, agc, filter, {0, 1}, {}, &pager).drawn);
        }
        EXPECT_EQ(newPages, thermal ? 1 : 0);
        int marked = 0;
        for (int y = 0; y < 400; ++y)
            marked += IsInk(page, 0, y);
        if (thermal)
            EXPECT_EQ(marked, 400) << "the wide roll's feed line";
        else
            EXPECT_LT(marked, 400);
        EXPECT_EQ(IsInk(page, page.width() - 1, 2), thermal) << "the header's tear mark";
    }
}

TEST(TracePlot, CrowdedTracesAreCutToWhatStaysLegible)
{
    auto record = MakeTestRecord(500, 100);
    CPlotShot plot;
    plot.ApplySettings(WiggleSettings(), kNoAuxChannel, false);
    Drawn drawn;
    drawn.image = QImage(1000, 600, QImage::Format_RGB32);
    Draw(plot, *record, drawn);
    // Traces stay three pixels apart, and one fewer is drawn than would fit across the plot at that spacing.
    const auto& layout = plot.GetLayout();
    const int drawnTraces = layout.displayed;
    ASSERT_GT(drawnTraces, 1);
    ASSERT_LT(drawnTraces, 500);
    const double apart = (plot.BaselineOf(drawnTraces - 1) - plot.BaselineOf(0)) / double(drawnTraces - 1);
    EXPECT_GE(apart, 2.9);
    const int fit = static_cast<int>(drawn.image.width() / apart);
    EXPECT_EQ(drawnTraces, fit - 1);
}

TEST(TracePlot, TimeWindowOutsideTheRecordIsResetAndReported)
{
    auto record = PulseRecord();
    CPlotShot plot;
    DispParams settings = WiggleSettings();
    settings.fStartTime = 5;
    settings.fEndTime = 6;
    plot.ApplySettings(settings, kNoAuxChannel, false);
    Drawn drawn;
    Draw(plot, *record, drawn);
    ASSERT_TRUE(drawn.outcome.window);
    EXPECT_FLOAT_EQ(drawn.outcome.window->first, 0.0f);
    EXPECT_FLOAT_EQ(drawn.outcome.window->second, 1.0f);
    EXPECT_TRUE(drawn.outcome.drawn);
}

TEST(TracePlot, GainStepsMoveTheRangeAndCopyTheFirstGain)
{
    CPlotShot plot;
    DispParams settings = WiggleSettings();
    settings.uiMinChannel = 2;
    settings.uiMaxChannel = 2000; // beyond the gain table: the loops end at its last channel
    plot.ApplySettings(settings, kNoAuxChannel, false);
    plot.ChangeGain(true, 0, 3);
    plot.ChangeGain(true, 0, 3);
    EXPECT_EQ(plot.Param().GetChannelGainDb(2), 6);
    EXPECT_EQ(plot.Param().GetChannelGainDb(1056), 6);
    EXPECT_EQ(plot.Param().GetChannelGainDb(1), 0);
    plot.ChangeGain(false, 7, 12);
    plot.ChangeGain(false, -1, 0);
    EXPECT_EQ(plot.Param().GetChannelGainDb(7), 6) << "trace -1 gives every trace the first one's gain";
    plot.SetGainStyle(0);
    EXPECT_TRUE(plot.Param().IsNormalizeOn());
}

} // namespace

// Along a horizontal time axis the labels share their row with the channel and gain headings: the first starts after
// them, and the last keeps all its figures at the right edge.
TEST(TracePlot, TimeLabelsOfAHorizontalAxisClearTheHeadingsAndTheEdge)
{
    auto record = PulseRecord();
    CPlotShot plot(PlotKind::AuxShot);
    plot.ApplySettings(WiggleSettings(), kNoAuxChannel, false);
    plot.SetHorizontalTimeAxis(true);
    Drawn drawn;
    Draw(plot, *record, drawn);
    ASSERT_TRUE(drawn.outcome.drawn);
    const auto& l = plot.GetLayout();
    const int row = l.height - l.bandStart;
    const auto blankColumn = [&](int x) {
        // Below the row's first, where the timing lines end.
        for (int y = row + 1; y < row + l.lineHeight; ++y)
            if (IsInk(drawn.image, x, y))
                return false;
        return true;
    };
    // "GN" stands at the fourth character and is two wide ones: a gap follows it, before the first label.
    const int gn = 4 * l.charWidth;
    int blank = 0;
    for (int x = gn + 1; x < gn + 4 * l.charWidth && blank < 3; ++x)
        blank = blankColumn(x) ? blank + 1 : 0;
    EXPECT_EQ(blank, 3) << "the first label runs into the headings";
    EXPECT_TRUE(blankColumn(drawn.image.width() - 1)) << "the last label is cut at the right edge";
}
