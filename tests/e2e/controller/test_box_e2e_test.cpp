#include "core/files/folders.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <cmath>
#include <gmock/gmock.h>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

namespace {

// 100 mV peak at a box's output, as RMS.
const double kDriven = 100 / std::sqrt(2.0);

// What a box's output stage of 50 ohm leaves of its signal across so many inputs of 20 kOhm in parallel.
double Loaded(int inputs)
{
    const double load = 20000.0 / inputs;
    return load / (load + 50);
}
const std::filesystem::path kParameterFile = "C/HalvornSurveysAndSettings/QV/Survey Parameters/QV_Survey.prm";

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

bool LogHas(const std::string& text)
{
    return SurveyLog().find(text) != std::string::npos;
}

// What the chain said last of box n: its id and whether it is in production mode.
std::string LastStateOfBox(const KeptProcess& serial, int box)
{
    const std::string output = serial.Output();
    const std::string said = "test box " + std::to_string(box) + ": ";
    const auto at = output.rfind(said);
    return at == std::string::npos ? "" : output.substr(at + said.size(), output.find('\n', at) - at - said.size());
}

// Two rack-mount boxes on COM1 that answer at 2400 baud only, and a GPS on COM2, in front of three lines of six
// boards.
class TestBoxRun : public testing::Test {
protected:
    // The boards, the boxes, and what the shot after the run hears.
    struct Spread {
        std::string boards;
        int boxes;
        int channels;
        int sourceMetres;
        std::vector<int> heard; // channels, from 0
    };
    // The shot between the boxes' groups, 264 m down the spread, so that the geophones of both are heard.
    static inline const Spread kChain{"--lines 3 --boards 6 --instant --noise 0", 2, 144, 264, {130, 131, 132, 143}};

    explicit TestBoxRun(Spread spread = kChain) : spread(std::move(spread)), network(this->spread.boards) {}

    // A new survey, the serial devices, and the controller that runs on them. The .prm as the run finds it is kept.
    void Start(const std::string& fault = "")
    {
        KeptProcess& creating = controller.Start(programFolder);
        controller.CreateSurvey();
        controller.Close(creating);
        StoreSetting("", "SerialInEnable", 1);
        StoreSetting("", "SerialInPort", 1);
        std::vector<std::string> command{BuiltProgram("serialsim"), "--gps", "2", "--test-box",
                                         "1," + std::to_string(spread.boxes)};
        if (!fault.empty())
            command.insert(command.end(), {"--test-box-fault", fault});
        serial = &desktop.Start(network.Inside(command));
        ASSERT_TRUE(Eventually([&] { return serial->Output().find("test box(es)") != std::string::npos; }))
            << serial->Output();
        running = &controller.Start(programFolder);
        controller.WaitUntilReady(2);
        parameters = ReadFile(TestHome() / kParameterFile);
        ASSERT_FALSE(parameters.empty());
    }

    void StartExternalScript()
    {
        desktop.Keys("ctrl+alt+t");
        desktop.Activate("Select Test Script");
        // The titles are sorted: the external script comes first.
        desktop.Keys("Return");
    }

    // The run is over once the operator has read what it tells. Gives the number of boxes that it showed.
    int WaitForTheEnd(const std::string& last)
    {
        const auto boxShown = [&] { return std::ranges::count(desktop.Captions(), "QV") > 0; };
        int boxes = 0;
        const bool ended = Eventually(
            [&] {
                if (boxShown()) {
                    desktop.Screenshot("test_box_message_" + std::to_string(++boxes));
                    ActivateExactly(desktop, "QV");
                    desktop.Keys("space");
                    Eventually([&] { return !boxShown(); }, 10s);
                }
                return LogHas(last);
            },
            240s);
        if (!ended)
            ADD_FAILURE() << "the run did not end; see " << desktop.Screenshot("test_box_run") << "\n" << SurveyLog();
        return boxes;
    }

