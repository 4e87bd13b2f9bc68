#include "core/operator/frame_messages.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/shot/shot_disp_ops.h"
#include "display/shot/shot_view.h"
#include "display/shot/shot_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "pdf_prints.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QApplication>
#include <QMdiArea>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <fstream>
#include <gtest/gtest.h>
#include <latch>
#include <regex>
#include <sstream>

namespace {

constexpr int kChannels = 24;
constexpr int kSamples = 1000;

int InkedColumns(const QImage& image)
{
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                ++columns;
                break;
            }
    return columns;
}

// The row of each trace's first swing, left to right: before its first break a trace is a still black line, and the
// break fills the columns right beside it. Blue traces are left out.
std::vector<int> FirstSwingRows(const QImage& picture)
{
    const QRgb black = qRgb(0, 0, 0);
    // A row below the header and above every break.
    const int still = picture.height() * 11 / 100;
    std::vector<int> rows;
    for (int x = 1; x + 6 < picture.width(); ++x) {
        if (picture.pixel(x, still) != black || picture.pixel(x - 1, still) == black)
            continue;
        int first = picture.height();
        for (int beside = 3; beside <= 6; ++beside)
            for (int y = still; y < first; ++y)
                if (picture.pixel(x + beside, y) == black) {
                    first = y;
                    break;
                }
        rows.push_back(first);
    }
    return rows;
}

// The application's pieces around the display: a pool that shots are acquired into, the mailboxes that the
// acquisition hands finished records to, and the set of windows in an MDI area.
struct Desk {
    Desk()
    {
        CParams& p = params.Live();
        p.m_fStartTime = 0;
        p.m_fEndTime = 1;
        p.m_uiMinChannel = 1;
        p.m_uiMaxChannel = kChannels;
        p.m_iCurDataNdx = 0;
        params.Publish();
        EXPECT_TRUE(pool.CreateElements(3, kSamples, kChannels));
        area.resize(1000, 700);
        area.show();
    }
    ~Desk() { windows.DestroyFrames(); }

    // Fills a pool element as the acquisition would, with a tone on every channel.
    void Acquire(int element, int channels = kChannels)
    {
        const auto shot = MakeTestRecord(channels, kSamples, 1'000'000);
        ASSERT_TRUE(shot->CopyTo(pool.At(element)));
    }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
};

ShotWindow& ShotOf(QMdiSubWindow& frame)
{
    return dynamic_cast<ShotWindow&>(*dynamic_cast<DisplayFrame&>(frame).Window());
}

TEST(ShotWindow, RecordHandedOverFromThePoolIsDrawnAndItsElementFreedByTheNext)
{
    Desk desk;
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(desk.windows.Frame(WindowKind::Shot), frame);
    EXPECT_TRUE(desk.notices.IsOpen(WindowKind::Shot)) << "the window's thread takes records once it is made";
    ShotWindow& window = ShotOf(*frame);
    auto& view = dynamic_cast<DisplayView&>(*frame->widget());

    desk.Acquire(0);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1001));
    EXPECT_TRUE(window.HasRecord());
    EXPECT_EQ(window.ShownIndex(), 0);
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kShotWindow);
    // Every channel's wiggle reaches the picture that the view shows.
    ASSERT_TRUE(Eventually([&] { return InkedColumns(view.Picture()) > 3 * kChannels; }));
    EXPECT_EQ(view.Picture().size(), view.size() * view.devicePixelRatioF());

    desk.Acquire(1, 4);
    const int rendersBefore = window.RenderCount();
    ASSERT_TRUE(desk.notices.Post(WindowKind::Shot, desk.pool, 1, 1002));
    ASSERT_TRUE(Eventually([&] { return window.ShownIndex() == 1 && window.RenderCount() > rendersBefore; }));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), 0u) << "the window let go of the shot it no longer shows";

    // A window uncovered or moved only copies its last picture: nothing is drawn again.
    ASSERT_TRUE(Eventually([&] { return view.PicturesShown() >= window.RenderCount(); }));
    const int renders = window.RenderCount();
    const int shown = view.PicturesShown();
    for (int i = 0; i < 5; ++i)
        view.repaint();
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(window.RenderCount(), renders);
    EXPECT_EQ(view.PicturesShown(), shown);

    desk.windows.DestroyFrames();
    EXPECT_EQ(desk.windows.Frame(WindowKind::Shot), nullptr);
    EXPECT_EQ(desk.pool.At(1).GetInUseFlags(), 0u);
    EXPECT_FALSE(desk.notices.IsOpen(WindowKind::Shot));
    EXPECT_FALSE(desk.notices.Post(WindowKind::Shot, desk.pool, 2, 1003));
    EXPECT_EQ(desk.pool.At(2).GetInUseFlags(), 0u) << "a closed window takes no hold";
}

