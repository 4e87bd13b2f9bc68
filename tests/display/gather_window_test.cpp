#include "core/operator/frame_messages.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/gather/gather_plot.h"
#include "display/gather/gather_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "pdf_prints.h"
#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <gtest/gtest.h>

namespace {

constexpr int kSamples = 100;

float Sample(int shot, int trace, int sample)
{
    return static_cast<float>(shot * 1000 + trace * 10 + sample % 7);
}

struct GatherDesk {
    explicit GatherDesk(int channels = 8) : channels(channels)
    {
        config.m_nNumChannels = channels;
        CParams& p = params.Live();
        p.m_LogFileName = (TestHome() / "Line7.0001.log").string();
        p.m_nGatherWindow = 1;
        p.m_GatherWindowNdx = {0, 1, 2};
        p.m_OffsetChanl[0] = 3;
        p.m_iGatherFileOverwrite = 1;
        params.Publish();
        EXPECT_TRUE(pool.CreateElements(3, kSamples, channels));
        area.resize(900, 600);
        area.show();
    }
    ~GatherDesk() { windows.DestroyFrames(); }

    GatherWindow& Open()
    {
        frame = windows.CreateFrame(WindowKind::Gather1, area);
        return dynamic_cast<GatherWindow&>(*dynamic_cast<DisplayFrame&>(*frame).Window());
    }
    CSeisData& Shoot(int shot, bool send = true, const std::function<void(CSeisData&)>& prepare = {})
    {
        const int element = shot % 3;
        const auto record = MakeTestRecord(channels, kSamples, 1'000'000,
                                           [shot](int trace, int sample) { return Sample(shot, trace, sample); });
        EXPECT_TRUE(record->CopyTo(pool.At(element)));
        CSeisData& at = pool.At(element);
        at.m_nFileNumber = shot;
        at.m_fBaseInterval = 0; // every trace at the shot: no moveout
        if (prepare)
            prepare(at);
        if (send) {
            EXPECT_TRUE(notices.Send(WindowKind::Gather1, pool, element, shot));
        }
        return at;
    }
    // Brute stack on, with the streamer moving one group a shot.
    CParams& StackMarineShots()
    {
        CParams& p = params.Live();
        p.m_SurveyType = SurveyType::Marine;
        p.m_bGatherBruteStack[0] = true;
        p.m_MarineGeometry.groupSpacing = 12.5f;
        p.m_MarineGeometry.shotInterval = 12.5f;
        params.Publish();
        return p;
    }
    std::filesystem::path FilePath() const { return TestHome() / "GatherFile1.dat"; }

    int channels;
    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    QMdiSubWindow* frame = nullptr;
};

} // namespace

TEST(GatherFile, NameLiesBesideTheSurveyLog)
{
    EXPECT_EQ(GatherFileName("C:\\Surveys\\Line7.0001.log", 0), "C:\\Surveys\\GatherFile1.dat");
    EXPECT_EQ(GatherFileName("Line7.0001.log", 2), "GatherFile3.dat");
}

// A file left torn by a crash is cut back to its last whole trace, and the run's traces follow it.
TEST(GatherWindow, KeepsTheOffsetChannelOfEveryShotAfterTheLastWholeTrace)
{
    GatherDesk desk;
    {
        GatherFile earlier;
        ASSERT_TRUE(earlier.Open(desk.FilePath(), true));
        ASSERT_TRUE(earlier.Append({1, 3, 1'000'000, 0.0, std::vector<float>(kSamples, 1.0f)}));
    }
    {
        File torn(desk.FilePath(), File::Mode::Append);
        ASSERT_TRUE(torn.Write(std::string_view("\x02\0\0\0\x03\0\0\0", 8)));
    }
    GatherWindow& window = desk.Open();
    for (int shot = 2; shot <= 4; ++shot)
        desk.Shoot(shot);
    ASSERT_EQ(window.TraceCount(), 4);
    EXPECT_EQ(std::filesystem::file_size(desk.FilePath()), 4 * (GatherTrace::kHeaderSize + 4 * kSamples));
    const std::optional<GatherTrace> trace = window.Trace(3);
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->fileNumber, 4);
    EXPECT_EQ(trace->channel, 3);
    EXPECT_EQ(trace->intervalNs, 1'000'000);
    ASSERT_EQ(trace->samples.size(), static_cast<std::size_t>(kSamples));
    for (int sample = 0; sample < kSamples; ++sample)
        ASSERT_EQ(trace->samples[static_cast<std::size_t>(sample)], Sample(4, 2, sample)) << sample;
    EXPECT_EQ(window.Trace(0)->samples.front(), 1.0f) << "the earlier run's trace stays";
}

