#include "model/record/seis_data.h"
#include "platform/file_lock.h"
#include "sim/boards/physics/signals.h"
#include "storage/formats/record_files.h"
#include "support/boards/simulated_network.h"
#include "support/desktop/desktop.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QImage>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

const std::filesystem::path kSurveyLog = "C/HalvornSurveysAndSettings/QV/Survey Parameters/QV_Survey.0000.log";

std::string Trim(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string SurveyLog()
{
    return ReadFile(TestHome() / kSurveyLog);
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::filesystem::path RecordFile(int number)
{
    return TestHome() / "C/1000" / (std::to_string(number) + ".dat");
}

// Each trace of the file holds what its board sent for that shot: the simulator's encoded samples, in the record's
// own units. Their first samples name the line, the board, the channel and the shot, so a trace in the wrong place or
// from another shot shows at once.
void ExpectRecordOfShot(int number, int shot, int boards)
{
    CSeisData record;
    ASSERT_TRUE(record.Create(1024, boards * 8));
    record.m_fileType = FileType::Seg2;
    ASSERT_EQ(ReadFromDisk(record, RecordFile(number).string()), kIoOk) << number;
    ASSERT_EQ(record.m_nChannels, boards * 8);
    for (int trace = 0; trace < record.m_nChannels; ++trace) {
        const std::span<const float> samples = record.GetTraceData(trace);
        ASSERT_GT(samples.size(), 100u);
        const float unit = samples[0]; // line 1
        ASSERT_NE(unit, 0.0f) << trace;
        for (std::size_t index = 0; index < samples.size(); ++index) {
            const float sent = sim::EncodedSample(1, trace / 8 + 1, trace % 8 + 1, shot, static_cast<int>(index));
            ASSERT_NEAR(samples[index], sent * unit, std::abs(sent * unit) * 1e-5f + 1e-6f)
                << "file " << number << ", trace " << trace << ", sample " << index;
        }
    }
}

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

// The controller on its simulated boards, on a display of its own.
class Controller {
public:
    explicit Controller(Desktop& desktop, SimulatedNetwork& network) : m_desktop(desktop), m_network(network) {}

    KeptProcess& Start()
    {
        return m_desktop.Start(m_network.Inside({BuiltProgram("QV")}),
                               {{"HALVORN_PROGRAM_DIR", (BuildFolder() / "standin").string()}});
    }

    // The first start: a new survey with the offered name and the operator log as it is.
    void CreateSurvey()
    {
        m_desktop.Activate("New Survey Log File");
        m_desktop.Keys("Return");
        m_desktop.Activate("This is geophone interval of next file to be written");
        m_desktop.Keys("Return");
        m_desktop.Activate("QV"); // the interval is as it was: recompute the positions from it
        m_desktop.Keys("Return");
        m_desktop.Activate("Operator Log");
        m_desktop.Keys("Return");
        WaitUntilReady(1);
    }

    void WaitUntilReady(int starts)
    {
        ASSERT_TRUE(Eventually([&] { return Count(SurveyLog(), "Seismic System Running And Ready") == starts; }, 90s))
            << SurveyLog();
        m_desktop.Activate("QV_Survey.0000.log");
    }

    // Fires the boards from the keyboard and waits for the record's line to be told saved.
    void Shoot(int saved)
    {
        m_desktop.Keys("t");
        ASSERT_TRUE(Eventually([&] { return Count(SurveyLog(), "SAVED") == saved; }, 30s)) << SurveyLog();
    }

    // Cancel in the start-up dialog, confirmed.
    void CancelStart(KeptProcess& controller)
    {
        m_desktop.Activate("System Starting");
        m_desktop.Keys("Escape");
        ActivateExactly("QV");
        m_desktop.Keys("Return");
        EXPECT_EQ(controller.WaitForExit(), 0);
    }

    // The exit option of a second start closes the running controller, which asks first.
    void Close(KeptProcess& controller)
    {
        KeptProcess& closer = m_desktop.Start(m_network.Inside({BuiltProgram("QV"), "/EXIT"}));
        EXPECT_EQ(closer.WaitForExit(), 0);
        ActivateExactly("QV");
        m_desktop.Keys("Return");
        EXPECT_EQ(controller.WaitForExit(), 0);
    }

private:
    // The question has the program's name for its caption, which the main frame's contains too.
    void ActivateExactly(const std::string& caption)
    {
        std::string window;
        const auto found = [&] {
            window = Trim(m_desktop.Xdotool({"search", "--onlyvisible", "--name", "^" + caption + "$"}));
            return !window.empty() && window.find('\n') == std::string::npos;
        };
        ASSERT_TRUE(Eventually(found, 10s));
        const auto focused = [&] {
            return Trim(m_desktop.Xdotool({"windowactivate", window, "getwindowfocus"})) == window;
        };
        ASSERT_TRUE(Eventually(focused, 10s));
    }

    Desktop& m_desktop;
    SimulatedNetwork& m_network;
};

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
        ExpectRecordOfShot(shot, shot, 3);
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
    ExpectRecordOfShot(4, 4, 3);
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
    EXPECT_TRUE(Eventually([&] { return network.Command("get 1 1 armed") == "0"; }, 10s));
    desktop.Keys("1");
    EXPECT_TRUE(Eventually([&] { return network.Command("get 1 1 armed") == "1"; }, 10s));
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
    desktop.Activate("This is geophone interval of next file to be written");
    desktop.Keys("Return");
    desktop.Activate("QV"); // the interval is as it was: recompute the positions from it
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
    EXPECT_EQ(refused.WaitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(TestHome() / "C/HalvornSurveysAndSettings"));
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
