#include "diagnostics/line_test/line_test_frame.h"
#include "diagnostics/line_test/line_test_window.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/framework/display_view.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QApplication>
#include <QMdiArea>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr int kChannels = 24;
constexpr int kSamples = 1024;
constexpr int kOddChannel = 10; // a 30 Hz geophone among 14 Hz ones
constexpr int kOpenChannel = 18;

// The phone-test answer of each line, in counts; an open line shows the input's own step.
float PhoneAnswer(int trace, int sample)
{
    if (trace + 1 == kOpenChannel)
        return sample == 45 ? -500000.0f : -200000.0f;
    const double hz = trace + 1 == kOddChannel ? 30.0 : 14.0;
    const double t = (sample - 40) * 250e-6;
    const double ripple = 150.0 * std::sin(1.7 * sample + trace); // what sets the lines a little apart
    if (t < 0)
        return static_cast<float>(ripple);
    const double w = 2 * std::numbers::pi * hz;
    return static_cast<float>(300000.0 * std::exp(-0.7 * w * t) * std::sin(w * t * std::sqrt(1 - 0.49)) + ripple);
}

struct LineTestDesk {
    LineTestDesk()
    {
        EXPECT_TRUE(pool.CreateElements(3, kSamples, kChannels));
        windows.SetFrameMaker(WindowKind::LineTest,
                              [this](LiveParams& p, const DisplayFrameLinks& links, QWidget* parent) {
                                  return MakeLineTestFrame(
                                      p, kChannels, [this] { ++processed; }, links, parent);
                              });
        area.resize(1024, 768);
        area.show();
        frame = dynamic_cast<DisplayFrame*>(windows.CreateFrame(WindowKind::LineTest, area));
    }
    ~LineTestDesk() { windows.DestroyFrames(); }

    void Acquire(int element, int fileNumber)
    {
        auto record = MakeTestRecord(kChannels, kSamples, 250'000, PhoneAnswer);
        record->m_nDelayMs = -10;
        ASSERT_TRUE(record->CopyTo(pool.At(element)));
        const int before = processed;
        ASSERT_TRUE(notices.Send(WindowKind::LineTest, pool, element, fileNumber));
        ASSERT_TRUE(Eventually([&] { return processed > before; }));
    }
    LineTestWindow& Window() const { return dynamic_cast<LineTestWindow&>(*frame->Window()); }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    DisplayFrame* frame = nullptr;
    std::atomic<int> processed = 0;
};

} // namespace

// A routed test record is judged and reported: the odd geophone is the only channel marked, the open line is named,
// and the read-out follows the arrow commands from channel to channel, stopping at the record's end.
TEST(LineTestWindow, JudgesTheRoutedRecordAndReportsTheOddAndTheOpenLine)
{
    LineTestDesk desk;
    ASSERT_NE(desk.frame, nullptr);
    desk.frame->showMaximized();
    desk.Acquire(0, 1);

    const auto shown = desk.Window().Current();
    ASSERT_EQ(shown.results.size(), std::size_t{kChannels});
    EXPECT_EQ(shown.status.rfind("CHANNEL   1  MATCH ", 0), 0u) << shown.status;

    const auto lines = desk.Window().ReportLines();
    ASSERT_EQ(lines.size(), std::size_t{kChannels + 2});
    EXPECT_EQ(lines[0], "REPORT FOR LINE TEST:\n\n");
    for (int channel = 1; channel <= kChannels; ++channel) {
        const std::string& line = lines[static_cast<std::size_t>(channel + 1)];
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind(fmt::sprintf("CH.#%d : ", channel), 0), 0u);
        if (channel == kOpenChannel)
            EXPECT_EQ(line, "CH.#18 : * THIS IS AN OPEN CHANNEL *\n");
        else
            EXPECT_EQ(line.ends_with(" *\n"), channel == kOddChannel);
    }

    using To = DisplayCmd::ScrollTraces::To;
    for (int step = 0; step < kOpenChannel - 1; ++step)
        desk.windows.Post(WindowKind::LineTest, DisplayCmd::ScrollTraces{To::Forward});
    EXPECT_TRUE(Eventually([&] { return desk.Window().Current().status == "CHANNEL  18 IS OPEN"; }))
        << desk.Window().Current().status;
    for (int step = 0; step < kChannels; ++step)
        desk.windows.Post(WindowKind::LineTest, DisplayCmd::ScrollTraces{To::Forward});
    EXPECT_TRUE(Eventually([&] { return desk.Window().Current().cursor == kChannels - 1; }));

    const auto folder = BuildFolder() / "screenshots";
    std::filesystem::create_directories(folder);
    const int renders = desk.frame->Window()->RenderCount();
    desk.windows.Post(WindowKind::LineTest, DisplayCmd::Redraw{});
    ASSERT_TRUE(Eventually([&] {
        return desk.frame->Window()->RenderCount() > renders &&
               desk.frame->View()->PicturesShown() >= desk.frame->Window()->RenderCount();
    }));
    QApplication::processEvents();
    EXPECT_TRUE(desk.area.grab().save(QString::fromStdString((folder / "line_test_window.png").string())));
}

// The window keeps only the record it shows: the next one sends the last back to the pool, and closing the window
// frees the one it held. The second record's deviations come from both.
TEST(LineTestWindow, HoldsOnlyTheRecordOnShow)
{
    LineTestDesk desk;
    desk.Acquire(0, 1);
    EXPECT_NE(desk.pool.At(0).GetInUseFlags() & InUse::kLineTestWindow, 0u);
    desk.Acquire(1, 2);
    EXPECT_TRUE(Eventually([&] { return (desk.pool.At(0).GetInUseFlags() & InUse::kLineTestWindow) == 0; }));
    EXPECT_NE(desk.pool.At(1).GetInUseFlags() & InUse::kLineTestWindow, 0u);
    EXPECT_EQ(desk.Window().Current().results[0].devMatch, 0.0f) << "the same answer twice deviates by nothing";

    desk.windows.DestroyFrames();
    EXPECT_EQ(desk.pool.At(1).GetInUseFlags() & InUse::kLineTestWindow, 0u);
}
