#include "geometry/picking/adjust_disp_gain_dlg.h"
#include "geometry/refraction/pick_files.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "synthetic_shot.h"

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <gmock/gmock.h>
#include <thread>

namespace {

// What the window was told.
struct ShotWindowLog {
    std::vector<DispParams> shown;
    std::vector<DisplayCmd::ChangeGain> gains;
    int prints = 0;

    CAdjustDispGainDlg::Link Link()
    {
        return {[this](const DispParams& s) {
                    DispParams copy;
                    copy.CopyFrom(s);
                    shown.push_back(std::move(copy));
                },
                [this](const DisplayCmd::ChangeGain& g) { gains.push_back(g); }, [this] { ++prints; }, [] {}};
    }
};

CAdjustDispGainDlg::PickSetup PickingSetup()
{
    return {.dataFolder = StoredPath(TestHome()), .paramsFolder = StoredPath(TestHome()), .systemChannels = 24};
}

void Key(QWidget& window, Qt::Key key, bool repeated = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(&window, &press);
}

} // namespace

// Where each record's picks are kept. A record read from disk before any pick file was chosen has no pick folder yet:
// its picks go beside the data, not to whatever folder the program was started in.
TEST(AdjustDispGainDlg, NamesTheBreakFileByWhereTheRecordCameFrom)
{
    const std::string home = StoredPath(TestHome());
    const std::string picks = home + "\\picks\\";
    const std::string data = home + "\\data\\";
    const std::string kept = home + "\\BrkFiles\\";
    struct Case {
        DataState state;
        std::string pickFolder;
        bool savingToDisk;
        std::string path;
    };
    const Case cases[] = {
        {DataState::ReadFromDisk, home + "\\picks", true, picks + "LINE7.BPK"},
        {DataState::ReadFromDisk, "", true, data + "LINE7.BPK"},
        {DataState::ReadFromTape, home + "\\picks", true, kept + "LINE7.BPK"},
        {DataState::Saved, "", true, data + "12.BPK"},
        {DataState::SavedAfterDiskRead, "", false, kept + "12.BPK"},
        {DataState::Unsaved, "", false, data + "12.BPK"},
    };
    for (const Case& c : cases) {
        PickRecord record;
        record.state = c.state;
        record.fileName = "LINE7";
        record.fileNumber = 12;
        const CAdjustDispGainDlg::PickSetup setup{.pickFolder = c.pickFolder,
                                                  .dataFolder = home + "\\data",
                                                  .savingToDisk = c.savingToDisk,
                                                  .paramsFolder = home,
                                                  .systemChannels = 24};
        EXPECT_EQ(CAdjustDispGainDlg::BreakFileName(record, setup), c.path) << static_cast<int>(c.state);
    }
}

TEST(AdjustDispGainDlg, PicksBreaksLetsThemBeMovedAndKeepsThemInTheBreakFile)
{
    const PickRecord record = SyntheticShot(-2);
    const std::string breakPath = StoredPath(TestHome() / "12.BPK");
    ASSERT_EQ(ResolvePath(CAdjustDispGainDlg::BreakFileName(record, PickingSetup())), ResolvePath(breakPath));
    ShotWindowLog window;
    std::vector<float> shownPicks;
    {
        CAdjustDispGainDlg dialog(CAdjustDispGainDlg::Mode::PickBreaks, window.Link(), {}, record, PickingSetup());
        ModalWindows modals;
        modals.OnDialog([](DialogDriver& limits) {
            EXPECT_EQ(limits.Text("channel"), "Top Limit");
            limits.Press(Qt::Key_Tab);
            EXPECT_EQ(limits.Text("channel"), "Bottom Limit");
            limits.Screenshot("pick_limits");
            limits.Press(Qt::Key_Return);
        });
        modals.OnDialog([&](DialogDriver& picking) {
            EXPECT_EQ(picking.Text("channel"), "Channel 1");
            shownPicks = *window.shown.back().pickTimesMs;
            picking.Press(Qt::Key_Down);
            picking.Press(Qt::Key_Right);
            EXPECT_EQ(picking.Text("channel"), "Channel 2");
            EXPECT_EQ(window.shown.back().nPickChanl, 1);
            picking.Press(Qt::Key_8);
            picking.Screenshot("pick_breaks");
            picking.Answer(BoxAnswer::Yes);
            picking.Press(Qt::Key_Return);
        });
        ASSERT_TRUE(dialog.Run());
        EXPECT_EQ(window.prints, 1);
        EXPECT_FALSE(window.shown.back().bFirstBreakPick);
    }
    ASSERT_EQ(shownPicks.size(), 24u);
    std::vector<float> stored(24, kNoPick);
    ASSERT_TRUE(ReadBreakFile(breakPath, stored));
    EXPECT_NEAR(stored[0], shownPicks[0] + 0.25f, 1e-3) << "moved one sample later";
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(stored[static_cast<std::size_t>(i)], 1e3 * BreakTime(2.0 * i + 2), 1.0) << i;

    // With a break file the picker does not run: the file's picks are shown at once, and Cancel keeps the file.
    CAdjustDispGainDlg again(CAdjustDispGainDlg::Mode::PickBreaks, window.Link(), {}, record, PickingSetup());
    ModalWindows modals;
    modals.OnDialog([&](DialogDriver& picking) {
        EXPECT_NEAR((*window.shown.back().pickTimesMs)[0], stored[0], 1e-3);
        picking.Press(Qt::Key_Up);
        picking.Press(Qt::Key_Escape);
    });
    EXPECT_FALSE(again.Run());
    std::vector<float> kept(24, kNoPick);
    ASSERT_TRUE(ReadBreakFile(breakPath, kept));
    EXPECT_EQ(kept, stored);
}