    // However the run ended, the system is as the run found it: the boxes in production mode with no id, the survey's
    // parameters, and a shot that records the earth and carries the GPS string from COM2.
    void ExpectEverythingGivenBack()
    {
        // The run's progress dialog closes as the last thing that it does.
        const auto inProgress = [&] {
            return std::ranges::any_of(desktop.Captions(), [](const std::string& caption) {
                return caption.starts_with("TEST ") || caption == "Auto Test In Progress...";
            });
        };
        ASSERT_TRUE(Eventually([&] { return !inProgress(); }, 60s)) << testing::PrintToString(desktop.Captions());
        for (int box = 1; box <= spread.boxes; ++box)
            EXPECT_EQ(LastStateOfBox(*serial, box), "id FF, production mode 1") << box;
        EXPECT_EQ(ReadFile(TestHome() / kParameterFile), parameters);

        network.Command("source " + std::to_string(spread.sourceMetres));
        desktop.Activate("QV_Survey.0000.log");
        desktop.Keys("t");
        ASSERT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile(1)); }, 30s)) << SurveyLog();
        CSeisData shot;
        ASSERT_TRUE(Eventually([&] { return ReadRecordFile(shot, RecordFile(1)); }, 10s));
        ASSERT_EQ(shot.m_nChannels, spread.channels);
        for (const int channel : spread.heard) {
            const double rms = Rms(shot.GetTraceData(channel)) * shot.GetChannelGainScale(channel);
            EXPECT_GT(rms, 0) << "channel " << channel + 1 << " hears its geophone";
            EXPECT_LT(rms, kDriven / 10) << "channel " << channel + 1 << " hears no box";
        }
        EXPECT_THAT(shot.GetSerialString(), HasSubstr("$GPGGA")) << "the GPS feeds the shot after the run";
        controller.Close(*running);
        ExpectNoSanitizerReport(*running);
    }

    // The program's files, whose scripts a test may change.
    const std::filesystem::path programFolder = [] {
        const std::filesystem::path folder = TestHome() / "program";
        std::filesystem::copy(BuildFolder() / "standin", folder, std::filesystem::copy_options::recursive);
        return folder;
    }();
    const Spread spread;
    SimulatedNetwork network;
    Desktop desktop;
    Controller controller{desktop, network};
    KeptProcess* serial = nullptr;
    KeptProcess* running = nullptr;
    std::string parameters;
};

} // namespace

// The external script on the chain: both boxes are found at their rate, numbered and handed their groups, the sine
// reaches the recorded traces of the channels that a test drives and no others, and at the end the boxes are back in
// production mode.
TEST_F(TestBoxRun, TheExternalScriptRecordsTheBoxesSineOnTheChannelsItDrives)
{
    Start();
    if (HasFatalFailure())
        return;
    StartExternalScript();
    EXPECT_EQ(WaitForTheEnd("!!! AUTO TEST ENDS !!!"), 1) << "the verdict, and nothing else";
    const std::string log = SurveyLog();
    EXPECT_THAT(log, Not(HasSubstr("*** "))) << "no failure";
    EXPECT_THAT(log, HasSubstr("!!! 2 TEST SYSTEM(S) FOUND"));
    EXPECT_THAT(log, HasSubstr("!!! DATA ACQUISITION COMPLETE !!!"));
    // 144 channels, of which the first box holds 132.
    EXPECT_THAT(ReadFile(TestResult("analys.txt")), HasSubstr("SETUP 144 2 132\n"));
    const std::string said = serial->Output();
    EXPECT_THAT(said, HasSubstr("test box 1: id 01, production mode 0"));
    EXPECT_THAT(said, HasSubstr("test box 2: id 02, production mode 0"));

    // File 1 has nothing driven, file 2 every channel, file 3 the odd ones. Each box's output is loaded by the
    // inputs that it drives: the first box's 132 or 66, the second's 12 or 6.
    for (const auto& [file, driven] : {std::pair{1, ""}, std::pair{2, "all"}, std::pair{3, "odd"}}) {
        CSeisData record;
        ASSERT_TRUE(ReadRecordFile(record, TestResult(std::to_string(file) + ".dat"))) << file;
        ASSERT_EQ(record.m_nChannels, 144);
        for (int channel = 0; channel < 144; ++channel) {
            const bool isDriven = driven == std::string("all") || (driven == std::string("odd") && channel % 2 == 0);
            const double rms = Rms(record.GetTraceData(channel)) * record.GetChannelGainScale(channel);
            const int inputs = (channel < 132 ? 132 : 12) / (driven == std::string("odd") ? 2 : 1);
            if (isDriven)
                EXPECT_NEAR(rms, kDriven * Loaded(inputs), kDriven * 0.005) << file << " channel " << channel + 1;
            else
                EXPECT_LT(rms, kDriven / 1000) << file << " channel " << channel + 1 << ": 60 dB below";
        }
    }
    ExpectEverythingGivenBack();
}

