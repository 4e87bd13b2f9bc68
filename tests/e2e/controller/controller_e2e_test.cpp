#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "platform/file_lock.h"
#include "platform/text.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QRect>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <optional>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// The stored settings that a start-up must leave alone: the board layout, the tape drives and which windows are shown.
std::vector<std::string> KeptSettings()
{
    std::vector<std::string> kept;
    std::istringstream file(ReadFile(TestHome() / "config/QV.conf"));
    std::string section;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with('[')) {
            section = line;
            continue;
        }
        if (section.starts_with("[Layout") || section.find("Tape") != std::string::npos || line.starts_with("Show"))
            kept.push_back(section + line);
    }
    return kept;
}

// Whether a window of exactly that caption is shown: a question has the program's name, which the frame's contains.
bool HasExactWindow(Desktop& desktop, const std::string& caption)
{
    return !desktop.Xdotool({"search", "--onlyvisible", "--name", "^" + caption + "$"}).empty();
}

// Watches a raw file of 16-bit samples at 22050 Hz for the end of its sound: loud samples have come, and then a tenth
// of a second of quiet, or nothing more for as long.
class SoundEnd {
public:
    explicit SoundEnd(std::filesystem::path file) : m_file(std::move(file)) {}

    bool operator()()
    {
        constexpr std::size_t kTenth = 2205;
        const std::string bytes = ReadFile(m_file);
        const auto now = std::chrono::steady_clock::now();
        if (bytes.size() != m_size) {
            m_size = bytes.size();
            m_grown = now;
        }
        std::optional<std::size_t> lastLoud;
        for (std::size_t sample = 0; 2 * sample + 1 < bytes.size(); ++sample) {
            const auto value = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * sample]) |
                                                         static_cast<std::uint8_t>(bytes[2 * sample + 1]) << 8);
            if (std::abs(value) > 1000)
                lastLoud = sample;
        }
        return lastLoud && (bytes.size() / 2 > *lastLoud + kTenth || now - m_grown > 100ms);
    }

private:
    std::filesystem::path m_file;
    std::size_t m_size = 0;
    std::chrono::steady_clock::time_point m_grown = std::chrono::steady_clock::now();
};

// Answers the alarms and messages that a shot left open, until none has come for a second.
void DismissBoxes(Desktop& desktop)
{
    for (int quiet = 0; quiet < 10;) {
        // Each box answered is gone before the next look, so that a box that is still closing is not answered twice
        // and the second key does not reach the window below.
        const auto answer = [&](const std::string& caption, const char* key) {
            const auto search = [&] {
                return desktop.Xdotool({"search", "--onlyvisible", "--name", "^" + caption + "$"});
            };
            const std::string found = search();
            const std::string window(Trim(found.substr(0, found.find('\n'))));
            if (window.empty())
                return;
            ActivateExactly(desktop, caption);
            desktop.Keys(key);
            const auto gone = [&] { return search().find(window) == std::string::npos; };
            ASSERT_TRUE(Eventually(gone, kWaitLimit)) << caption;
        };
        if (HasExactWindow(desktop, "Warning")) {
            answer("Warning", "Return");
            quiet = 0;
        } else if (HasExactWindow(desktop, "QV")) {
            // A message with one button takes no Enter, which might be meant for the window below; its button takes
            // the space bar.
            answer("QV", "space");
            quiet = 0;
        } else {
            ++quiet;
            std::this_thread::sleep_for(100ms);
        }
    }
    desktop.Activate("QV_Survey.0000.log");
}

} // namespace

