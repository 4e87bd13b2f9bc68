#include "core/files/archive_files.h"
#include "core/files/folders.h"
#include "model/params/params_file.h"
#include "model/params/records/cable_params.h"
#include "platform/archive.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "sim/boards/physics/bounce.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

std::filesystem::path TestResult(const std::string& name)
{
    return ResolvePath(MakeParamsFilePath("TestResults")) / name;
}

// Changes the survey's parameter file while the controller is not running, where no dialog is at hand.
void ChangeStoredParams(const std::function<void(CParams&)>& change)
{
    const std::filesystem::path file = TestHome() / kSurveyLog.parent_path() / "QV_Survey.prm";
    const std::optional<Bytes> bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes) << file;
    CParams params;
    Archive in = Archive::Reader(*bytes);
    in.ExpectClassHeader("CParams");
    params.Serialize(in);
    change(params);
    ASSERT_FALSE(SaveParameterFile(params, file));
}

// The survey's interactive test mode: no dialog sets it.
void StoreInteractiveTestMode(int mode)
{
    ChangeStoredParams([mode](CParams& params) { params.m_iGeophoneTestSel = mode; });
}

// A cable file of the survey's own, with wider resistance limits than the installed set's, named in its parameter file
// as the cable editor's Load and OK leave it.
void StoreCableFile(const std::string& name)
{
    CGeophoneAndCable cable;
    cable.m_CableName = "h3phone";
    for (CableParamEntry& entry : cable.m_Entries)
        if (entry.name == "totalres")
            std::tie(entry.minimum, entry.maximum) = std::pair("-20%", "+20%");
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath("CableParams")));
    ASSERT_TRUE(cable.WriteCableFile(ResolvePath(MakeParamsFilePath("CableParams\\" + name))));
    cable.m_FileName = name;
    ChangeStoredParams([&cable](CParams& params) { params.m_CableParams = cable; });
}

// Opens the test selection from the System menu's Test items, by keyboard.
void OpenTestSelection(Desktop& desktop)
{
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+period 3 2");
    desktop.Activate("Start line test");
}

// What hangs on one input of a board of line 1, and the channel that the controller gives it.
struct PlantedLine {
    int board;
    int input;
    std::string what;
    int Channel() const { return (board - 1) * 8 + input; }
};

// A geophone that meets the installed cable set's bounce limits: 320 ohm, 14 Hz, damping 0.5 and 0.5 V/(cm/s) as a
// bounce sees it, 6 g.
constexpr char kSpreadGeophone[] = "14,0.25,320,0.509,6";

// The channel numbers that open the rows of the short report's lists of failed channels.
std::set<int> NamedChannels(const std::string& report)
{
    std::set<int> named;
    const std::regex row(R"(^ +(\d+) +\S.*$)");
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch match; std::regex_match(line, match, row))
            named.insert(std::stoi(match[1].str()));
    return named;
}

} // namespace

