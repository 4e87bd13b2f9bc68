#include "core/folders.h"
#include "platform/drives.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <cmath>
#include <gmock/gmock.h>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

namespace {

double Rms(std::span<const float> trace)
{
    double sum = 0;
    for (const float sample : trace)
        sum += double(sample) * sample;
    return std::sqrt(sum / static_cast<double>(trace.size()));
}

std::filesystem::path TestResult(const std::string& name)
{
    return ResolvePath(MakeParamsFilePath("TestResults")) / name;
}

} // namespace

// The internal script of the program folder on three units with oscillator boards: the inputs that it drives record
// the sine, the others next to nothing, and the survey is as it was afterwards.
TEST(InstrumentTests, TheInternalScriptRecordsTheOscillatorsOnTheChannelsItDrives)
{
    SimulatedNetwork network("--boards 3 --test-boards --instant --noise 0");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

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
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}