// With the streamer moving one group a shot, midpoint e takes trace 2n of the shot n later, for n up to 48 / 2 - 1:
// more midpoints than the file adds to at a time.
TEST(GatherWindow, BruteStackSumsEachMidpointsSourceTraces)
{
    constexpr int kChannels = 48;
    constexpr int kShots = 30;
    GatherDesk desk(kChannels);
    CParams& p = desk.StackMarineShots();
    GatherWindow& window = desk.Open();
    constexpr int kSkipped = 3; // shot 3's trace 4 is an aux channel and adds nothing
    for (int shot = 1; shot <= kShots; ++shot) {
        CSeisData& record = desk.Shoot(shot, false);
        if (shot == kSkipped)
            record.m_ChannelFlags[4] = ChannelFlag::kPresent | ChannelFlag::kAux;
        ASSERT_TRUE(desk.notices.Send(WindowKind::Gather1, desk.pool, shot % 3, shot));
    }
    ASSERT_EQ(window.TraceCount(), kShots);
    constexpr int kPositions = kChannels / 2 - 1;
    for (int e = 0; e < kShots; ++e) {
        const std::optional<GatherTrace> trace = window.Trace(e);
        ASSERT_TRUE(trace);
        const int shot = e + 1;
        for (int sample = 1; sample < kSamples; sample += 17) {
            double expected = Sample(shot, 0, sample);
            for (int n = 1; n <= kPositions && shot + n <= kShots; ++n)
                if (!(shot + n == kSkipped && 2 * n == 4))
                    expected += Sample(shot + n, 2 * n, sample);
            EXPECT_FLOAT_EQ(trace->samples[static_cast<std::size_t>(sample)], static_cast<float>(expected))
                << "position " << e << " sample " << sample;
        }
    }

    // A streamer that does not move stacks nothing, and divides by nothing.
    p.m_MarineGeometry.shotInterval = 0;
    desk.params.Publish();
    const std::vector<float> before = window.Trace(kShots - 1)->samples;
    desk.Shoot(kShots + 1);
    EXPECT_EQ(window.TraceCount(), kShots + 1);
    EXPECT_EQ(window.Trace(kShots - 1)->samples, before);
}

// The moveout of each position's source trace is worked out again when the velocity function or the spread changes
// between shots: every midpoint is the sum, in the order of the shots, of its traces each corrected by itself.
TEST(GatherWindow, BruteStackMovesEachShotOutWithItsOwnVelocitiesAndOffsets)
{
    constexpr int kChannels = 24;
    constexpr int kShots = 14;
    GatherDesk desk(kChannels);
    desk.StackMarineShots();
    // Shots 6 to 9 bring another velocity function, and from shot 10 the groups lie twice as far apart.
    const auto prepare = [](int shot) {
        return [shot](CSeisData& record) {
            record.m_fBaseInterval = shot >= 10 ? 25.0f : 12.5f;
            record.m_VelocityFunction = {};
            if (shot >= 6 && shot <= 9)
                record.m_VelocityFunction[0] = {0, 1800};
            else
                record.m_VelocityFunction = {{{0, 1500}, {0.06f, 2600}, {0, 0}}};
        };
    };
    const auto corrected = [&](int shot, int trace) {
        CSeisData& record = desk.Shoot(shot, false, prepare(shot));
        std::vector<float> velocities, moved(kSamples);
        EXPECT_TRUE(record.InterpolateVelocityFunction(velocities));
        record.ApplyNmoCorrection(velocities, trace, moved, NmoSettings{});
        return moved;
    };
    GatherWindow& window = desk.Open();
    for (int shot = 1; shot <= kShots; ++shot) {
        desk.Shoot(shot, false, prepare(shot));
        ASSERT_TRUE(desk.notices.Send(WindowKind::Gather1, desk.pool, shot % 3, shot));
    }
    constexpr int kPositions = kChannels / 2 - 1;
    for (int e = 0; e < kShots; ++e) {
        const int shot = e + 1;
        std::vector<float> expected = corrected(shot, 0);
        for (int n = 1; n <= kPositions && shot + n <= kShots; ++n) {
            const std::vector<float> added = corrected(shot + n, 2 * n);
            for (int k = 0; k < kSamples; ++k)
                expected[static_cast<std::size_t>(k)] += added[static_cast<std::size_t>(k)];
        }
        EXPECT_EQ(window.Trace(e)->samples, expected) << "position " << e;
    }
}