// The basic scripted test lists the bounce script alone, and its run ends in the line test reports of every channel:
// the short report names the bad lines, and the verdict weighs their share against the installed 10 %. The cable
// parameters can be edited on the way.
TEST(GeophoneTests, TheBasicScriptedTestRunsTheBounceScriptToItsVerdict)
{
    // Its swing stays within the converter's range at the installed 1 V (a 0.509 V/(cm/s) one would clip).
    const PlantedLine tenHertz{3, 4, "geophone 10,0.25,320,0.4,6"};
    struct Case {
        std::vector<PlantedLine> lines;
        std::string verdict;
        std::string resistanceLimits;
    };
    const std::vector<Case> cases = {
        // 4 of 24 channels: an open line, one clipped by its 8 kohm, a dead one and a 10 Hz geophone.
        {{{1, 3, "open"}, {2, 2, "resistor 8000"}, {2, 7, "dead"}, tenHertz},
         "OVERALL FAILURE \\(MORE THAN 10\\.0% CHANNELS FAILED\\)\n",
         "288 352"},
        // 1 of 24, after a restart with a cable file of the survey's own: the script takes its limits.
        {{tenHertz}, "OVERALL PASS \\(LESS THAN 10\\.0% CHANNELS FAILED\\)\n", "256 384"},
    };
    for (const Case& planted : cases) {
        SCOPED_TRACE(planted.verdict);
        SimulatedNetwork network(std::string("--boards 3 --test-boards --instant --geophone ") + kSpreadGeophone);
        std::set<int> bad;
        for (const PlantedLine& line : planted.lines) {
            network.Command(fmt::format("channel 1 {} {} {}", line.board, line.input, line.what));
            bad.insert(line.Channel());
        }
        const bool first = &planted == &cases.front();
        if (!first)
            StoreCableFile("h3phone.cbl");
        Desktop desktop;
        Controller controller(desktop, network);
        KeptProcess& running = controller.Start();
        if (first)
            controller.CreateSurvey();
        else
            controller.WaitUntilReady(2);

        OpenTestSelection(desktop);
        if (first) {
            desktop.Screenshot("start_line_test_in_qv");
            // The cable parameters are a tab away from the choice.
            desktop.Keys("Tab space");
            desktop.Activate("Geophone and cable parameters");
            desktop.Screenshot("cable_parameters_in_qv");
            desktop.Keys("Escape");
            desktop.WaitUntilClosed("Geophone and cable parameters");
            desktop.Activate("Start line test");
            desktop.Keys("shift+Tab");
        }
        desktop.Keys("Down Return");
        desktop.Activate("Select Test Script");
        desktop.Screenshot("select_bounce_script");
        // The survey log goes on from the run before.
        const std::size_t from = SurveyLog().size();
        const auto logged = [from](std::string_view text) {
            return Eventually([&] { return SurveyLog().find(text, from) != std::string::npos; }, 120s);
        };
        desktop.Keys("Return");
        if (!logged("!!! DATA ACQUISITION COMPLETE !!!"))
            FAIL() << "the run did not end; see " << desktop.Screenshot("bounce_run") << "\n" << SurveyLog();
        ActivateExactly(desktop, "QV", 60s);
        desktop.Screenshot("bounce_run_verdict");
        desktop.Keys("space");
        ASSERT_TRUE(logged("!!! AUTO TEST ENDS !!!")) << SurveyLog();

        EXPECT_THAT(SurveyLog().substr(from), HasSubstr("TEST 1 GEOPHONE BOUNCE"));
        EXPECT_THAT(ReadFile(TestResult("analys.txt")), HasSubstr("ANALYSIS BOUNCEFIT"));
        // The cable set's limits reached the fit, which judged every channel of the record.
        const std::string longReport = ReadFile(TestResult("LONGLN.RPT"));
        EXPECT_THAT(longReport, HasSubstr("Sampling Rate:    250 usec   Record Length:  1.024 sec   Delay: -200 msec"));
        EXPECT_THAT(longReport,
                    HasSubstr("ANALYSIS BOUNCEFIT 14 OUTLIERS 10 3 2.5 " + planted.resistanceLimits + " 12.6 15.4"));
        const std::string report = ReadFile(TestResult("SHORTLN.RPT"));
        EXPECT_THAT(report, HasSubstr("TOTAL 24 OUT OF 24 CHANNELS TESTED")) << report;
        EXPECT_THAT(report, HasSubstr("NATURAL FREQUENCY SPECIFICATION (    14.0+/-     1.4 Hz )")) << report;
        EXPECT_EQ(NamedChannels(report), bad) << report;
        EXPECT_THAT(report, testing::ContainsRegex("TEST RESULT +" + planted.verdict)) << report;
        controller.Close(running);
        ExpectNoSanitizerReport(running);
    }
}

// The line script of the advanced scripted test on a spread of 750 ohm lines with the lines planted in it, run to its
// end and its verdict read.
class LineScriptRun : public testing::Test {
protected:
    KeptProcess& Run(const std::vector<PlantedLine>& planted)
    {
        for (const PlantedLine& line : planted)
            network.Command(fmt::format("channel 1 {} {} {}", line.board, line.input, line.what));
        KeptProcess& running = controller.Start();
        controller.CreateSurvey();
        OpenTestSelection(desktop);
        desktop.Keys("Down Down Return");
        desktop.Activate("Select Test Script");
        // The bounce script comes first, the line script second.
        desktop.Keys("Down");
        desktop.Screenshot("select_line_script");
        desktop.Keys("Return");
        if (!Eventually([] { return SurveyLog().find("!!! DATA ACQUISITION COMPLETE !!!") != std::string::npos; },
                        180s)) {
            ADD_FAILURE() << "the run did not end; see " << desktop.Screenshot("line_run") << "\n" << SurveyLog();
            return running;
        }
        ActivateExactly(desktop, "QV", 60s);
        desktop.Keys("space");
        if (!Eventually([] { return SurveyLog().find("!!! AUTO TEST ENDS !!!") != std::string::npos; }, 30s))
            ADD_FAILURE() << SurveyLog();
        return running;
    }