TEST(ShotWindow, AnAreaThatGoesFirstEndsItsWindowAndItsHold)
{
    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    EXPECT_TRUE(pool.CreateElements(1, kSamples, kChannels));
    WindowMailboxes notices;
    DisplayWindows windows(config, params, pool, notices);
    {
        QMdiArea area;
        ASSERT_NE(windows.CreateFrame(WindowKind::Shot, area), nullptr);
        ASSERT_TRUE(notices.Send(WindowKind::Shot, pool, 0, 1));
        EXPECT_EQ(pool.At(0).GetInUseFlags(), InUse::kShotWindow);
    }
    EXPECT_EQ(windows.Frame(WindowKind::Shot), nullptr);
    EXPECT_EQ(pool.At(0).GetInUseFlags(), 0u);
    EXPECT_FALSE(notices.IsOpen(WindowKind::Shot));
    windows.DestroyFrames();
}

TEST(ShotWindow, TheObserverCanOnlyMinimiseTheFrameAndTheSurveyCloseIt)
{
    Desk desk;
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    frame->show();
    EXPECT_FALSE(frame->close());
    ASSERT_TRUE(Eventually([&] { return frame->isMinimized(); }));
    desk.Acquire(0);
    EXPECT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1)) << "a minimised window still takes shots";

    auto& display = dynamic_cast<DisplayFrame&>(*frame);
    display.AllowClosing();
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(desk.notices.IsOpen(WindowKind::Shot));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), 0u) << "the window that went gave its shot back";
}

TEST(ShotWindow, TakesEveryShotWhileTheGuiThreadIsBusy)
{
    Desk desk;
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    const ShotWindow& window = ShotOf(*frame);
    const int rendersBefore = window.RenderCount();

    // The acquisition's thread takes a free element for each shot and hands it over; with three elements, five shots
    // only find room if the window lets go of each shot that it no longer shows. The GUI thread meanwhile serves
    // nothing.
    int delivered = 0;
    std::jthread acquisition([&] {
        for (int shot = 1; shot <= 5; ++shot) {
            RecordHold hold = desk.pool.AllocateDataElement(InUse::kNewShot);
            if (!hold)
                return;
            const auto samples = MakeTestRecord(kChannels, kSamples, 1'000'000);
            if (!samples->CopyTo(*hold))
                return;
            const int element = hold.Index();
            hold.Release();
            if (!desk.notices.Send(WindowKind::Shot, desk.pool, element, shot))
                return;
            ++delivered;
        }
    });
    acquisition.join();
    EXPECT_EQ(delivered, 5);
    // Still without serving the GUI thread.
    for (int wait = 0; wait < 500 && window.RenderCount() == rendersBefore; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(window.RenderCount(), rendersBefore) << "the window drew without the GUI thread";
    int held = 0;
    for (int element = 0; element < desk.pool.Size(); ++element)
        held += desk.pool.At(element).GetInUseFlags() != 0;
    EXPECT_EQ(held, 1) << "only the shown shot is held";
}

TEST(ShotWindow, CommandsByKindReachTheWindowAndSettingsAreReadAfresh)
{
    Desk desk;
    ASSERT_NE(desk.windows.CreateFrame(WindowKind::Shot, desk.area), nullptr);
    desk.Acquire(0);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1));

    // A time window past the record's end falls back to the whole record, and the parameter set learns of it.
    desk.params.Live().m_fStartTime = 5.0f;
    desk.params.Live().m_fEndTime = 6.0f;
    desk.windows.UpdateShotDisp();
    ASSERT_TRUE(Eventually([&] {
        desk.params.Publish();
        return desk.params.Live().m_fEndTime < 1.01f;
    }));
    EXPECT_FLOAT_EQ(desk.params.Live().m_fStartTime, 0.0f);
    EXPECT_EQ(desk.windows.Send(WindowKind::Shot, DisplayCmd::Redraw{}), 0);
    EXPECT_EQ(desk.windows.Send(WindowKind::Spectral, DisplayCmd::Redraw{}), std::nullopt)
        << "no such window, no answer";
}

