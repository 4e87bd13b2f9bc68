#include "core/files/folders.h"
#include "platform/drives.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <numbers>

using namespace std::chrono_literals;
using testing::AllOf;
using testing::Ge;
using testing::HasSubstr;
using testing::Le;
using testing::Not;

namespace {

double Rms(std::span<const float> trace)
{
    double sum = 0;
    for (const float sample : trace)
        sum += double(sample) * sample;
    return std::sqrt(sum / static_cast<double>(trace.size()));
}

// The amplitude of the trace's component at `hertz`, which should fall on a bin of the record.
double Amplitude(std::span<const float> trace, double hertz, double interval)
{
    std::complex<double> sum;
    for (std::size_t i = 0; i < trace.size(); ++i)
        sum += double(trace[i]) * std::polar(1.0, -2 * std::numbers::pi * hertz * interval * static_cast<double>(i));
    return 2 * std::abs(sum) / static_cast<double>(trace.size());
}

std::filesystem::path TestResult(const std::string& name)
{
    return ResolvePath(MakeParamsFilePath("TestResults")) / name;
}

// In a new survey, the script that sorts third in the selection runs to its end and its verdict is read.
// A copy of the program's files with a script of the test's own among them: tests that run side by side each list
// only their own script, which the selection then finds in its place.
std::filesystem::path ProgramFolderWith(const std::string& name, const std::string& script)
{
    const std::filesystem::path folder = TestHome() / "program";
    std::filesystem::copy(BuildFolder() / "standin", folder, std::filesystem::copy_options::recursive);
    std::ofstream(folder / "MW" / name) << script;
    return folder;
}

void RunOwnScript(Desktop& desktop, Controller& controller, std::chrono::seconds acquisition)
{
    controller.CreateSurvey();
    desktop.Keys("ctrl+alt+t");
    desktop.Activate("Select Test Script");
    desktop.Keys("Down Down Return");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("!!! DATA ACQUISITION COMPLETE !!!") != std::string::npos; },
                           acquisition))
        << SurveyLog();
    ActivateExactly(desktop, "QV", 60s);
    desktop.Keys("space");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("!!! AUTO TEST ENDS !!!") != std::string::npos; }, 30s));
}

// The survey's trigger file and gather files, by name, with their sizes (-1 for one that is not there).
std::map<std::string, std::intmax_t> SurveyShotFiles()
{
    const std::filesystem::path folder = TestHome() / "C/HalvornSurveysAndSettings/QV/Survey Parameters";
    std::map<std::string, std::intmax_t> sizes;
    for (const char* name : {"QV_Survey.0000.trg", "GatherFile1.dat", "GatherFile2.dat", "GatherFile3.dat"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(folder / name, error);
        sizes[name] = error ? -1 : static_cast<std::intmax_t>(size);
    }
    return sizes;
}

} // namespace

