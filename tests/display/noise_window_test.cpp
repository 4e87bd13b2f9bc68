#include "core/operator/frame_messages.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/noise/noise_plot.h"
#include "display/noise/noise_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "pdf_prints.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QMdiArea>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int kChannels = 24;

// Noise levels in mV; with a sensitivity of 1 mV per microbar they are microbar too.
void SetNoise(CSeisData& record, std::initializer_list<std::pair<int, float>> levels, float others = 1.0f)
{
    std::ranges::fill(record.m_NoiseLevels, others);
    for (const auto& [trace, level] : levels)
        record.m_NoiseLevels.at(static_cast<std::size_t>(trace)) = level;
}

struct NoiseDesk {
    NoiseDesk()
    {
        CParams& p = params.Live();
        p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 1;
        p.m_fNoisePeakThresholdInMicroBar = 5;
        p.m_fNoiseScale = 10;
        p.m_uiNoiseMinChannel = 1;
        p.m_uiNoiseMaxChannel = 12;
        p.m_nNumChanAbovePeakNoiseThres = 2;
        p.Alarm(AlarmCode::PeakNoise).visualWarn = true;
        params.Publish();
        EXPECT_TRUE(pool.CreateElements(3, 100, kChannels));
        area.resize(900, 600);
        area.show();
    }
    ~NoiseDesk() { windows.DestroyFrames(); }

    CSeisData& Acquire(int element)
    {
        const auto shot = MakeTestRecord(kChannels, 100);
        EXPECT_TRUE(shot->CopyTo(pool.At(element)));
        return pool.At(element);
    }
    NoiseWindow& Window(QMdiSubWindow& frame)
    {
        return dynamic_cast<NoiseWindow&>(*dynamic_cast<DisplayFrame&>(frame).Window());
    }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
};

QColor ColourAbove(const QImage& image, int x, int baseline)
{
    return image.pixelColor(x, baseline - 3);
}

} // namespace

// Each record is tested once, on arrival, over the whole channel range: a minimised window, a repaint and a print
// raise nothing more, and the text names the setting.
TEST(NoiseWindow, PeakNoiseAlarmOnceARecordOverTheWholeRange)
{
    NoiseDesk desk;
    desk.params.Live().m_TraceTypeNoiseDisp.SetEveryNthTrace(3, 1); // traces 3, 6, 9 and 12 have bars
    desk.params.Publish();
    std::vector<std::string> alarms;
    FrameMailbox().Open([&](FrameMessage& message) {
        if (const auto* alarm = std::get_if<FrameMsg::AlarmWarning>(&message))
            alarms.push_back(alarm->text);
        return 0;
    });
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Noise, desk.area);
    frame->showMinimized();

    const struct {
        std::initializer_list<std::pair<int, float>> levels;
        bool alarm;
    } records[] = {
        // Before the first bar, at the threshold, or beyond the range: none counts.
        {{{0, 6}, {1, 50}, {2, 5}, {12, 50}}, false},
        {{{4, 9}, {6, 7}, {9, 6}}, true}, // three above, none of them with a bar
        {{{11, 5.01f}, {10, 20}}, true},  // the last two of the range
    };
    int element = 0;
    std::size_t expected = 0;
    for (const auto& record : records) {
        SetNoise(desk.Acquire(element), record.levels);
        ASSERT_TRUE(desk.notices.Send(WindowKind::Noise, desk.pool, element, element + 1));
        desk.windows.Post(WindowKind::Noise, DisplayCmd::Redraw{});
        Eventually([] { return false; }, std::chrono::milliseconds(100));
        expected += record.alarm ? 1 : 0;
        EXPECT_EQ(alarms.size(), expected) << "record " << element;
        element = (element + 1) % 3;
    }
    ASSERT_FALSE(alarms.empty());
    EXPECT_NE(alarms.front().find("Peak noise threshold exceeded by 2 channels."), std::string::npos) << alarms[0];
    FrameMailbox().Close();
}

TEST(NoiseWindow, BarsAreRedAboveTheThresholdTealForAuxAndNarrowWindowsKeepTheirPixels)
{
    LiveParams live;
    CParams& p = live.Live();
    p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 1;
    p.m_fNoisePeakThresholdInMicroBar = 5;
    p.m_fNoiseScale = 10;
    p.m_uiNoiseMaxChannel = 4;
    p.m_TraceTypeNoiseDisp.SetDisplayAllKinds(true);
    auto record = MakeTestRecord(kChannels, 100);
    SetNoise(*record, {{0, 4}, {1, 6}, {2, 3}, {3, 8}});
    record->m_ChannelFlags[2] = record->m_ChannelFlags[3] = ChannelFlag::kPresent | ChannelFlag::kAux;

    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    CPlotNoise plot;
    {
        QPainter painter(&image);
        ASSERT_TRUE(plot.Draw(painter, image.rect(), *record, p));
    }
    const CPlotNoise::Layout& layout = plot.GetLayout();
    ASSERT_EQ(layout.bars, 4);
    const QColor expected[] = {Qt::black, Qt::red, QColor(0, 128, 128), Qt::red};
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_EQ(ColourAbove(image, plot.BarCentre(bar), layout.baseline), expected[bar]) << bar;
    // Heights on the fixed scale: 4 microbar of 10 is 0.4 of the bar area.
    int top = layout.baseline - 1;
    while (image.pixelColor(plot.BarCentre(0), top - 1) == Qt::black)
        --top;
    EXPECT_NEAR(layout.baseline - top, 0.4 * layout.areaHeight, 2.0);

    // 1056 channels in 500 pixels: every bar keeps 2.22 pixels and the rest are left out.
    p.m_uiNoiseMaxChannel = kMaxChannels;
    auto wide = MakeTestRecord(kMaxChannels, 10);
    SetNoise(*wide, {});
    QImage narrow(500, 300, QImage::Format_RGB32);
    QPainter painter(&narrow);
    ASSERT_TRUE(plot.Draw(painter, narrow.rect(), *wide, p));
    EXPECT_NEAR(plot.GetLayout().pitch, 2.2222, 0.0001);
    EXPECT_EQ(plot.GetLayout().bars,
              static_cast<int>((500 - plot.GetLayout().leftMargin - 5) / 2.2222222222222223) - 1);
}

TEST(NoiseWindow, NoiseTestPrintsItsTablePageAndHoldsTheRecordMeanwhile)
{
    NoiseDesk desk;
    const auto pdf = TestHome() / "noise.pdf";
    std::latch mayPrint(1);
    desk.windows.SetPrinterFactory(PdfPrinter(pdf, mayPrint));
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Noise, desk.area);
    NoiseWindow& window = desk.Window(*frame);
    CSeisData& record = desk.Acquire(0);
    SetNoise(record, {});
    record.m_bNoiseTest = true;
    ASSERT_TRUE(desk.notices.Send(WindowKind::Noise, desk.pool, 0, 7));
    desk.windows.Post(WindowKind::Noise, DisplayCmd::Print{});
    ASSERT_TRUE(Eventually([&] { return window.IsPrinting(); }));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kNoiseWindow | InUse::kNoisePrint);
    mayPrint.count_down();
    ASSERT_TRUE(Eventually([&] { return !window.IsPrinting(); }));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kNoiseWindow);
    EXPECT_EQ(PdfPages(pdf), 2) << "the bars, then the noise test's table";
}