TEST(ShotWindow, ExpandedPrintFillsItsPagesWhileTheNextShotsComeIn)
{
    Desk desk;
    const auto pdf = TestHome() / "shot.pdf";
    std::latch mayPrint(1);
    desk.windows.SetPrinterFactory(PdfPrinter(pdf, mayPrint));
    desk.params.Live().m_fPrintScale = 8; // pixels per sample
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    ShotWindow& window = ShotOf(*frame);
    auto& view = dynamic_cast<DisplayView&>(*frame->widget());
    desk.Acquire(0);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1));

    PrintShotDisp(desk.windows);
    EXPECT_TRUE(window.IsPrinting());
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kShotWindow | InUse::kShotPrint)
        << "the print holds the record before it starts";
    ASSERT_TRUE(Eventually([&] { return view.IsPrintProgressShown(); }));

    // Two more shots while the print waits: the window shows each, and the printed one stays the print's alone.
    for (const int element : {1, 2}) {
        desk.Acquire(element);
        ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, element, 1 + element));
    }
    EXPECT_EQ(window.ShownIndex(), 2);
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kShotPrint);
    EXPECT_EQ(desk.pool.At(1).GetInUseFlags(), 0u);

    mayPrint.count_down();
    ASSERT_TRUE(Eventually([&] { return !window.IsPrinting() && !view.IsPrintProgressShown(); }));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), 0u);
    // 1000 samples at 8 pixels are 8000 pixels of time axis; an A4 page at 150 dpi is 1754 pixels high, less the
    // header on the first: five pages.
    EXPECT_EQ(PdfPages(pdf), 5);
}

TEST(ShotWindow, CancelledPrintStopsAtItsPageAndClosesItsProgress)
{
    Desk desk;
    const auto pdf = TestHome() / "cancelled.pdf";
    std::latch mayPrint(1);
    desk.windows.SetPrinterFactory(PdfPrinter(pdf, mayPrint));
    desk.params.Live().m_fPrintScale = 8;
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    ShotWindow& window = ShotOf(*frame);
    auto& view = dynamic_cast<DisplayView&>(*frame->widget());
    desk.Acquire(0);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1));
    PrintShotDisp(desk.windows);
    ASSERT_TRUE(Eventually([&] { return view.IsPrintProgressShown(); }));
    window.CancelPrint();
    mayPrint.count_down();
    ASSERT_TRUE(Eventually([&] { return !window.IsPrinting() && !view.IsPrintProgressShown(); }));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kShotWindow);
    EXPECT_LE(PdfPages(pdf), 1);
}

TEST(ShotWindow, OverdrivenShownChannelsRaiseTheAlarmAlsoWhileMinimised)
{
    Desk desk;
    CParams& p = desk.params.Live();
    p.Alarm(AlarmCode::OverdrivenChannels).visualWarn = true;
    p.m_uiMaxChannel = 12;
    desk.params.Publish();
    std::vector<std::string> alarms;
    FrameMailbox().Open([&](FrameMessage& message) {
        if (const auto* alarm = std::get_if<FrameMsg::AlarmWarning>(&message))
            alarms.push_back(alarm->text);
        return 0;
    });
    desk.windows.CreateFrame(WindowKind::Shot, desk.area)->showMinimized();

    for (const auto& [element, overdrivenTrace] : {std::pair{0, 20}, {1, 5}}) {
        desk.Acquire(element);
        desk.pool.At(element).m_Overdriven.at(static_cast<std::size_t>(overdrivenTrace)) = 1;
        ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, element, element));
        Eventually([] { return false; }, std::chrono::milliseconds(100));
        // Channel 21 lies outside the window's range and raises nothing; channel 6 is shown.
        EXPECT_EQ(alarms.size(), static_cast<std::size_t>(element)) << element;
    }
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_NE(alarms[0].find("Overdriven channels"), std::string::npos) << alarms[0];
    FrameMailbox().Close();
}

