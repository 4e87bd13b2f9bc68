#include "core/operator/command_id.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/shot/shot_settings.h"
#include "display/shot/shot_view.h"
#include "display/shot/shot_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A record of one second at 1 ms.
constexpr ShotTimeSpan kSpan{0.0f, 1.0f, 0.001f};

struct KeyCase {
    const char* what;
    ShotKey key;
    float start, end;
    float expectedStart, expectedEnd;
    bool changed;
};

TEST(ShotKeys, MoveAndZoomTheTimeWindowInsideTheRecord)
{
    const KeyCase cases[] = {
        {"wider than the record", ShotKey::PageUp, 0, 1, 0, 1, false},
        {"wider", ShotKey::PageUp, 0.4f, 0.6f, 0.35f, 0.65f, true},
        {"narrower", ShotKey::PageDown, 0, 1, 0.25f, 0.75f, true},
        {"narrower than two samples", ShotKey::PageDown, 0.5f, 0.502f, 0.5f, 0.502f, false},
        {"earlier at the start", ShotKey::Up, 0, 0.5f, 0, 0.5f, false},
        {"earlier", ShotKey::Up, 0.2f, 0.7f, 0.15f, 0.65f, true},
        {"later at the end", ShotKey::Down, 0.5f, 1, 0.5f, 1, false},
        {"later", ShotKey::Down, 0.2f, 0.7f, 0.25f, 0.75f, true},
        {"another key", ShotKey::Other, 0.2f, 0.7f, 0.2f, 0.7f, false},
        // The default boundary reaches far beyond a short record: the keys step from the record's part of it.
        {"narrower from the default boundary", ShotKey::PageDown, -10, 65.536f, 0.25f, 0.75f, true},
        {"wider from the default boundary", ShotKey::PageUp, -10, 65.536f, -10, 65.536f, false},
        {"earlier from the default boundary", ShotKey::Up, -10, 65.536f, -10, 65.536f, false},
        {"narrower from a window past the record", ShotKey::PageDown, 2, 3, 0.25f, 0.75f, true},
        {"later from a window that starts before it", ShotKey::Down, -0.5f, 0.5f, 0.05f, 0.55f, true},
    };
    for (const KeyCase& c : cases) {
        CParams p;
        p.m_fStartTime = c.start;
        p.m_fEndTime = c.end;
        const ShotKeyResult result = ApplyShotKey(c.key, p, kSpan);
        EXPECT_EQ(result.settingsChanged, c.changed) << c.what;
        EXPECT_NEAR(p.m_fStartTime, c.expectedStart, 1e-6) << c.what;
        EXPECT_NEAR(p.m_fEndTime, c.expectedEnd, 1e-6) << c.what;
        EXPECT_EQ(result.frameCommand, 0) << c.what;
    }
}

TEST(ShotKeys, SideKeysOpenTheGainDialogsAndMinusClipsOnLand)
{
    CParams p;
    p.m_bAgcOn = false;
    p.m_bNormalizeOn = false;
    EXPECT_EQ(ApplyShotKey(ShotKey::Left, p, kSpan).frameCommand, static_cast<int>(CommandId::AdjustSingleTraceGain));
    EXPECT_EQ(ApplyShotKey(ShotKey::Right, p, kSpan).frameCommand, static_cast<int>(CommandId::AdjustAllTraceGains));
    p.m_bNormalizeOn = true;
    EXPECT_EQ(ApplyShotKey(ShotKey::Left, p, kSpan).frameCommand, static_cast<int>(CommandId::ShotGainStyleInPlace));

    p.m_SurveyType = SurveyType::Land;
    p.m_bClip = false;
    EXPECT_TRUE(ApplyShotKey(ShotKey::Minus, p, kSpan).settingsChanged);
    EXPECT_TRUE(p.m_bClip);
    p.m_SurveyType = SurveyType::Marine;
    EXPECT_FALSE(ApplyShotKey(ShotKey::Minus, p, kSpan).settingsChanged);
    EXPECT_TRUE(p.m_bClip);
}

