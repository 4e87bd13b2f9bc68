#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/trace_window/trace_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "pdf_prints.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int kChannels = 24;
constexpr int kFirstAux = 21;
constexpr int kSamples = 500; // at 1 ms: half a second

struct TraceDesk {
    TraceDesk()
    {
        config.m_bAuxEnable = true;
        CParams& p = params.Live();
        p.m_FirstAuxChanl = kFirstAux;
        params.Publish();
        EXPECT_TRUE(pool.CreateElements(3, kSamples, kChannels));
        EXPECT_TRUE(pool.CreatePilotRecords(kSamples));
        area.resize(900, 600);
        area.show();
    }
    ~TraceDesk() { windows.DestroyFrames(); }

    CSeisData& Acquire(int element, int fileNumber)
    {
        const auto shot = MakeTestRecord(kChannels, kSamples, 1'000'000);
        EXPECT_TRUE(shot->CopyTo(pool.At(element)));
        pool.At(element).m_nFileNumber = fileNumber;
        return pool.At(element);
    }
    // The pilot as the shot hand-off builds it: the first trace of the element.
    void BuildPilot(int element)
    {
        CSeisData& pilot = *pool.PilotRecord();
        const auto lock = pilot.Lock();
        const auto one = MakeTestRecord(1, kSamples, 1'000'000);
        ASSERT_TRUE(one->CopyTo(pilot));
        pilot.m_nFileNumber = pool.At(element).m_nFileNumber;
        pilot.m_ChannelFlags[0] = ChannelFlag::kPresent | ChannelFlag::kPilot;
    }
    TraceWindow& Window(WindowKind kind)
    {
        return dynamic_cast<TraceWindow&>(*dynamic_cast<DisplayFrame&>(*windows.Frame(kind)).Window());
    }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
};

} // namespace

TEST(AuxShotPlot, ShowsTheChosenAuxChannelsAndFitsItsWindowToTheRecord)
{
    CParams p;
    p.m_FirstAuxChanl = kFirstAux;
    p.m_bAuxChanl = {true, false, true, true};
    const auto record = MakeTestRecord(kChannels, kSamples, 1'000'000);
    const struct {
        float start, end;
        std::optional<std::pair<float, float>> stored;
    } windows[] = {
        {0.1f, 0.3f, std::nullopt},
        {2.0f, 3.0f, std::pair(0.0f, 0.5f)},      // entirely after the record: the whole record
        {0.2f, 0.2f, std::pair(-100.0f, 100.0f)}, // of no length
    };
    for (const auto& [start, end, stored] : windows) {
        p.m_fAuxStartTime = start;
        p.m_fAuxEndTime = end;
        CPlotShot plot(PlotKind::AuxShot);
        plot.SetHorizontalTimeAxis(true);
        plot.ApplySettings(FillAuxShotDispParams(p), kFirstAux, false, AuxShotWindowKind().auxShown(p));
        QImage image(800, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        CSeisData agc, filtered;
        const auto outcome = plot.Draw(painter, image.rect(), *record, agc, filtered, {0.0f, 0.5f}, {});
        ASSERT_TRUE(outcome.drawn) << start;
        EXPECT_EQ(plot.GetLayout().displayed, 3) << "aux channels 1, 3 and 4; no data channel";
        EXPECT_EQ(outcome.window, stored) << start;
    }

    p.m_bAuxChanl = {false, false, false, false};
    CPlotShot none(PlotKind::AuxShot);
    none.ApplySettings(FillAuxShotDispParams(p), kFirstAux, false, AuxShotWindowKind().auxShown(p));
    QImage image(800, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    CSeisData agc, filtered;
    EXPECT_FALSE(none.Draw(painter, image.rect(), *record, agc, filtered, {0.0f, 0.5f}, {}).drawn);
}

TEST(AuxShotWindow, ExistsOnlyWithAuxChannelsAndHoldsItsRecordAndItsPrint)
{
    TraceDesk desk;
    desk.config.m_bAuxEnable = false;
    EXPECT_EQ(desk.windows.CreateFrame(WindowKind::Aux, desk.area), nullptr);
    desk.config.m_bAuxEnable = true;
    const auto pdf = TestHome() / "aux.pdf";
    std::latch mayPrint(1);
    desk.windows.SetPrinterFactory(PdfPrinter(pdf, mayPrint));
    ASSERT_NE(desk.windows.CreateFrame(WindowKind::Aux, desk.area), nullptr);
    TraceWindow& window = desk.Window(WindowKind::Aux);

    desk.Acquire(0, 1);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Aux, desk.pool, 0, 1));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kAuxWindow);
    desk.windows.Post(WindowKind::Aux, DisplayCmd::Print{});
    ASSERT_TRUE(Eventually([&] { return window.IsPrinting(); }));
    desk.Acquire(1, 2);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Aux, desk.pool, 1, 2));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), InUse::kAuxPrint) << "the print keeps the record it prints";
    mayPrint.count_down();
    ASSERT_TRUE(Eventually([&] { return !window.IsPrinting(); }));
    EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), 0u);
    EXPECT_EQ(PdfPages(pdf), 1);
}