TEST(ShotWindow, GainStepsGoToFixedGainsAndRaiseTheDrawnTraces)
{
    Desk desk;
    desk.params.Live().m_bNormalizeOn = false;
    desk.params.Publish();
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    auto& view = dynamic_cast<DisplayView&>(*frame->widget());
    const ShotWindow& window = ShotOf(*frame);
    desk.Acquire(0, 4);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1));
    // Draws afresh and gives how many pixels the traces filled. The redraw is posted behind the gain commands, which
    // are posted too; a send would pass them. The picture counts once the window has drawn nothing new for a while.
    const auto settle = [&] {
        const int renders = window.RenderCount();
        EXPECT_TRUE(desk.windows.Post(WindowKind::Shot, DisplayCmd::Redraw{}));
        int drawn = -1;
        for (int rounds = 0; rounds < 100 && (drawn != window.RenderCount() || drawn <= renders); ++rounds) {
            drawn = window.RenderCount();
            Eventually([&] { return view.PicturesShown() == window.RenderCount(); });
            Eventually([] { return false; }, std::chrono::milliseconds(200));
        }
        const QImage& picture = view.Picture();
        int black = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                black += picture.pixel(x, y) == qRgb(0, 0, 0);
        return black;
    };
    const int before = settle();
    // The hot keys reach the operations through the command table, as the menus do.
    EXPECT_TRUE(RunShotDisplayCommand(CommandId::IncreaseShotGain, desk.windows));
    IncreaseShotDispGain(desk.windows);
    EXPECT_FALSE(desk.params.Live().m_bAgcOn);
    EXPECT_FALSE(desk.params.Live().m_bNormalizeOn);
    const int raised = settle();
    EXPECT_GT(raised, before * 3 / 2) << "six decibels more swing fill about twice the area";
    DecreaseShotDispGain(desk.windows);
    DecreaseShotDispGain(desk.windows);
    // Back where it was, to the edge pixels of one trace whose gain the steps round.
    EXPECT_NEAR(settle(), before, before / 50);

    // Auto scale fits the gains to the shown record again, whatever the steps made of them.
    IncreaseShotDispGain(desk.windows);
    IncreaseShotDispGain(desk.windows);
    EXPECT_GT(settle(), before * 3 / 2);
    EXPECT_TRUE(desk.windows.Post(WindowKind::Shot, DisplayCmd::AutoScale{}));
    EXPECT_NEAR(settle(), before, before / 50);

    EXPECT_TRUE(RunShotDisplayCommand(CommandId::GainStyleAgc, desk.windows));
    EXPECT_TRUE(desk.params.Live().m_bAgcOn);
    EXPECT_FALSE(RunShotDisplayCommand(CommandId::ShotGainStyle, desk.windows)) << "a dialog's command";
}

TEST(ShotWindow, ScreenshotOfAShotAtTheSmallestScreen)
{
    Desk desk;
    desk.area.resize(1024, 768);
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Shot, desk.area);
    frame->showMaximized();
    auto& view = dynamic_cast<DisplayView&>(*frame->widget());
    const auto shot = MakeTestRecord(kChannels, kSamples, 1'000'000, [](int trace, int sample) {
        // A first break moving out with offset, then a decaying wavelet.
        const int arrival = 80 + 25 * trace;
        if (sample < arrival)
            return 3.0f * static_cast<float>((sample * 7919 + trace * 104729) % 200 - 100);
        const double t = (sample - arrival) / 1000.0;
        return static_cast<float>(20000.0 * std::exp(-6 * t) * std::sin(2 * 3.14159265 * 30 * t));
    });
    ASSERT_TRUE(shot->CopyTo(desk.pool.At(0)));
    ASSERT_TRUE(desk.notices.Send(WindowKind::Shot, desk.pool, 0, 1001));
    ASSERT_TRUE(Eventually([&] { return InkedColumns(view.Picture()) > 3 * kChannels; }));
    QApplication::processEvents();
    const auto folder = BuildFolder() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(desk.area.grab().save(QString::fromStdString((folder / "shot_window.png").string())));
    // Every channel is there, and its first break lies lower down than the one before, as the shot moves out.
    const std::vector<int> breaks = FirstSwingRows(view.Picture());
    EXPECT_EQ(breaks.size(), static_cast<std::size_t>(kChannels - kChannels / 10)) << "the blue ones aside";
    EXPECT_TRUE(std::ranges::adjacent_find(breaks, std::greater_equal<>()) == breaks.end())
        << testing::PrintToString(breaks);
}

} // namespace
