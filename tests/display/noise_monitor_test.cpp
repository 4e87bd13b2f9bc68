#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/noise_monitor/noise_monitor_frame.h"
#include "display/noise_monitor/noise_monitor_plot.h"
#include "display/noise_monitor/noise_monitor_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "support/harness/tools.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kChannels = 24;
constexpr int kSamples = CPlotNoiseMonitor::kBlockSamples;

// The rows of the picture, below the header, that hold anything but white.
std::pair<int, int> InkedRows(const QImage& image, int from)
{
    int first = -1;
    int last = -1;
    for (int y = from; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

struct Monitor {
    Monitor()
    {
        config.m_nNumChannels = kChannels;
        CParams& p = params.Live();
        p.m_iChanlMode[2] = ChannelMode::Inactive;
        p.m_iChanlMode[4] = ChannelMode::Wacker;
        p.m_iChanlMode[6] = ChannelMode::Pilot;
        params.Publish();
        EXPECT_TRUE(noise.CreateRing());
        windows.SetNoiseSource(&noise);
        windows.SetParameterSaver([this] { ++saves; });
        area.resize(900, 600);
        area.show();
        frame = windows.CreateFrame(WindowKind::NoiseMonitor, area);
        frame->showNormal();
        frame->resize(800, 500);
    }
    ~Monitor() { windows.DestroyFrames(); }

    NoiseMonitorWindow& Window() const
    {
        return dynamic_cast<NoiseMonitorWindow&>(*dynamic_cast<DisplayFrame&>(*frame).Window());
    }
    DisplayView& View() const { return dynamic_cast<DisplayView&>(*frame->widget()); }

    // A block of noise as the boards send it: a sine per channel, of 2000 counts.
    std::int64_t Store()
    {
        std::vector<float> block(static_cast<std::size_t>(noise.BlockSize()));
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = 2000.0f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
        return noise.StoreBlock(block);
    }
    void Notify(std::int64_t blocks) { notices.NoiseBlocks().Post({blocks}); }
    bool Shows(std::int64_t blocks, int rendersBefore) const
    {
        return Eventually([&] {
            return Window().CurrentBlock() == blocks && Window().RenderCount() > rendersBefore &&
                   View().PicturesShown() >= Window().RenderCount();
        });
    }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    ShotState state{1};
    NoiseMonitorDriver noise{config, params, state};
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    QMdiSubWindow* frame = nullptr;
    int saves = 0;
};

} // namespace

TEST(NoiseMonitor, EachBlockDrawsItsOwnRowsAndAMissedNoticeOnlyTheNewest)
{
    Monitor monitor;
    ASSERT_NE(monitor.frame, nullptr);
    EXPECT_TRUE(monitor.notices.NoiseBlocks().IsOpen());
    monitor.Notify(monitor.Store());
    ASSERT_TRUE(monitor.Shows(1, 0));
    const int header = monitor.Window().PlotTop();
    ASSERT_GT(header, 0);
    // A picture of the empty window may still be on show before the block's.
    ASSERT_TRUE(Eventually([&] { return InkedRows(monitor.View().Picture(), header).first >= 0; }));
    const auto [top, first] = InkedRows(monitor.View().Picture(), header);
    EXPECT_EQ(top, header);
    EXPECT_EQ(first - top, kSamples) << "one row a sample, each trace reaching one row down";

    // Three blocks come, and only the last notice reaches the window: it draws the newest block alone.
    monitor.Store();
    monitor.Store();
    const int renders = monitor.Window().RenderCount();
    monitor.Notify(monitor.Store());
    ASSERT_TRUE(monitor.Shows(4, renders));
    EXPECT_TRUE(Eventually([&] { return InkedRows(monitor.View().Picture(), header).second == first + kSamples; }))
        << InkedRows(monitor.View().Picture(), header).second;
    // The screen is painted from the picture that the window drew into, not from the last one that came whole.
    EXPECT_EQ(InkedRows(monitor.View().grab().toImage(), header).second, first + kSamples);

    // A repaint after a resize draws what the window showed, not more.
    const int resized = monitor.Window().RenderCount();
    monitor.frame->resize(820, 520);
    ASSERT_TRUE(Eventually([&] { return monitor.Window().RenderCount() > resized; }));
    ASSERT_TRUE(Eventually([&] { return monitor.View().PicturesShown() >= monitor.Window().RenderCount(); }));
    const auto [newTop, newLast] = InkedRows(monitor.View().Picture(), header);
    EXPECT_EQ(newLast - newTop, 4 * kSamples);

    // It does not print: a print request draws nothing new.
    const int printed = monitor.Window().RenderCount();
    monitor.windows.Post(WindowKind::NoiseMonitor, DisplayCmd::Print{});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(monitor.Window().RenderCount(), printed);
}

// At a resolution of 1.25 or 1.5 a view of an odd width holds a picture whose size in points is not whole: the view
// must still take the window's picture for its own and show each new block. Also run at QT_SCALE_FACTOR=1.5.
TEST(NoiseMonitor, KeepsShowingEachBlockAtAFractionalScale)
{
    Monitor monitor;
    monitor.frame->resize(801, 501);
    monitor.Notify(monitor.Store());
    ASSERT_TRUE(monitor.Shows(1, 0));
    const int header = monitor.Window().PlotTop();
    ASSERT_TRUE(Eventually([&] { return InkedRows(monitor.View().grab().toImage(), header).first >= 0; }));
    const int firstLast = InkedRows(monitor.View().grab().toImage(), header).second;
    for (std::int64_t block = 2; block <= 4; ++block) {
        const int renders = monitor.Window().RenderCount();
        monitor.Notify(monitor.Store());
        ASSERT_TRUE(monitor.Shows(block, renders));
    }
    EXPECT_GT(InkedRows(monitor.View().grab().toImage(), header).second, firstLast)
        << "the screen still shows the first block alone, at a resolution of " << monitor.View().devicePixelRatioF();
}

TEST(NoiseMonitor, DrawsNothingWhileMinimizedAndCatchesUpWhenShown)
{
    Monitor monitor;
    monitor.frame->showMinimized();
    // The first block makes the picture; the view, which cannot be seen, says so when the next one comes.
    for (std::int64_t block = 1; block <= 2; ++block) {
        monitor.Notify(monitor.Store());
        ASSERT_TRUE(Eventually([&] {
            return monitor.Window().CurrentBlock() == block &&
                   monitor.View().PicturesShown() >= monitor.Window().RenderCount();
        }));
    }
    // The window learns it before the next notice.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
         std::chrono::steady_clock::now() < end;)
        QApplication::processEvents();
    const int hidden = monitor.Window().RenderCount();
    for (int block = 0; block < 5; ++block)
        monitor.Notify(monitor.Store());
    ASSERT_TRUE(Eventually([&] { return monitor.Window().CurrentBlock() == 7; }));
    ASSERT_TRUE(Eventually([&] { return monitor.View().PicturesShown() >= monitor.Window().RenderCount(); }));
    EXPECT_EQ(monitor.Window().RenderCount(), hidden) << "a minimized window draws nothing";

    // Shown again, it draws every block that came meanwhile, as if it had never stopped.
    monitor.frame->showNormal();
    ASSERT_TRUE(Eventually([&] {
        return monitor.Window().RenderCount() > hidden &&
               monitor.View().PicturesShown() >= monitor.Window().RenderCount();
    }));
    const int header = monitor.Window().PlotTop();
    ASSERT_TRUE(Eventually([&] {
        const auto [top, last] = InkedRows(monitor.View().Picture(), header);
        return top == header && last - top == 7 * kSamples;
    })) << InkedRows(monitor.View().Picture(), header).second - header;
}

