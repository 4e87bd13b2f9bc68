#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/media/tape_drive_set.h"
#include "support/controller/controller_session.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QImage>
#include <gmock/gmock.h>

using namespace std::chrono_literals;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr int kScsiId = 5;

// A tape of files 1 to `files`, SEG-D unless told otherwise, closed as an earlier run leaves it when it ends.
void WriteTape(const std::filesystem::path& file, int files, FileType type = FileType::SegD)
{
    FakeFrame frame;
    SimulatedTapeDrive drive(file);
    CInitInfo system;
    system.m_Tape.m_nDrives = 1;
    system.m_Tape.m_Slots[0] = {0, kScsiId, 100, "HALVORN", "FILE TAPE"};
    LiveParams params;
    std::array<std::unique_ptr<CScsiDevice>, TapeDriveSet::kSlots> devices;
    devices[0] = std::make_unique<CScsiDevice>(std::make_unique<TapeCable>(drive), 0, kScsiId);
    TapeDriveSet tapes(std::move(devices), params, system);
    tapes.Init();
    ASSERT_EQ(tapes.SelectNextDrive(), TapeDrives::Selection::NewTape);
    for (int number = 1; number <= files; ++number) {
        const auto shot = MakeTestRecord(4, 64, 250'000, [](int trace, int sample) { return float(trace + sample); });
        shot->m_fileType = type;
        if (type == FileType::SegD)
            shot->m_SegD = {.format = 8058, .revision = 1};
        ASSERT_TRUE(tapes.WriteRecord(*shot, number, number == 1));
    }
    tapes.EjectTapes(true);
}

// Answers the box of exactly that caption with `keys`, again until it has gone: a box that has just appeared may miss
// the first keys.
void Answer(Desktop& desktop, const std::string& caption, const std::string& keys, std::chrono::seconds limit = 30s)
{
    ActivateExactly(desktop, caption, limit);
    const std::string box(Trim(desktop.Xdotool({"getactivewindow"})));
    const auto gone = [&] {
        const std::string open = desktop.Xdotool({"search", "--onlyvisible", "--name", "^" + caption + "$"});
        return open.find(box) == std::string::npos;
    };
    for (int attempt = 0; attempt < 5 && !gone(); ++attempt) {
        desktop.Keys(keys);
        Eventually(gone, 2s);
    }
    ASSERT_TRUE(gone()) << caption << ", see " << desktop.Screenshot("failed_answer").string();
}

} // namespace

// The first command after a start may be a read: it goes to the tape that holds records, which the operator chose to
// append to, though no file has been written on it in this run. The tape is asked about before the survey is open, so
// a SEG-D survey's own tape is kept, though the start-up defaults are SEG-2.
TEST(Controller, ReadsTheTapeOfAnEarlierRunAfterARestart)
{
    const std::filesystem::path tape = TestHome() / "tape.bin";
    const std::filesystem::path socket = TestHome() / "tape.socket";
    WriteTape(tape, 3);

    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& drive = desktop.Start({BuiltProgram("tapesim"), "--tape", tape.string(), "--socket", socket.string()});
    ASSERT_TRUE(Eventually([&] { return drive.Output().find("ready") != std::string::npos; }, kWaitLimit));

    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    // Storage Parameters: SEG-D, the data type after SEG-2.
    desktop.Keys("alt+5 1");
    desktop.Activate("Storage Parameters");
    desktop.Keys("Tab Tab Down Return");
    desktop.WaitUntilClosed("Storage Parameters");
    controller.Close(first);
    StoreSetting("ScsiDevices", fmt::format("0:{}", kScsiId), socket.string());
    StoreSetting("Tape", "CheckTapes", 1);

    KeptProcess& second = controller.Start();
    // The drive is new to the configuration, which the operator takes as it is offered. A box with OK alone takes
    // Space.
    Answer(desktop, "QV", "space");
    desktop.Activate("Tape Drive Configuration");
    desktop.Keys("Return");
    // Append to the tape, which holds SEG-D records as the survey does: No, the default.
    Answer(desktop, "QV", "Return", 60s);
    ActivateExactly(desktop, "QV");
    desktop.Screenshot("controller_tape_append");
    Answer(desktop, "QV", "space");
    controller.WaitUntilReady(2);

    // File, Read Tape, Previous: the file before the last one.
    desktop.Keys("alt+5 5 2");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("READ") != std::string::npos; }, kWaitLimit)) << SurveyLog();
    desktop.Screenshot("controller_tape_read");
    EXPECT_THAT(SurveyLog(), ContainsRegex("File +2 .* READ"));
    EXPECT_THAT(SurveyLog(), Not(HasSubstr("ERROR WHILE READING")));
    EXPECT_THAT(SurveyLog(), Not(HasSubstr("UNABLE TO MIX")));
    controller.Close(second);
}