// Far breaks beyond the default bottom limit of a short record: before Enter takes the picks, the dialog says how many
// the search left on the limit, and the question to keep them says so again. The picks of a record already picked
// are no search of these limits: its far breaks beyond the limit are not said to lie on it.
TEST(AdjustDispGainDlg, SaysHowManyPicksTheSearchLeftOnTheBottomLimit)
{
    const auto shortened = [](int samples) {
        PickRecord record = SyntheticShot(-2);
        record.samples = samples;
        for (PickRecord::Trace& trace : record.traces)
            trace.samples.resize(static_cast<std::size_t>(samples));
        return record;
    };
    // 725 samples put the limit just before the farthest break.
    for (const int samples : {512, 725}) {
        int beyond = 0;
        for (int i = 0; i < 24; ++i)
            beyond += BreakTime(2.0 * i + 2) > shortened(samples).EndTime() / 4;
        ASSERT_EQ(beyond > 1, samples == 512);
        const std::string said =
            beyond == 1 ? "1 pick lies on the bottom limit" : std::to_string(beyond) + " picks lie on the bottom limit";
        SCOPED_TRACE(samples);
        ShotWindowLog window;
        CAdjustDispGainDlg dialog(CAdjustDispGainDlg::Mode::PickBreaks, window.Link(), {}, shortened(samples),
                                  PickingSetup());
        ModalWindows modals;
        modals.OnDialog([](DialogDriver& limits) { limits.Press(Qt::Key_Return); });
        modals.OnDialog([&](DialogDriver& picking) {
            EXPECT_THAT(picking.Text("instruction"), testing::EndsWith("\n" + said));
            if (samples == 512)
                picking.Screenshot("pick_breaks_on_bottom_limit");
            picking.Answer(BoxAnswer::No);
            picking.Press(Qt::Key_Return);
            EXPECT_THAT(picking.TakeMessages(),
                        testing::ElementsAre(testing::StartsWith(said + "\n\nSave break file")));
        });
        EXPECT_TRUE(dialog.Run());
    }

    const PickRecord record = shortened(512);
    std::vector<float> breaks;
    BreakRecord file{record.lineId, record.metric, record.sourceLocation, {}};
    for (const PickRecord::Trace& trace : record.traces) {
        breaks.push_back(static_cast<float>(1e3 * BreakTime(trace.location + 2)));
        file.traces.push_back({trace.channel, trace.location});
    }
    const std::string breakPath = CAdjustDispGainDlg::BreakFileName(record, PickingSetup());
    ASSERT_TRUE(WriteBreakFile(breakPath, file, breaks, {[](const std::string&) { return true; }, [](auto&) {}}));
    ShotWindowLog window;
    CAdjustDispGainDlg again(CAdjustDispGainDlg::Mode::PickBreaks, window.Link(), {}, record, PickingSetup());
    ModalWindows modals;
    modals.OnDialog([&](DialogDriver& picking) {
        EXPECT_THAT(picking.Text("instruction"), testing::Not(testing::HasSubstr("bottom limit")));
        picking.Answer(BoxAnswer::No);
        picking.Press(Qt::Key_Return);
        EXPECT_THAT(picking.TakeMessages(), testing::ElementsAre("Save break file as " + breakPath + "?"));
    });
    EXPECT_TRUE(again.Run());
}