TEST(Controller, CreatesASurveySavesEveryShotAndGoesOnAfterARestart)
{
    SimulatedNetwork network("--boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);

    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    for (int shot = 1; shot <= 3; ++shot)
        controller.Shoot(shot);
    for (int shot = 1; shot <= 3; ++shot)
        ExpectRecordOfShot(RecordFile(shot), shot, {3});
    desktop.Screenshot("controller_three_shots");
    EXPECT_EQ(network.Command("shots"), "3");
    for (int number = 1; number <= 3; ++number)
        EXPECT_TRUE(std::filesystem::exists(RecordFile(number))) << number;
    EXPECT_THAT(SurveyLog(), HasSubstr("File       3 (Stack  1"));
    controller.Close(first);

    // The next start reopens the survey, and its files go on from where they were.
    KeptProcess& second = controller.Start();
    controller.WaitUntilReady(2);
    EXPECT_THAT(SurveyLog(), HasSubstr("Restarting Survey at Line Number 0"));
    controller.Shoot(4);
    ExpectRecordOfShot(RecordFile(4), 4, {3});
    EXPECT_FALSE(std::filesystem::exists(RecordFile(5)));
    controller.Close(second);
}

TEST(Controller, AskWhatToDoAfterARunThatWasKilled)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);

    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    first.Signal(SIGKILL);
    EXPECT_EQ(first.WaitForExit(), 128 + SIGKILL);

    KeptProcess& second = controller.Start();
    desktop.Activate("READ THIS");
    desktop.Screenshot("controller_crash_question");
    // No: the survey that was running goes on.
    desktop.Keys("Escape");
    controller.WaitUntilReady(2);
    controller.Close(second);
}

// The shot window's stored place, and the windows' stored order from the bottom up, as the controller left them.
struct StoredWindows {
    QRect shot;
    std::string order;
};

StoredWindows ReadStoredWindows()
{
    EXPECT_TRUE(TheSettings().Load(TestHome() / "config/QV.conf"));
    const auto value = [](const char* name) { return GetRegProfileInt("WindowsPosition", "ShotWnd", name, 0); };
    return {QRect(QPoint(value("left"), value("top")), QPoint(value("right") - 1, value("bottom") - 1)),
            GetRegProfileString("WindowsPosition", "MainWnd", "stackingOrder")};
}

// A first day killed after its first shot, before any close stored a window's place: the next start lays the windows
// out as the first start did, with the shot window in front, where the next record saved is seen.
TEST(Controller, AfterAFirstDayThatWasKilledTheShotWindowIsStillInFront)
{
    SimulatedNetwork network("--boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);

    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);
    first.Signal(SIGKILL);
    EXPECT_EQ(first.WaitForExit(), 128 + SIGKILL);
    const StoredWindows laidOut = ReadStoredWindows();
    EXPECT_FALSE(laidOut.shot.isEmpty()) << "the first start's layout is stored";

    KeptProcess& second = controller.Start();
    desktop.Activate("READ THIS");
    desktop.Keys("Escape");
    controller.WaitUntilReady(2);
    // The killed run may not have kept its next file number; the record is saved, under a name of its own, either way.
    controller.Shoot(2);
    desktop.Screenshot("controller_after_killed_first_day");
    controller.Close(second);
    const StoredWindows closed = ReadStoredWindows();
    EXPECT_EQ(closed.shot, laidOut.shot);
    EXPECT_TRUE(closed.order.ends_with("ShotWnd")) << closed.order;
}

// Unlocked, the serial test generator fires the boards at its interval once start-up is done, and the serial input's
// test log lies beside the survey log.
TEST(Controller, TheUnlockedSerialTestGeneratorFiresTheBoards)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);
    EXPECT_EQ(network.Command("shots"), "0");

    const std::string section = "SerialAndTriggerDebugger";
    StoreSetting(section, "DebugSerialCode", GetUnlockCode(UnlockCode::SerialAndTriggerDebugger));
    StoreSetting(section, "EnableAutoTriggerOutDebugger", 1);
    StoreSetting(section, "TriggerIntervalInMs", 1000);
    StoreSetting(section, "LogSerialStringIn", 1);
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);
    // Its first trigger comes 10 s after it starts, then one a second.
    EXPECT_TRUE(Eventually([&] { return std::stoi(network.Command("shots")) >= 2; }, kWaitLimit)) << SurveyLog();
    const std::filesystem::path log = TestHome() / kSurveyLog;
    EXPECT_TRUE(std::filesystem::exists(log.parent_path() / (log.stem().string() + ".SerialStrInTest.txt")));
    controller.Close(running);
}

TEST(Controller, ASecondStartLeavesTheFirstAlone)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);

    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    KeptProcess& second = controller.Start();
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_EQ(first.ExitCode(), std::nullopt);
    controller.Close(first);
}