// The internal script of the program folder on three units with oscillator boards: the inputs that it drives record
// the sine, the others next to nothing, and the survey is as it was afterwards, its GPS included. The test records
// stay out of the survey's trigger and gather files, which the first shot after the run reaches.
TEST(InstrumentTests, TheInternalScriptRecordsTheOscillatorsOnTheChannelsItDrives)
{
    SimulatedNetwork network("--boards 3 --test-boards --instant --noise 0");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);
    ConnectGpsOnCom2(desktop);
    if (HasFatalFailure())
        return;
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);
    const auto before = SurveyShotFiles();

    desktop.Keys("ctrl+alt+t");
    desktop.Activate("Select Test Script");
    desktop.Screenshot("select_test_script");
    // The titles are sorted: the external script first, then the internal one.
    desktop.Keys("Down");
    desktop.Keys("Return");
    if (!Eventually([] { return SurveyLog().find("!!! DATA ACQUISITION COMPLETE !!!") != std::string::npos; }, 120s)) {
        const auto screenshot = desktop.Screenshot("instrument_test");
        FAIL() << "the run did not end; see " << screenshot << "\n" << SurveyLog();
    }
    // The analysis tells its verdict, and the run ends once the operator has read it.
    ActivateExactly(desktop, "QV", 60s);
    desktop.Screenshot("instrument_test_verdict");
    // A box that a worker sends takes no stray Enter: its button has the focus.
    desktop.Keys("space");
    if (!Eventually([] { return SurveyLog().find("!!! AUTO TEST ENDS !!!") != std::string::npos; }, 30s))
        FAIL() << "the run did not end; see " << desktop.Screenshot("instrument_test_end") << " "
               << testing::PrintToString(desktop.Captions());
    EXPECT_THAT(SurveyLog(), HasSubstr("ALL TESTS PASSED"));
    EXPECT_EQ(SurveyShotFiles(), before);
    const std::string log = SurveyLog();
    EXPECT_THAT(log, HasSubstr("!!! AUTO TEST BEGINS !!!"));
    EXPECT_THAT(log, HasSubstr("TEST 2 GAIN OF EVEN CHANNELS, 30.27 HZ 100 MV"));
    EXPECT_THAT(ReadFile(TestResult("analys.txt")), HasSubstr("SETUP 24 0 8\n"));
    // The analysis reads the records and judges them.
    EXPECT_THAT(ReadFile(TestResult("LONG.RPT")), HasSubstr("GAIN"));
    EXPECT_FALSE(ReadFile(TestResult("SHORT.RPT")).empty());
    EXPECT_THAT(log, Not(HasSubstr("SKIPPED")));

    // 100 mV peak at gain 24 dB: the RMS of a sine, in millivolts at the input.
    const double driven = 100 / std::sqrt(2.0);
    for (const auto& [file, evenDriven] : {std::pair{2, true}, std::pair{3, false}}) {
        CSeisData record;
        ASSERT_TRUE(ReadRecordFile(record, TestResult(std::to_string(file) + ".dat"))) << file;
        ASSERT_EQ(record.m_nChannels, 24);
        for (int channel = 0; channel < 24; ++channel) {
            const bool even = (channel + 1) % 2 == 0;
            const double rms = Rms(record.GetTraceData(channel)) * record.GetChannelGainScale(channel);
            if (even == evenDriven)
                EXPECT_NEAR(rms, driven, driven * 0.005) << file << " channel " << channel + 1;
            else
                EXPECT_LT(rms, driven / 1000) << file << " channel " << channel + 1 << ": 60 dB below";
        }
    }

    // Afterwards a shot goes to the survey's folder under its own number, and the boards record the earth again.
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile(1)); }, 30s)) << SurveyLog();
    CSeisData shot;
    ASSERT_TRUE(Eventually([&] { return ReadRecordFile(shot, RecordFile(1)); }, 10s));
    EXPECT_LT(Rms(shot.GetTraceData(1)) * shot.GetChannelGainScale(1), driven / 10);
    EXPECT_THAT(shot.GetSerialString(), HasSubstr("$GPGGA")) << "the GPS feeds the shot after the run";
    EXPECT_TRUE(
        Eventually([&] { return SurveyShotFiles().at("QV_Survey.0000.trg") > before.at("QV_Survey.0000.trg"); }, 10s))
        << "the shot reaches the trigger file";
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}

