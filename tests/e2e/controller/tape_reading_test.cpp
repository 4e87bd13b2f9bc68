#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/media/tape_drive_set.h"
#include "support/controller/controller_session.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr int kScsiId = 5;

// A tape of SEG-D files 1 to `files`, closed as an earlier run leaves it when it ends.
void WriteTape(const std::filesystem::path& file, int files)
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
        shot->m_fileType = FileType::SegD;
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