TEST(Controller, KeyOneDisarmsAndArmsTheBoardsAgain)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);

    KeptProcess& running = controller.Start();
    controller.CreateSurvey();
    EXPECT_EQ(network.Command("get 1 1 armed"), "1");
    desktop.Keys("1");
    EXPECT_TRUE(Eventually([&] { return network.Command("get 1 1 armed") == "0"; }, kWaitLimit));
    // Disarmed boards take no shot: T says so, and the boards stay disarmed.
    desktop.Keys("t");
    EXPECT_TRUE(Eventually([] { return Count(SurveyLog(), "NO SHOT: THE SYSTEM IS DISARMED") == 1; }, kWaitLimit))
        << SurveyLog();
    EXPECT_EQ(network.Command("get 1 1 armed"), "0");
    EXPECT_EQ(network.Command("shots"), "0");
    EXPECT_EQ(SavedLines(SurveyLog()), 0);
    desktop.Keys("1");
    EXPECT_TRUE(Eventually([&] { return network.Command("get 1 1 armed") == "1"; }, kWaitLimit));
    controller.Close(running);
}

TEST(Controller, RunsWithoutBoardsWhenTheOperatorSaysSo)
{
    Desktop desktop;
    KeptProcess& running = desktop.Start({"unshare", "-Urn", BuiltProgram("QV")});
    desktop.Activate("No Seismograph Found");
    desktop.Screenshot("controller_no_seismograph");
    desktop.Keys("Tab space");
    desktop.Activate("QV");
    desktop.Keys("space");
    desktop.Activate("New Survey Log File");
    desktop.Keys("Return");
    desktop.Activate("geophone interval");
    desktop.Keys("Return");
    ActivateExactly(desktop, "QV");
    desktop.Keys("Return");
    desktop.Activate("Operator Log");
    desktop.Keys("Return");
    ASSERT_TRUE(Eventually([] { return Count(SurveyLog(), "Seismic System Running And Ready") == 1; }, 60s));
    desktop.Activate("QV_Survey.0000.log");
    desktop.Screenshot("controller_without_boards");
    KeptProcess& closer = desktop.Start({BuiltProgram("QV"), "/EXIT"});
    EXPECT_EQ(closer.WaitForExit(), 0);
    desktop.Keys("Return");
    EXPECT_EQ(running.WaitForExit(), 0);
}

TEST(Controller, RefusesToRunBesideTheTapeProgram)
{
    const std::optional<FileLock> tape = FileLock::Take("tape");
    ASSERT_TRUE(tape);
    Desktop desktop;
    KeptProcess& refused = desktop.Start({"unshare", "-Urn", BuiltProgram("QV")});
    desktop.Activate("QV");
    desktop.Keys("space");
    EXPECT_EQ(refused.WaitForExit(), 1) << "a start that could not go on";
    EXPECT_FALSE(std::filesystem::exists(TestHome() / "C/HalvornSurveysAndSettings"));
}

// The last survey's log cannot be opened: the start ends, and its exit code says that it failed.
TEST(Controller, AStartWhoseSurveyLogCannotBeOpenedEndsWithAFailure)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    controller.Close(first);
    const auto log = TestHome() / "C/HalvornSurveysAndSettings/QV/Survey Parameters/QV_Survey.0000.log";
    ASSERT_TRUE(std::filesystem::remove(log));
    ASSERT_TRUE(std::filesystem::create_directory(log)); // a folder where the file should be

    KeptProcess& failed = controller.Start();
    ActivateExactly(desktop, "QV");
    desktop.Keys("space");
    EXPECT_EQ(failed.WaitForExit(), 1);
}

TEST(Controller, ACancelledStartLeavesTheStoredSettingsAlone)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);

    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    controller.Close(first);
    const std::vector<std::string> before = KeptSettings();
    ASSERT_GT(before.size(), 10u);

    KeptProcess& cancelled = controller.Start();
    controller.CancelStart(cancelled);
    EXPECT_EQ(KeptSettings(), before);

    // The survey is still the one to reopen, without the question of a run that crashed.
    KeptProcess& third = controller.Start();
    controller.WaitUntilReady(2);
    EXPECT_FALSE(desktop.HasWindow("READ THIS"));
    controller.Close(third);
}

