#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/shot/shot_view.h"
#include "display/shot/shot_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "support/records/test_records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <gtest/gtest.h>

namespace {

constexpr int kChannels = 24;
constexpr int kSamples = 1000;

// Waits, serving the GUI thread, until the condition holds or five seconds have passed.
bool Eventually(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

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
        pool.CreateElements(3, kSamples, kChannels);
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

    desk.windows.DestroyFrames();
    EXPECT_EQ(desk.windows.Frame(WindowKind::Shot), nullptr);
    EXPECT_EQ(desk.pool.At(1).GetInUseFlags(), 0u);
    EXPECT_FALSE(desk.notices.IsOpen(WindowKind::Shot));
    EXPECT_FALSE(desk.notices.Post(WindowKind::Shot, desk.pool, 2, 1003));
    EXPECT_EQ(desk.pool.At(2).GetInUseFlags(), 0u) << "a closed window takes no hold";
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

} // namespace