namespace {

// The rows of the screen that are one grey from a quarter to three quarters of its width: the frame's background
// where no window covers it, and the bars' own title rows. The drawings of the data windows and of the spread are
// white and black, and the windows' frames cross the middle of the screen.
int GreyRows(const QImage& screen)
{
    const QImage picture = screen.convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb first = picture.pixel(picture.width() / 4, y);
        if (qRed(first) != qGreen(first) || qGreen(first) != qBlue(first) || qRed(first) == 0 || qRed(first) == 255)
            continue;
        bool same = true;
        for (int x = picture.width() / 4; x < picture.width() * 3 / 4 && same; ++x)
            same = picture.pixel(x, y) == first;
        rows += same ? 1 : 0;
    }
    return rows;
}

} // namespace

// A SEG-2 record read back from tape draws the spread of its own headers, which has fewer rows than the live one: the
// bar follows its drawing down, and the data windows take the room that it gives up.
TEST(Controller, TheGeometryBarFollowsTheSpreadOfARecordReadFromTape)
{
    const std::filesystem::path tape = TestHome() / "tape.bin";
    const std::filesystem::path socket = TestHome() / "tape.socket";
    WriteTape(tape, 3, FileType::Seg2);

    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& drive = desktop.Start({BuiltProgram("tapesim"), "--tape", tape.string(), "--socket", socket.string()});
    ASSERT_TRUE(Eventually([&] { return drive.Output().find("ready") != std::string::npos; }, kWaitLimit));
    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    controller.Close(first);
    StoreSetting("ScsiDevices", fmt::format("0:{}", kScsiId), socket.string());
    StoreSetting("Tape", "CheckTapes", 1);

    KeptProcess& running = controller.Start();
    Answer(desktop, "QV", "space");
    desktop.Activate("Tape Drive Configuration");
    desktop.Keys("Return");
    // Append to the SEG-2 tape: No, the default.
    Answer(desktop, "QV", "Return", 60s);
    Answer(desktop, "QV", "space");
    controller.WaitUntilReady(2);
    desktop.Screenshot("geometry_bar_live");
    const int before = GreyRows(desktop.Screen());

    desktop.Keys("alt+5 5 2");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("READ") != std::string::npos; }, kWaitLimit)) << SurveyLog();
    int after = 0;
    // The bar takes its new height once its drawing has been laid out.
    Eventually([&] { return (after = GreyRows(desktop.Screen())) > before + 10; }, 3s);
    const std::filesystem::path shown = desktop.Screenshot("geometry_bar_record");
    EXPECT_LE(after, before + 10) << shown;

    // A shot brings the live spread back: the bar takes its height again, and the windows give it up as they took it.
    controller.Shoot(1);
    Eventually([&] { return GreyRows(desktop.Screen()) <= before + 10; }, 3s);
    const std::filesystem::path again = desktop.Screenshot("geometry_bar_shot");
    EXPECT_LE(GreyRows(desktop.Screen()), before + 10) << again;
    controller.Close(running);
}