// With automatic saving off the shot raises the alarm and 7 saves it. A save that comes to nothing, as without the data
// folder, leaves the record unsaved, so that clearing the memory still asks.
TEST(Controller, KeySevenSavesAndARecordSavedNowhereIsStillAskedForBeforeItIsCleared)
{
    SimulatedNetwork network("--boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

    desktop.Keys("alt+5 1");
    desktop.Activate("Storage Parameters");
    desktop.Keys("Tab space Return");
    ASSERT_TRUE(Eventually([] { return Count(SurveyLog(), "Auto Save is OFF.") == 1; }, kWaitLimit)) << SurveyLog();
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return Count(SurveyLog(), "shot NOT SAVED") == 1; }, kWaitLimit)) << SurveyLog();
    // The alarm of the unsaved record comes after its log line: 7 goes to the survey only once it has been answered.
    ASSERT_TRUE(Eventually([&] { return HasExactWindow(desktop, "Warning"); }, kWaitLimit));
    DismissBoxes(desktop);
    desktop.Keys("7");
    ASSERT_TRUE(Eventually([] { return SavedLines(SurveyLog()) == 1; }, kWaitLimit)) << SurveyLog();
    ExpectRecordOfShot(RecordFile(1), 1, {3});

    std::filesystem::rename(RecordFile(1).parent_path(), TestHome() / "C/elsewhere");
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return Count(SurveyLog(), "shot NOT SAVED") == 2; }, kWaitLimit)) << SurveyLog();
    ASSERT_TRUE(Eventually([&] { return HasExactWindow(desktop, "Warning"); }, kWaitLimit));
    DismissBoxes(desktop);
    desktop.Keys("7");
    ASSERT_TRUE(Eventually([] { return Count(SurveyLog(), "*** NOT SAVED") == 1; }, kWaitLimit)) << SurveyLog();
    ASSERT_TRUE(Eventually([&] { return HasExactWindow(desktop, "Warning"); }, kWaitLimit));
    DismissBoxes(desktop);
    EXPECT_EQ(SavedLines(SurveyLog()), 1);

    // No keeps the record; Yes clears it, and then there is nothing left to ask about.
    desktop.Keys("2");
    ActivateExactly(desktop, "QV");
    desktop.Screenshot("controller_clear_unsaved_question");
    desktop.Keys("Escape");
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("2");
    ActivateExactly(desktop, "QV");
    desktop.Keys("Return");
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("2");
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(HasExactWindow(desktop, "QV"));
    controller.Close(running);
}

// A shot that reaches the survey log sounds its beep, as the settings' sound output hears it.
TEST(Controller, ALoggedShotSoundsItsBeep)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);

    const std::filesystem::path played = TestHome() / "played.raw";
    StoreSetting("Sound", "Device", "file:FILE=" + played.string() + ",FORMAT=raw");
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);
    controller.Shoot(1);
    // Closing stops a sound at once, so the beep ends first.
    EXPECT_TRUE(Eventually(SoundEnd(played), 10s));
    controller.Close(running);
    const ProgramRun judge = RunPython("tests/e2e/controller/beep_judge.py", {played.string()});
    ASSERT_EQ(judge.exitCode, 0) << judge.errors;
    std::istringstream heard(judge.output);
    double hz = 0;
    double ms = 0;
    heard >> hz >> ms;
    EXPECT_NEAR(hz, 1331, 5) << judge.output;
    EXPECT_NEAR(ms, 500, 10) << judge.output;
}

// The script lists open from their keys and menus in the running controller, and Escape closes them.
TEST(Controller, TheScriptListsOpenFromTheirKeyAndMenu)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

    desktop.Keys("ctrl+s");
    desktop.Activate("Select Script To Apply to Display");
    desktop.Screenshot("controller_display_scripts");
    desktop.Keys("Escape");
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+7 a");
    desktop.Activate("Select Script To Apply to Seismic Data");
    desktop.Keys("Escape");
    EXPECT_TRUE(Eventually([&] { return !desktop.HasWindow("Select Script To Apply"); }, 10s));
    controller.Close(running);
}