    SimulatedNetwork network{"--boards 3 --test-boards --instant --geophone 14,0.6,375,0.21,11"};
    Desktop desktop;
    Controller controller{desktop, network};
};

// The line script, from the advanced scripted test, on a spread of 750 ohm lines: the impedance tests flag the line
// whose geophone is a 900 ohm resistor, and the leakage test the one that leaks 3 kohm to the ground; nothing else.
TEST_F(LineScriptRun, TheLineScriptFlagsEachBadLineByItsOwnTest)
{
    const PlantedLine leaking{1, 3, "ground 3000"}, resistor{2, 5, "resistor 900"};
    KeptProcess& running = Run({leaking, resistor});
    if (HasFailure())
        return;

    // The channels that each test of the short report names as failed.
    const std::string report = ReadFile(TestResult("SHORTLN.RPT"));
    std::map<std::string, std::set<int>> named;
    std::string test;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("TEST ") && !line.starts_with("TEST RESULT"))
            named[test = line];
        else if (!test.empty())
            named[test].merge(NamedChannels(line));
    }
    EXPECT_THAT(named, testing::ElementsAre(
                           testing::Pair("TEST 1 LINE IMPEDANCE OF EVEN CHANNELS", std::set<int>{}),
                           testing::Pair("TEST 2 LINE IMPEDANCE OF ODD CHANNELS", std::set<int>{resistor.Channel()}),
                           testing::Pair("TEST 3 CABLE LEAKAGE", std::set<int>{leaking.Channel()})))
        << report;
    EXPECT_THAT(report, HasSubstr("LINE LEAKAGE SPECIFICATION ( >      2.0 MOHM )")) << report;
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}

// The leakage test of the line script on lines that leak 100 (a sound cable), 5 and 1 megohm to the ground: each reads
// its own resistance, or above the report's display limit of 20, and only the one below the cable set's 2 megohm
// fails.
TEST_F(LineScriptRun, TheLeakageTestReadsEachLinesLeakToTheGround)
{
    struct Leak {
        PlantedLine line;
        double megohm;
        bool fails;
    };
    const std::vector<Leak> leaks{{{1, 2, "ground 5e6"}, 5, false}, {{2, 7, "ground 1e6"}, 1, true}};
    KeptProcess& running = Run({leaks[0].line, leaks[1].line});
    if (HasFailure())
        return;

    const std::string report = ReadFile(TestResult("LONGLN.RPT"));
    std::istringstream lines(report.substr(std::min(report.find("CHANNEL    RESISTANCE (MOHM)"), report.size())));
    std::map<int, std::string> rows;
    for (std::string line; std::getline(lines, line) && !line.starts_with("LINE LEAKAGE");)
        if (std::smatch match; std::regex_match(line, match, std::regex(R"( *(\d+) +(\S+))")))
            rows[std::stoi(match[1].str())] = match[2].str();
    ASSERT_EQ(rows.size(), 24u) << report;
    for (const auto& [channel, value] : rows) {
        const auto leak = std::ranges::find_if(leaks, [&](const Leak& l) { return l.line.Channel() == channel; });
        if (leak != leaks.end()) {
            EXPECT_NEAR(std::stod(value), leak->megohm, 0.01 * leak->megohm) << channel;
            EXPECT_EQ(value.ends_with("***"), leak->fails) << channel << " " << value;
            continue;
        }
        // A sound line: above the display limit, its own 100 megohm in brackets, where the drive's last few
        // millivolts tell a little less sharply.
        std::smatch match;
        ASSERT_TRUE(std::regex_match(value, match, std::regex(R"(>20\[(\d+)\])"))) << channel << " " << value;
        EXPECT_NEAR(std::stod(match[1].str()), 100, 15) << channel;
    }
    const std::string summary = ReadFile(TestResult("SHORTLN.RPT"));
    EXPECT_THAT(summary, testing::ContainsRegex("LINE LEAKAGE SPECIFICATION \\( >      2.0 MOHM \\) +\\*\\*\\*FAILED\n"
                                                "FAILED CHANNEL\\(S\\):\n +15 +1\\.00"))
        << summary;
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}