struct CancelCase {
    const char* name;
    const char* fault;
    std::chrono::seconds wait; // after the second test has begun
};

class CancelledBoxRun : public TestBoxRun, public testing::WithParamInterface<CancelCase> {};

// The operator cancels as the second test begins, or while its boxes settle, which with this fault they never do: the
// first test's record is there, the second's is never taken, and everything is given back.
TEST_P(CancelledBoxRun, GivesEverythingBack)
{
    Start(GetParam().fault);
    if (HasFatalFailure())
        return;
    StartExternalScript();
    ASSERT_TRUE(Eventually([] { return LogHas("TEST 2 GAIN AND PHASE"); }, 180s))
        << desktop.Screenshot("test_box_second_test") << " " << testing::PrintToString(desktop.Captions()) << "\n"
        << SurveyLog() << serial->Output();
    std::this_thread::sleep_for(GetParam().wait);
    desktop.Activate("TEST 2 GAIN AND PHASE");
    desktop.Keys("Escape");
    EXPECT_EQ(WaitForTheEnd("!!! AUTO TEST ABORTED BY USER !!!"), 0);
    EXPECT_THAT(SurveyLog(), Not(HasSubstr("*** "))) << "no failure";
    EXPECT_THAT(SurveyLog(), Not(HasSubstr("!!! DATA ACQUISITION COMPLETE !!!")));
    EXPECT_TRUE(std::filesystem::exists(TestResult("1.dat")));
    EXPECT_FALSE(std::filesystem::exists(TestResult("2.dat")));
    ExpectEverythingGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelledBoxRun,
                         testing::Values(CancelCase{"AsTheSecondTestBegins", "", 0s},
                                         CancelCase{"WhileTheBoxesSettle", "never-settles", 40s}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second test stacks three shots, and the operator cancels after the first: nothing of the stack is saved or stays
// in the boards' memory, and everything is given back.
TEST_F(TestBoxRun, ACancelBetweenTheShotsOfAStackGivesEverythingBack)
{
    const std::filesystem::path script = programFolder / "MW" / "EXTERNAL.tst";
    std::string text = ReadFile(script);
    const auto limit = text.find("ACQ_MODE 1\n");
    ASSERT_NE(limit, std::string::npos);
    text.replace(limit, 10, "ACQ_MODE 3");
    ASSERT_TRUE(WriteWholeFile(script, ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    Start();
    if (HasFatalFailure())
        return;
    StartExternalScript();
    ASSERT_TRUE(Eventually([] { return LogHas("TEST 2 GAIN AND PHASE"); }, 180s)) << SurveyLog() << serial->Output();
    // The first shot of the stack is in the boards' memory.
    ASSERT_TRUE(Eventually([&] { return network.Command("get 1 1 stack-count") == "1"; }, 60s))
        << desktop.Screenshot("test_box_stack") << "\n"
        << SurveyLog();
    desktop.Activate("TEST 2 GAIN AND PHASE");
    desktop.Keys("Escape");
    EXPECT_EQ(WaitForTheEnd("!!! AUTO TEST ABORTED BY USER !!!"), 0);
    EXPECT_THAT(SurveyLog(), Not(HasSubstr("*** "))) << "no failure";
    EXPECT_TRUE(std::filesystem::exists(TestResult("1.dat")));
    EXPECT_FALSE(std::filesystem::exists(TestResult("2.dat")));
    EXPECT_TRUE(Eventually([&] { return network.Command("get 1 1 stack-count") == "0"; }, 60s))
        << "the stack is cleared";
    ExpectEverythingGivenBack();
}

// A box that refuses its test source stops the run before any test, and is given back to production all the same.
TEST_F(TestBoxRun, ABoxThatRefusesItsTestSourceStopsTheRunAndEverythingIsGivenBack)
{
    Start("refuses-tsrc");
    if (HasFatalFailure())
        return;
    StartExternalScript();
    // The box's refusal, and the box that it leaves behind in the initialisation.
    EXPECT_EQ(WaitForTheEnd("*** AUTO TEST ABORTED"), 2);
    const std::string log = SurveyLog();
    EXPECT_THAT(log, HasSubstr("*** TEST SYSTEM REJECTS TSRC 0"));
    EXPECT_THAT(log, HasSubstr("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM 1   10080"));
    EXPECT_THAT(log, Not(HasSubstr("TEST 1 NOISE")));
    ExpectEverythingGivenBack();
}

struct DemoCase {
    const char* name;
    const char* fault; // of the boards
    bool passes;
};

// The shipped demo: one box in front of a line of three boards. The shipped external script passes the healthy spread
// and fails a channel whose gain is 2 % high, by name, in the short report and in the log.
class ShippedDemo : public TestBoxRun, public testing::WithParamInterface<DemoCase> {
protected:
    ShippedDemo() : TestBoxRun({"--boards 3 --instant --noise 0", 1, 24, 24, {0, 23}}) {}
};

TEST_P(ShippedDemo, TheExternalScriptJudgesTheSpreadsGain)
{
    Start();
    if (HasFatalFailure())
        return;
    if (*GetParam().fault)
        network.Command(GetParam().fault);
    StartExternalScript();
    EXPECT_EQ(WaitForTheEnd("!!! AUTO TEST ENDS !!!"), 1) << "the verdict, and nothing else";
    const std::string log = SurveyLog(), report = ReadFile(TestResult("SHORT.RPT"));
    EXPECT_THAT(ReadFile(TestResult("LONG.RPT")), HasSubstr("INPUT PEAK AMPLITUDE IS     94.340 mV"));
    for (const std::string& said : {log, report}) {
        if (GetParam().passes) {
            EXPECT_THAT(said, HasSubstr("ALL TESTS PASSED"));
            EXPECT_THAT(said, Not(HasSubstr("FAILED CHANNEL")));
            continue;
        }
        EXPECT_THAT(said, testing::ContainsRegex("GAIN ACCURACY SPECIFICATION [^\n]+\\*\\*\\*FAILED\n"
                                                 "FAILED CHANNEL\\(S\\):\n +7 +(1\\.99|2\\.00)"));
        EXPECT_THAT(said, testing::ContainsRegex("GAIN SIMILARITY SPECIFICATION [^\n]+\\*\\*\\*FAILED\n"
                                                 "FAILED CHANNEL\\(S\\):\n +7 +(1\\.99|2\\.00)"));
        EXPECT_THAT(said, HasSubstr("1 TEST(S) FAILED"));
    }
    ExpectEverythingGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Cases, ShippedDemo,
                         testing::Values(DemoCase{"AHealthySpreadPasses", "", true},
                                         DemoCase{"AChannelTwoPercentHighFailsByName", "channel 1 1 7 gain 1.02",
                                                  false}),
                         [](const auto& info) { return std::string(info.param.name); });