// A sine with delays 100 and 200 on boards that take their time: the record holds it from the timer's step plus
// 100 ms after the trigger to 200 ms later.
TEST(InstrumentTests, TimedChangesSwitchTheSignalWhereTheScriptSays)
{
    // A script of this test's own beside the program's, for as long as the test runs.
    const std::filesystem::path program = ProgramFolderWith(
        "window_check_e2e.tst", "TITLE Window check\nINTERNAL\nTEST 1 SIGNAL FROM 100 MS TO 300 MS\nDEBUG 0 2000\n"
                                "ACQ_PARMS 250 1.024 0 FILTER_OUT FILTER_OUT 24\nACTIVE_CHANNELS ALL\nDRIVE IN ALL\n"
                                "SIGNAL_TYPE SINE 30.2734375 100 0 100 200\nFILE 1\nANALYSIS NOISE 1 5.0 0.05\n");

    SimulatedNetwork network("--boards 3 --test-boards --noise 0");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start(program);
    RunOwnScript(desktop, controller, 120s);
    if (HasFatalFailure())
        return;

    CSeisData record;
    ASSERT_TRUE(ReadRecordFile(record, TestResult("1.dat")));
    const std::span<const float> trace = record.GetTraceData(0);
    const double millivolt = 1 / record.GetChannelGainScale(0);
    const auto on = std::ranges::find_if(trace, [&](float sample) { return std::abs(sample) > millivolt; });
    const auto off =
        std::ranges::find_if(trace.rbegin(), trace.rend(), [&](float sample) { return std::abs(sample) > millivolt; });
    ASSERT_NE(on, trace.end());
    // The controller sends each change at its time, counted from when it sent the trigger, so a busy machine may wake
    // its sender a few milliseconds late (the placement itself is judged on a test clock by the timed changes' own
    // tests). The record begins when the trigger reaches the boards, and a change lands earlier in it by as much as
    // the trigger took: about 2 ms for the simulated boards on a machine loaded far past its cores.
    const double interval = record.GetSampleIntervalNs() / 1e9;
    constexpr double kWakeUp = 0.015;
    constexpr double kTriggerTransit = 0.005;
    EXPECT_THAT((on - trace.begin()) * interval, AllOf(Ge(0.099 - kTriggerTransit), Le(0.101 + kWakeUp)));
    EXPECT_THAT((trace.rend() - off) * interval, AllOf(Ge(0.299 - kTriggerTransit), Le(0.301 + kWakeUp)));
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}

// Board by board on three boards: the other boards carry 60.5 Hz while each board alone is shot at 30.3 Hz and then
// frozen, so every channel holds its own board's shot, at 30.3 Hz only.
TEST(InstrumentTests, BoardByBoardEachBoardsChannelsHoldOnlyTheirOwnShot)
{
    const std::filesystem::path program =
        ProgramFolderWith("one_board_at_a_time_e2e.tst",
                          "TITLE One Shot per Oscillator Board\nINTERNAL\nTEST 1 EACH BOARD ALONE\nDEBUG 0 0\n"
                          "ACQ_PARMS 250 1.024 0 FILTER_OUT FILTER_OUT 24\nACTIVE_CHANNELS ALL\nDRIVE IN ALL\n"
                          "SIGNAL_TYPE SINE 60.546875 100 0\nSTORE_TESTBOARD_PARAMS PASSIVE\n"
                          "SIGNAL_TYPE SINE 30.2734375 100 0\nSTORE_TESTBOARD_PARAMS ACTIVE\nFILE 1\n"
                          "ANALYSIS NOISE 1 5.0 0.05\n");

    SimulatedNetwork network("--boards 3 --test-boards --instant --noise 0");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start(program);
    RunOwnScript(desktop, controller, 180s);
    if (HasFatalFailure())
        return;
    EXPECT_THAT(SurveyLog(), Not(HasSubstr("NEW DATA TIME OUT")));

    CSeisData record;
    ASSERT_TRUE(ReadRecordFile(record, TestResult("1.dat")));
    ASSERT_EQ(record.m_nChannels, 24);
    const double interval = record.GetSampleIntervalNs() / 1e9;
    for (int channel = 0; channel < 24; ++channel) {
        const std::span<const float> trace = record.GetTraceData(channel);
        const double scale = record.GetChannelGainScale(channel);
        EXPECT_NEAR(Amplitude(trace, 30.2734375, interval) * scale, 100, 0.5) << "channel " << channel + 1;
        EXPECT_LT(Amplitude(trace, 60.546875, interval) * scale, 0.1) << "channel " << channel + 1;
    }
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}