// The basic interactive test of a survey in the line test mode opens the line test over its window, and its report
// goes into the survey log on the way out.
TEST(GeophoneTests, TheBasicInteractiveTestOpensTheLineTest)
{
    SimulatedNetwork network("--boards 3 --test-boards --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);
    StoreInteractiveTestMode(0);
    if (HasFatalFailure())
        return;
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);

    OpenTestSelection(desktop);
    desktop.Keys("Return");
    desktop.WaitForWindow("Line Test Window");
    ActivateExactly(desktop, "Line Test");
    // The window judges record after record; it has a report once it has judged one, which takes the instant boards
    // well under this.
    std::this_thread::sleep_for(5s);
    desktop.Screenshot("line_test_in_qv");
    desktop.Keys("Escape");
    ActivateExactly(desktop, "QV", 60s);
    desktop.Keys("alt+y");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("REPORT FOR LINE TEST:") != std::string::npos; }, 30s))
        << SurveyLog();
    desktop.WaitUntilClosed("Line Test Window");
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}

namespace {

// The rows of the interactive test's latest CSV file: channel, resistance, reliability, frequency and status.
struct CsvRow {
    int channel = 0;
    double resistance = 0, reliability = 0, frequency = 0;
    std::string status;
};

std::vector<CsvRow> LatestGeophoneCsv()
{
    const std::vector<std::string> files = ListArchiveFiles("InteractiveTest", "QV_Geophone_", "csv");
    if (files.empty())
        return {};
    std::istringstream in(ReadFile(ResolvePath(MakeParamsFilePath("InteractiveTest")) / files.back()));
    std::vector<CsvRow> rows;
    std::string line;
    std::getline(in, line); // the head
    while (std::getline(in, line)) {
        CsvRow row;
        char status[64] = {};
        double position = 0;
        if (std::sscanf(line.c_str(), "%d, %lf, %lf, %lf, %lf, %63[^\n]", &row.channel, &row.resistance,
                        &row.reliability, &row.frequency, &position, status) == 6) {
            row.status = status;
            rows.push_back(row);
        }
    }
    return rows;
}

struct Phone {
    double frequency = 0, damping = 0, resistance = 0, sensitivity = 0;
};

// The interactive test's statistics file: per channel its frequency, damping, resistance and sensitivity.
std::map<int, Phone> StatisticsFile(const std::filesystem::path& file)
{
    std::istringstream in(ReadFile(file));
    std::map<int, Phone> phones;
    for (std::string line; std::getline(in, line);) {
        int channel = 0;
        Phone p;
        double reliability = 0;
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf", &channel, &p.frequency, &p.damping, &p.resistance,
                        &p.sensitivity, &reliability) == 6)
            phones[channel] = p;
    }
    return phones;
}

// The bounce table of the line test's long report: channel, resistance, frequency, damping and sensitivity.
std::map<int, Phone> BounceReport(const std::filesystem::path& file)
{
    std::istringstream in(ReadFile(file));
    std::map<int, Phone> phones;
    std::string line;
    while (std::getline(in, line) && !line.starts_with("Chan    Resistance"))
        ;
    std::getline(in, line); // the units
    while (std::getline(in, line) && line.find_first_not_of(' ') != std::string::npos) {
        int channel = 0;
        Phone p;
        double reliability = 0;
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf", &channel, &p.resistance, &p.frequency, &p.damping,
                        &p.sensitivity, &reliability) == 6)
            phones[channel] = p;
    }
    return phones;
}

std::vector<std::string> BoardParameters(const SimulatedNetwork& network)
{
    std::vector<std::string> blocks;
    for (int board = 1; board <= 3; ++board)
        blocks.push_back(network.Command(fmt::format("get 1 {} parameters", board)));
    return blocks;
}

} // namespace