// The shot window of a running program, for what goes through its view and its thread.
struct ShownShot {
    ShownShot()
    {
        CParams& p = params.Live();
        p.m_fStartTime = 0;
        p.m_fEndTime = 1;
        params.Publish();
        EXPECT_TRUE(pool.CreateElements(2, 1000, 8));
        area.resize(800, 600);
        area.show();
        frame = windows.CreateFrame(WindowKind::Shot, area);
        view = dynamic_cast<ShotView*>(frame->widget());
        window = dynamic_cast<ShotWindow*>(dynamic_cast<DisplayFrame&>(*frame).Window());
    }
    ~ShownShot() { windows.DestroyFrames(); }

    // A header is written before the window takes the record in: from then on the window's thread draws it.
    void Show(int element, const std::function<void(CSeisData&)>& header = {})
    {
        const auto shot = MakeTestRecord(8, 1000, 1'000'000);
        if (header)
            header(*shot);
        ASSERT_TRUE(shot->CopyTo(pool.At(element)));
        ASSERT_TRUE(notices.Send(WindowKind::Shot, pool, element, element + 1));
    }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    QMdiSubWindow* frame = nullptr;
    ShotView* view = nullptr;
    ShotWindow* window = nullptr;
};

TEST(ShotView, KeysDoNothingWithoutACurrentRecordAndElseReachTheWindow)
{
    ShownShot shot;
    shot.Show(0);
    shot.params.Live().m_iCurDataNdx = -1;
    QTest::keyClick(shot.view, Qt::Key_PageUp);
    QTest::keyClick(shot.view, Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(shot.params.Live().m_fEndTime, 1.0f);

    // The window reads the published settings again: the time under a fixed point of the view follows the zoom.
    const auto timeUnderPointer = [&] {
        const auto drawn = shot.window->RenderCount();
        EXPECT_EQ(shot.windows.Send(WindowKind::Shot, DisplayCmd::Redraw{}), 0);
        Eventually([&] { return shot.window->RenderCount() > drawn; });
        shot.window->Send(WindowMsg::PointerMoved{QPoint(shot.view->width() / 2, shot.view->height() / 3)});
        const auto readout = shot.window->LastReadout();
        return readout ? readout->time : -1.0;
    };
    // With a current record the header names its state, and may take a second line: it does so before the zoom.
    shot.params.Live().m_iCurDataNdx = 0;
    const double before = timeUnderPointer();
    ASSERT_GT(before, 0.1);
    QTest::keyClick(shot.view, Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(shot.params.Live().m_fStartTime, 0.25f);
    EXPECT_FLOAT_EQ(shot.params.Live().m_fEndTime, 0.75f);
    // The view's command and the pointer travel apart, so the new window may take a drawing or two to show.
    EXPECT_TRUE(Eventually([&] { return std::abs(timeUnderPointer() - (0.25 + before / 2)) < 0.01; }));
}

TEST(ShotWindow, QualityCheckProcessingRefusesWhatItCannotChange)
{
    ShownShot shot;
    const auto ask = [&] { return shot.windows.Send(WindowKind::Shot, DisplayCmd::QcCorrelate{}); };
    EXPECT_EQ(ask(), QcAnswer::kNoRecord);

    shot.Show(0);
    shot.params.Live().m_CorrelationB.m_bCorrelationOn = false;
    EXPECT_EQ(ask(), QcAnswer::kDone) << "a stage that is off has nothing to do";

    shot.params.Live().m_CorrelationB.m_bCorrelationOn = true;
    {
        const RecordHold saving = shot.pool.Hold(0, InUse::kTapeSaver);
        EXPECT_EQ(ask(), QcAnswer::kBeingSaved);
    }
    shot.pool.At(0).SetDataState(DataState::MemoryClear);
    EXPECT_EQ(ask(), QcAnswer::kEmpty);
    EXPECT_EQ(shot.windows.Send(WindowKind::Shot, DisplayCmd::QcFilter{true}), QcAnswer::kEmpty);
}

} // namespace

namespace {

TEST(ShotWindow, NewDefaultsRefitTheShownRecordUnlessASaverHoldsIt)
{
    ShownShot shot;
    shot.params.Live().m_nDelay = 0;
    const auto delayed = [](CSeisData& record) { record.m_nDelayMs = 77; };
    shot.Show(0, delayed);
    CSeisData& record = shot.pool.At(0);
    {
        const RecordHold saving = shot.pool.Hold(0, InUse::kDiskSaver);
        EXPECT_EQ(shot.windows.Send(WindowKind::Shot, DisplayCmd::DefaultParams{}), 0);
        EXPECT_EQ(record.m_nDelayMs, 77) << "a record being saved keeps its header";
    }
    record.SetDataChanged(false);
    EXPECT_EQ(shot.windows.Send(WindowKind::Shot, DisplayCmd::DefaultParams{}), 0);
    EXPECT_EQ(record.m_nDelayMs, 0);
    EXPECT_TRUE(record.IsDataChanged());

    // A record that holds a shot keeps its channels when the layout changes.
    shot.Show(1, delayed);
    EXPECT_EQ(shot.windows.Send(WindowKind::Shot, DisplayCmd::RemapChannels{}), 0);
    EXPECT_EQ(shot.pool.At(1).m_nDelayMs, 77);
}

} // namespace

namespace {

QAction* ItemNamed(QMenu& menu, const char* name)
{
    for (QAction* item : menu.actions())
        if (item->objectName() == name)
            return item;
    return nullptr;
}

TEST(ShotView, ContextMenuOffersTheAmplitudeUnderThePointerAsASpikeThresholdWithTheToolTipsOffToo)
{
    ShownShot shot;
    CParams& p = shot.params.Live();
    p.m_SurveyType = SurveyType::Land;
    p.m_bShotWndToolTipsEnable = false;
    p.m_CorrelationA.m_bCorrelationOn = false;
    p.m_iAcqCorrelationType = CorrelationType::None;
    shot.params.Publish();
    shot.Show(0);
    // The read-out waits for the record to be drawn under the pointer, however late a loaded machine draws it.
    const auto pointed = [&] {
        const QPoint overATrace(shot.view->width() / 2, shot.view->height() / 2);
        return shot.window->RenderCount() > 0 && shot.window->HasRecord() &&
               shot.window->Send(WindowMsg::PointerMoved{overATrace}) == 0 && shot.window->LastReadout();
    };
    ASSERT_TRUE(Eventually(pointed)) << "the read-out is found without the tool tips";
    const auto readout = shot.window->LastReadout();
    ASSERT_TRUE(readout);
    EXPECT_EQ(shot.view->ReadoutPoint(), QPoint(-1, -1)) << "but not shown";

    p.m_SpikeA.m_SpikeParam[2].m_iSpikeChannel = readout->channel;
    QMenu menu;
    shot.view->FillContextMenu(menu);
    QAction* offer = ItemNamed(menu, "setSpikeThreshold");
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->text().contains(QString("for trace %1 to").arg(readout->channel)));
    offer->trigger();
    EXPECT_FLOAT_EQ(p.m_SpikeA.m_SpikeParam[2].m_fThresholdInMV, static_cast<float>(readout->scaledValue));
    EXPECT_TRUE(ItemNamed(menu, "toggleDisplaySpike"));
    EXPECT_TRUE(ItemNamed(menu, "displayCorrelationSetup"));

    // While a correlation runs there is no spike to set, and at sea no display correlation.
    p.m_CorrelationA.m_bCorrelationOn = true;
    p.m_SurveyType = SurveyType::Marine;
    QMenu correlating;
    shot.view->FillContextMenu(correlating);
    EXPECT_FALSE(ItemNamed(correlating, "setSpikeThreshold"));
    EXPECT_FALSE(ItemNamed(correlating, "toggleDisplaySpike"));
    EXPECT_FALSE(ItemNamed(correlating, "displayCorrelationSetup"));
    EXPECT_TRUE(ItemNamed(correlating, "displayBoundary"));
}

} // namespace