TEST(GatherWindow, KeysScrollBackAndNewTracesLeaveTheViewUntilEnd)
{
    GatherDesk desk;
    desk.params.Live().m_GatherTraceWidth[0] = 100;
    desk.params.Publish();
    GatherWindow& window = desk.Open();
    desk.frame->showNormal();
    desk.frame->resize(600, 400);
    for (int shot = 1; shot <= 20; ++shot)
        desk.Shoot(shot);
    ASSERT_TRUE(Eventually([&] { return window.FirstShown() > 10; })) << "the newest traces are shown";
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(desk.frame->widget(), &event);
    };
    press(Qt::Key_Home);
    ASSERT_TRUE(Eventually([&] { return window.FirstShown() == 0; }));
    press(Qt::Key_PageUp);
    desk.Shoot(21);
    desk.windows.Post(WindowKind::Gather1, DisplayCmd::Redraw{});
    Eventually([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(window.FirstShown(), 0) << "held where the observer looks";
    press(Qt::Key_End);
    ASSERT_TRUE(Eventually([&] { return window.FirstShown() > 10; }));
}

TEST(GatherPlot, AgcWindowLongerThanTheTraceAndALateTraceStartLower)
{
    GatherPlotSettings s;
    s.startTime = 0;
    s.endTime = 0.2f;
    s.gainStyle = GatherGainStyle::Agc;
    s.agcWindow = 1000;
    GatherTrace trace{1, 1, 1'000'000, 0.05, std::vector<float>(150, 0.0f)};
    for (std::size_t k = 0; k < trace.samples.size(); ++k)
        trace.samples[k] = k % 2 == 0 ? 100.0f : -100.0f;
    CPlotGather plot;
    const std::vector<int> rows = plot.TraceRows(trace, s, 0, 200, 10);
    ASSERT_GE(rows.size(), 60u);
    // 50 ms late at 1 ms a row: 50 rows of nothing, then the trace.
    EXPECT_TRUE(std::all_of(rows.begin(), rows.begin() + 50, [](int row) { return row == 0; }));
    EXPECT_TRUE(std::any_of(rows.begin() + 50, rows.end(), [](int row) { return row != 0; }));
}

// A start of the program goes on with the survey's gather unasked; a new line asks, and Yes starts the file afresh.
TEST(GatherWindow, OnlyANewLineAsksWhetherToOverwriteTheGatherFile)
{
    GatherDesk desk;
    desk.params.Live().m_iGatherFileOverwrite = 2;
    desk.params.Publish();
    {
        GatherFile earlier;
        ASSERT_TRUE(earlier.Open(desk.FilePath(), true));
        ASSERT_TRUE(earlier.Append({1, 3, 1'000'000, 0.0, std::vector<float>(kSamples, 1.0f)}));
    }
    std::vector<std::string> asked;
    FrameMailbox().Open([&](FrameMessage& message) {
        if (const auto* box = std::get_if<FrameMsg::ShowBox>(&message)) {
            asked.push_back(box->text);
            return static_cast<int>(BoxAnswer::Yes);
        }
        return 0;
    });
    GatherWindow& window = desk.Open();
    desk.Shoot(2);
    EXPECT_EQ(window.TraceCount(), 2) << "appended";
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(desk.windows.Send(WindowKind::Gather1, DisplayCmd::NewLine{}));
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.front().find("GatherFile1 already exists"), std::string::npos);
    EXPECT_EQ(window.TraceCount(), 0) << "overwritten";
    FrameMailbox().Close();
}

TEST(GatherPlot, EachPreampGainIsLiftedToThirtySixDecibels)
{
    const struct {
        float millivoltsPerCount;
        int equalisationDb;
    } gains[] = {{0.0026974f, 36}, {0.00067536f, 24}, {0.00016985f, 12}, {0.000042704f, 0}, {0.0027f, 36}, {0, 0}};
    for (const auto& [factor, db] : gains)
        EXPECT_EQ(PreampEqualisationDb(factor), db) << factor;
}