// The basic interactive test of a new survey is the bounce test: record after record, every simulated geophone reads
// as the simulator has it. Its exit shows the statistics, offers the report, and leaves every board's parameters as
// they were; the bounce script then reads the same geophones alike.
TEST(GeophoneTests, TheBasicInteractiveTestBouncesTheGeophones)
{
    // The geophone's moving mass is the cable set's, which the sensitivity is reckoned with.
    SimulatedNetwork network("--boards 3 --test-boards --instant --geophone 10,0.6,375,0.28,6");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();
    const std::vector<std::string> before = BoardParameters(network);

    OpenTestSelection(desktop);
    desktop.Keys("Return");
    desktop.WaitForWindow("Line Test Window");
    // The main frame's caption names its window too.
    ActivateExactly(desktop, "Line Test");
    // The first record comes after the boards have settled on the bounce, some 15 s.
    std::vector<CsvRow> rows;
    if (!Eventually([&] { return (rows = LatestGeophoneCsv()).size() == 24; }, 120s))
        FAIL() << "no bounce results; see " << desktop.Screenshot("bounce_test_waiting") << "\n" << SurveyLog();
    const sim::BounceTruth truth = sim::ExpectedBounce({}, {.phone = {.mass = 6}});
    for (const CsvRow& row : rows) {
        EXPECT_EQ(row.status, "GEOPHONE DETECTED") << row.channel;
        EXPECT_NEAR(row.frequency, truth.frequency, 0.01 * truth.frequency + 0.05) << row.channel;
        EXPECT_NEAR(row.resistance, truth.resistance, 0.01 * truth.resistance + 0.05) << row.channel;
    }
    std::this_thread::sleep_for(2s); // the window's picture of that record reaches the screen
    desktop.Screenshot("bounce_test_in_qv");

    // Escape stops a fit under way; between fits, while the boards are cleared for the next record, it ends the test.
    ActivateExactly(desktop, "Line Test");
    desktop.Keys("Escape");
    desktop.Activate("Interactive bounce test statistics");
    desktop.Screenshot("bounce_statistics_in_qv");
    // Saved under the cable set's name, and not viewed.
    desktop.Keys("Tab Tab space");
    desktop.Activate("Save cable statistics into the file");
    desktop.Keys("Return");
    ActivateExactly(desktop, "QV", 60s);
    desktop.Keys("Return");
    // The save button keeps the focus, so Escape closes the dialog.
    desktop.Activate("Interactive bounce test statistics");
    desktop.Keys("Escape");
    ActivateExactly(desktop, "QV", 60s);
    desktop.Keys("alt+y");
    ASSERT_TRUE(Eventually(
        [] { return SurveyLog().find("REPORT FOR GEOPHONE FREQUENCY/DAMPING/RESISTANCE TEST:") != std::string::npos; },
        30s))
        << SurveyLog();
    desktop.WaitUntilClosed("Line Test Window");
    EXPECT_TRUE(Eventually([] { return SurveyLog().find("Last Interactive Test Saved at") != std::string::npos; }));
    EXPECT_EQ(BoardParameters(network), before);

    // The statistics: channel, frequency, damping, resistance, sensitivity and reliability, the means of the test.
    const std::map<int, Phone> interactive = StatisticsFile(TestResult("NoNameCable.txt"));
    EXPECT_EQ(interactive.size(), 24u);
    for (const auto& [channel, phone] : interactive) {
        EXPECT_NEAR(phone.frequency, truth.frequency, 0.01 * truth.frequency + 0.05) << channel;
        EXPECT_NEAR(phone.damping, truth.damping, 0.01 * truth.damping + 0.005) << channel;
        EXPECT_NEAR(phone.resistance, truth.resistance, 0.01 * truth.resistance + 0.5) << channel;
        EXPECT_NEAR(phone.sensitivity, truth.sensitivity, 0.02 * truth.sensitivity + 0.0005) << channel;
    }

    // The bounce script on the same geophones reads as the interactive test did.
    OpenTestSelection(desktop);
    desktop.Keys("Down Return"); // from the basic interactive test to the basic scripted one
    desktop.Activate("Select Test Script");
    desktop.Keys("Return");
    ASSERT_TRUE(
        Eventually([] { return SurveyLog().find("!!! DATA ACQUISITION COMPLETE !!!") != std::string::npos; }, 120s))
        << SurveyLog();
    ActivateExactly(desktop, "QV", 60s);
    desktop.Keys("space");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("!!! AUTO TEST ENDS !!!") != std::string::npos; }, 30s));
    const std::map<int, Phone> scripted = BounceReport(TestResult("LONGLN.RPT"));
    EXPECT_EQ(scripted.size(), 24u);
    for (const auto& [channel, phone] : scripted) {
        const auto found = interactive.find(channel);
        ASSERT_NE(found, interactive.end()) << channel;
        const Phone& other = found->second;
        EXPECT_NEAR(phone.frequency, other.frequency, 0.01 * other.frequency + 0.05) << channel;
        EXPECT_NEAR(phone.damping, other.damping, 0.01 * other.damping + 0.005) << channel;
        EXPECT_NEAR(phone.resistance, other.resistance, 0.01 * other.resistance + 0.5) << channel;
        EXPECT_NEAR(phone.sensitivity, other.sensitivity, 0.01 * other.sensitivity + 0.0005) << channel;
    }
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}