// The next shot rebuilds the pilot record while the window may still draw or print it: the window draws its own copy.
TEST(PilotWindow, ShowsACopyOfThePilotAndPrintsByItsOwnInterval)
{
    TraceDesk desk;
    desk.params.Live().m_nPilotPrintInterval = 5;
    desk.params.Live().m_nPrintInterval = 1;
    desk.params.Publish();
    const auto pdf = TestHome() / "pilot.pdf";
    std::latch mayPrint(1);
    mayPrint.count_down();
    desk.windows.SetPrinterFactory(PdfPrinter(pdf, mayPrint));
    ASSERT_NE(desk.windows.CreateFrame(WindowKind::Pilot, desk.area), nullptr);
    TraceWindow& window = desk.Window(WindowKind::Pilot);

    for (const int fileNumber : {4, 5}) {
        desk.Acquire(0, fileNumber);
        desk.BuildPilot(0);
        ASSERT_TRUE(desk.notices.Send(WindowKind::Pilot, desk.pool, 0, fileNumber));
        EXPECT_EQ(desk.pool.At(0).GetInUseFlags(), 0u) << "the pilot window holds no element";
        EXPECT_TRUE(window.HasRecord());
        EXPECT_EQ(window.ShownFileNumber(), fileNumber);
        if (fileNumber == 4) {
            Eventually([] { return false; }, std::chrono::milliseconds(100));
            EXPECT_FALSE(std::filesystem::exists(pdf)) << "the shot window's interval is not the pilot's";
        }
    }
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(pdf) && !window.IsPrinting(); }));
    desk.pool.PilotRecord()->m_nFileNumber = 99;
    EXPECT_EQ(window.ShownFileNumber(), 5);
}

TEST(PilotWindow, KeysMoveThePilotWindowWithinThePilotRecord)
{
    TraceDesk desk;
    CParams& p = desk.params.Live();
    p.m_SurveyType = SurveyType::Marine;
    p.m_PilotDispParams.fStartTime = 0.1f;
    p.m_PilotDispParams.fEndTime = 0.101f;
    p.m_PilotDispParams.bClip = false;
    desk.params.Publish();
    QMdiSubWindow* frame = desk.windows.CreateFrame(WindowKind::Pilot, desk.area);
    desk.Acquire(0, 1);
    desk.BuildPilot(0);
    ASSERT_TRUE(desk.notices.Send(WindowKind::Pilot, desk.pool, 0, 1));
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(frame->widget(), &event);
    };
    press(Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(p.m_PilotDispParams.fEndTime, 0.101f) << "one sample long: no narrower";
    press(Qt::Key_PageUp);
    EXPECT_FLOAT_EQ(p.m_PilotDispParams.fStartTime, 0.09975f);
    p.m_PilotDispParams.fStartTime = 0.0f;
    p.m_PilotDispParams.fEndTime = 0.2f;
    press(Qt::Key_Up);
    EXPECT_FLOAT_EQ(p.m_PilotDispParams.fStartTime, 0.0f) << "not before the pilot's start";
    press(Qt::Key_Down);
    EXPECT_FLOAT_EQ(p.m_PilotDispParams.fStartTime, 0.02f);
    press(Qt::Key_Minus);
    EXPECT_TRUE(p.m_PilotDispParams.bClip) << "in a marine survey too";
    EXPECT_FLOAT_EQ(p.m_fStartTime, -10.0f) << "the shot window's settings stay";
}