TEST(NoiseMonitor, ColumnsAndPensFollowTheChannelKinds)
{
    CParams p;
    p.m_iChanlMode[2] = ChannelMode::Inactive;
    p.m_iChanlMode[4] = ChannelMode::Wacker;
    p.m_iChanlMode[6] = ChannelMode::Pilot;
    p.m_iChanlMode[9] = ChannelMode::Aux;
    p.m_iChanlMode[10] = ChannelMode::Aux;
    p.m_FirstAuxChanl = 100;
    p.m_iNoiseMonitorBlueTraceFreq = 10;
    CPlotNoiseMonitor plot(kChannels);
    plot.ApplySettings(p);
    QImage image(800, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    ASSERT_TRUE(plot.DrawAll(painter, image.rect(), [](std::int64_t, std::span<float>) { return false; }));
    const std::vector<int>& columns = plot.Columns();
    EXPECT_EQ(std::ranges::count(columns, 3), 0) << "an inactive channel has no column";
    EXPECT_EQ(std::ranges::count(columns, 5), 1) << "a wacker channel is shown";
    EXPECT_EQ(columns.size(), static_cast<std::size_t>(kChannels - 1));

    const struct {
        int channel;
        QColor pen;
    } pens[] = {{1, Qt::black},           {5, QColor(128, 128, 0)},
                {7, QColor(128, 0, 128)}, {11, QColor(0, 128, 128)},
                {10, Qt::blue},           {20, Qt::blue}};
    for (const auto& [channel, pen] : pens)
        EXPECT_EQ(plot.PenOf(channel), pen) << channel;

    // A window too short for 41 rows, or too narrow for a column, draws nothing.
    QImage flat(800, 60, QImage::Format_RGB32);
    QPainter flatPainter(&flat);
    EXPECT_FALSE(plot.DrawAll(flatPainter, flat.rect(), [](std::int64_t, std::span<float>) { return false; }));
}

// At each wrap the header is shown again as the layout drew it, at either scale, and the window is handed the header
// and the rows that changed, not the rows between them.
TEST(NoiseMonitor, AWrapShowsTheSameHeaderAndHandsOverOnlyWhatChanged)
{
    CParams p;
    p.m_iChanlMode[6] = ChannelMode::Pilot;
    p.m_iFreeze[3] = true;
    const NoiseBlockSource sines = [](std::int64_t block, std::span<float> into) {
        for (std::size_t i = 0; i < into.size(); ++i)
            into[i] = 2000.0f * static_cast<float>(std::sin(0.3 * static_cast<double>(i) + static_cast<double>(block)));
        return true;
    };
    for (const double ratio : {1.0, 2.0}) {
        CPlotNoiseMonitor plot(kChannels);
        plot.ApplySettings(p);
        const QRect rect(0, 0, 500, 300);
        QImage picture((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        const auto draw = [&](std::int64_t block) {
            QPainter painter(&picture);
            QFont font("Arial");
            font.setPixelSize(10);
            painter.setFont(font);
            EXPECT_TRUE(plot.DrawNew(painter, rect, sines, block, block + 1));
            return plot.TakeChanged();
        };
        draw(0);
        const int top = plot.PlotTop();
        const auto header = [&] { return picture.copy(0, 0, picture.width(), static_cast<int>(top * ratio)); };
        const QImage laidOut = header();
        ASSERT_GE(InkedRows(laidOut, 0).first, 0) << "the scale and the labels";
        // Scribbled over, so that only drawing it again can bring it back.
        QPainter(&picture).fillRect(0, 0, rect.width(), top, Qt::red);

        std::int64_t block = 1;
        for (int row = plot.CurrentRow(); plot.CurrentRow() >= row; ++block) {
            row = plot.CurrentRow();
            const auto changed = draw(block);
            if (plot.CurrentRow() >= row)
                EXPECT_FALSE(changed.contains(QPoint(1, top / 2))) << "no wrap, no header";
            else {
                EXPECT_TRUE(changed.contains(QPoint(1, top / 2))) << "the header, drawn again";
                EXPECT_TRUE(changed.contains(QPoint(1, top + plot.PlotRows() - 1))) << "the last rows";
                EXPECT_FALSE(changed.contains(QPoint(1, top + plot.PlotRows() / 2))) << "rows that stayed";
            }
        }
        EXPECT_EQ(header(), laidOut) << "at " << ratio;
    }
}

// Every pixel that a block changes lies in what it hands over, through a wrap and the wipe ahead of the writing.
TEST(NoiseMonitor, WhatABlockHandsOverHoldsEveryPixelThatItChanged)
{
    CParams p;
    const NoiseBlockSource noise = [](std::int64_t block, std::span<float> into) {
        for (std::size_t i = 0; i < into.size(); ++i)
            into[i] = 3000.0f * static_cast<float>(std::sin(0.7 * static_cast<double>(i) + static_cast<double>(block)));
        return true;
    };
    CPlotNoiseMonitor plot(kChannels);
    plot.ApplySettings(p);
    const QRect rect(0, 0, 400, 250);
    QImage picture(rect.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    bool wrapped = false;
    for (std::int64_t block = 0; block < 12; ++block) {
        const QImage before = picture.copy();
        const int row = plot.CurrentRow();
        {
            QPainter painter(&picture);
            ASSERT_TRUE(plot.DrawNew(painter, rect, noise, block, block + 1));
        }
        wrapped = wrapped || (block > 0 && plot.CurrentRow() < row);
        const QRegion changed = plot.TakeChanged();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != before.pixel(x, y)) {
                    ASSERT_TRUE(changed.contains(QPoint(x, y))) << "block " << block << " at " << x << ", " << y;
                }
    }
    EXPECT_TRUE(wrapped);
}

TEST(NoiseMonitor, EachBlockReachesTheViewInOneHandOverAlsoAtAWrap)
{
    // A block at a wrap changes the header, the top rows and the last rows: they go to the view together, so that the
    // screen is updated once a block.
    Monitor monitor;
    monitor.Notify(monitor.Store());
    ASSERT_TRUE(monitor.Shows(1, 0));
    // The view's first sizes reach the window's thread about when the first block does, and each has it drawn whole
    // again: the count begins once no drawing has come for a while.
    for (int renders = 0; renders != monitor.Window().RenderCount();) {
        renders = monitor.Window().RenderCount();
        Eventually([&] { return monitor.Window().RenderCount() != renders; }, 500ms);
    }
    const int blocks = monitor.frame->height() / kSamples + 2;
    for (std::int64_t block = 2; block <= blocks; ++block) {
        const int before = monitor.Window().RenderCount();
        monitor.Notify(monitor.Store());
        ASSERT_TRUE(monitor.Shows(block, before));
        EXPECT_EQ(monitor.Window().RenderCount(), before + 1) << "block " << block;
    }
    const int header = monitor.Window().PlotTop();
    EXPECT_TRUE(Eventually([&] { return InkedRows(monitor.View().Picture(), header).first == header; }))
        << "the writing wrapped to the top";
}

TEST(NoiseMonitor, ScaleStepsFollowTheTable)
{
    const struct {
        float from;
        bool up;
        float to;
    } steps[] = {{10, true, 20},          {150000, true, 200000}, {200000, true, 200000},     {0.00005f, true, 0.0001f},
                 {7, true, 10},           {10, false, 5},         {0.00015f, false, 0.0001f}, {0.0001f, false, 0.0001f},
                 {300000, false, 200000}, {7, false, 5}};
    for (const auto& [from, up, to] : steps) {
        float scale = from;
        const bool changed = up ? StepNoiseMonitorScaleUp(scale) : StepNoiseMonitorScaleDown(scale);
        EXPECT_FLOAT_EQ(scale, to) << from << (up ? " up" : " down");
        EXPECT_EQ(changed, to != from) << from;
    }
}

TEST(NoiseMonitor, ArrowKeysStepTheScalesAndSaveOnlyAChange)
{
    Monitor monitor;
    CParams& p = monitor.params.Live();
    p.m_fNoiseMonitorScale = 200000;
    p.m_fPilotAuxWackerNoiseMonitorScale = 10;
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&monitor.View(), &event);
    };
    press(Qt::Key_Up);
    EXPECT_EQ(p.m_fNoiseMonitorScale, 200000.0f);
    EXPECT_EQ(monitor.saves, 0) << "the largest scale stays, and nothing is saved";
    press(Qt::Key_Down);
    press(Qt::Key_Left);
    EXPECT_EQ(p.m_fNoiseMonitorScale, 100000.0f);
    EXPECT_EQ(p.m_fPilotAuxWackerNoiseMonitorScale, 5.0f);
    EXPECT_EQ(monitor.saves, 2);
    EXPECT_EQ(monitor.params.Snapshot()->m_fPilotAuxWackerNoiseMonitorScale, 5.0f) << "published for the window";

    QMenu menu;
    dynamic_cast<NoiseMonitorView&>(monitor.View()).FillContextMenu(menu);
    EXPECT_NE(menu.findChild<QAction*>("noiseMonitorParameters"), nullptr);
    EXPECT_EQ(menu.findChild<QAction*>("showAllKinds"), nullptr) << "every kind is shown already";
}