// Picks that cannot be kept are not lost with the dialog: it stays open on them until they are kept or given up.
TEST(AdjustDispGainDlg, ABreakFileThatCannotBeWrittenKeepsThePicksOnTheScreen)
{
    ShotWindowLog window;
    CAdjustDispGainDlg::PickSetup setup = PickingSetup();
    const std::filesystem::path folder = TestHome() / "not yet";
    setup.dataFolder = StoredPath(folder);
    const std::string breakPath = setup.dataFolder + "\\12.BPK";
    CAdjustDispGainDlg dialog(CAdjustDispGainDlg::Mode::PickBreaks, window.Link(), {}, SyntheticShot(-2), setup);
    ModalWindows modals;
    modals.OnDialog([](DialogDriver& limits) { limits.Press(Qt::Key_Return); });
    modals.OnDialog([&](DialogDriver& picking) {
        picking.Answer(BoxAnswer::Yes);
        picking.Press(Qt::Key_Return);
        EXPECT_TRUE(picking.IsOpen());
        EXPECT_EQ(picking.TakeMessages(), (std::vector<std::string>{"Save break file as " + breakPath + "?",
                                                                    "Cannot open break file for writing"}));
        EXPECT_TRUE(window.shown.back().bFirstBreakPick) << "the picks are shown again";
        std::filesystem::create_directories(folder);
        picking.Answer(BoxAnswer::Yes);
        picking.Press(Qt::Key_Return);
    });
    EXPECT_TRUE(dialog.Run());
    std::vector<float> kept(24, kNoPick);
    EXPECT_TRUE(ReadBreakFile(breakPath, kept));
    EXPECT_NE(kept[0], kNoPick);
}

TEST(AdjustDispGainDlg, RefusesWhatCannotBePicked)
{
    ShotWindowLog window;
    PickRecord tooShort = SyntheticShot(-2);
    tooShort.samples = 40;
    PickRecord sameLocation = SyntheticShot(-2);
    for (PickRecord::Trace& trace : sameLocation.traces)
        trace.location = -2;
    struct Case {
        std::optional<PickRecord> record;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, "No data"},
                                           {tooShort, "No data"},
                                           {sameLocation, "VALID PHONE LOCATIONS ARE NEEDED TO PICK BREAKS"}}) {
        CAdjustDispGainDlg dialog(CAdjustDispGainDlg::Mode::PickBreaks, window.Link(), {}, c.record, PickingSetup());
        ModalWindows modals;
        EXPECT_FALSE(dialog.Run());
        EXPECT_EQ(modals.TakeMessages(), std::vector<std::string>{c.message});
    }

    // Limits whose top is not above the bottom keep the dialog open.
    CAdjustDispGainDlg limits(CAdjustDispGainDlg::Mode::PickLimits, window.Link(), {}, SyntheticShot(-2),
                              PickingSetup());
    ModalWindows modals;
    modals.OnDialog([](DialogDriver& ui) {
        ui.Press(Qt::Key_Return);
        EXPECT_TRUE(ui.IsOpen());
        EXPECT_EQ(ui.TakeMessages(), std::vector<std::string>{"Bottom limit must be greater than top limit"});
        ui.Press(Qt::Key_Tab);
        ui.Press(Qt::Key_Down);
        ui.Press(Qt::Key_Return);
    });
    EXPECT_TRUE(limits.Run());
    EXPECT_FLOAT_EQ(limits.BottomLimit(), 0.00025f);
}

TEST(AdjustDispGainDlg, AHeldKeyMovesFurtherEveryHalfSecondAndGainsStepByThreeDecibels)
{
    ShotWindowLog window;
    CAdjustDispGainDlg dialog(CAdjustDispGainDlg::Mode::PickLimits, window.Link(), {}, SyntheticShot(-2),
                              PickingSetup());
    ModalWindows modals;
    std::vector<float> moves;
    modals.OnDialog([&](DialogDriver& ui) {
        Clock::SetSpeed(1000);
        float last = dialog.TopLimit();
        const auto press = [&](bool repeated) {
            Key(ui.Window(), Qt::Key_Down, repeated);
            moves.push_back(std::round((dialog.TopLimit() - last) * 1e6f) / 1e3f);
            last = dialog.TopLimit();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        press(false);
        for (int i = 0; i < 6; ++i)
            press(true);
        press(false);
        Clock::SetSpeed(1);
        ui.Press(Qt::Key_Escape);
    });
    dialog.Run();
    // In ms: one sample, then a doubling each half second up to a hundredth of the 256 ms record; a fresh press
    // starts again.
    EXPECT_EQ(moves, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.5f, 1.0f, 2.0f, 2.5f, 0.25f}));

    CAdjustDispGainDlg gains(CAdjustDispGainDlg::Mode::OneGain, window.Link(), {}, SyntheticShot(-2), PickingSetup());
    modals.OnDialog([](DialogDriver& ui) {
        ui.Press(Qt::Key_Right);
        ui.Press(Qt::Key_Up);
        ui.Press(Qt::Key_Down);
        ui.Screenshot("one_trace_gain");
        ui.Press(Qt::Key_Return);
    });
    EXPECT_TRUE(gains.Run());
    ASSERT_EQ(window.gains.size(), 2u);
    EXPECT_EQ(window.gains[0].channel, 2);
    EXPECT_EQ(window.gains[0].stepDb, 3);
    EXPECT_FALSE(window.gains[0].allTraces);
    EXPECT_EQ(window.gains[1].stepDb, -3);
    EXPECT_EQ(window.shown.back().nPickChanl, -1);
}
