#include "core/logging/line_writer.h"
#include "devices/alarms/quillane_alarm.h"
#include "devices/serial/serial_ports.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params.h"
#include "network/protocol/line_network.h"
#include "network/status/status_polling.h"
#include "network/status/status_refresh.h"
#include "network/status/task_tables.h"
#include "support/network/simulated_system.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

// A line of boards that run their program, with the blocks read once.
class JudgedBoards {
public:
    explicit JudgedBoards(std::string_view options = "--line 4 --running") : system(options)
    {
        EXPECT_TRUE(system.FindBoards());
    }

    // Reads the blocks again after the boards were changed.
    StatusFindings Judge(int line, int board)
    {
        EXPECT_TRUE(system.Driver().Status().GetQuarvelExtendedInfo());
        const ReportSources sources = Sources();
        return CheckBoardStatus(sources, line, board);
    }

    ReportSources Sources()
    {
        ReportSources sources = system.Driver().StatusSources();
        sources.params = &params;
        sources.armed = armed;
        return sources;
    }

    void Set(const std::string& command) { system.boards.Command(command); }

    SimulatedSystem system;
    CParams params;
    bool armed = false;
};

std::string Report(const ReportSources& sources, int line, int board)
{
    std::string text;
    // The text says what was printed, also for a board that has not reported.
    static_cast<void>(PrintBoardStatus(sources, LineWriter::Into(text), "\n", line, board));
    return text;
}

} // namespace

TEST(BoardStatus, JudgesTheBatteryAgainstItsTwoLimits)
{
    JudgedBoards boards;
    const struct {
        const char* volts;
        StatusLevel level;
        std::vector<std::string> texts;
    } cases[] = {
        {"10.5", StatusLevel::Ok, {}},
        {"10.49", StatusLevel::Warning, {"Battery Voltage low!!!  : 10.5 V"}},
        {"9.1", StatusLevel::Warning, {"Battery Voltage low!!!  : 9.1 V"}},
        {"9.09", StatusLevel::Error, {"Battery Voltage too low!!!  : 9.1 V"}},
    };
    for (const auto& c : cases) {
        boards.Set(std::string("set 1 3 battery ") + c.volts);
        const StatusFindings findings = boards.Judge(0, 2);
        EXPECT_EQ(findings.level, c.level) << c.volts;
        EXPECT_EQ(findings.texts, c.texts) << c.volts;
        EXPECT_EQ(CheckBoardStatus(boards.Sources(), 0, 1).level, StatusLevel::Ok);
    }
}

TEST(BoardStatus, FindsAReversedCableAResetAndASilentBoard)
{
    JudgedBoards boards;
    boards.Set("set 1 2 reversed 1");
    EXPECT_THAT(boards.Judge(0, 1).texts,
                ElementsAre("Ethernet1 Connection:\tBACKWARD (Connected in Opposite Direction of Controller)",
                            "Ethernet2 Connection:\tBACKWARD (Connected in Direction of Controller)"));
    EXPECT_EQ(boards.Judge(0, 1).level, StatusLevel::Error);

    boards.Set("set 1 2 reversed 0");
    boards.Set("reset 1 4");
    const StatusFindings reset = boards.Judge(0, 3);
    EXPECT_EQ(reset.level, StatusLevel::Error);
    EXPECT_THAT(reset.texts, Contains("Acquisition Board has reset and seismic code is not loaded !!!"));

    // A board that does not answer leaves its last block behind; the driver knows it did not answer.
    boards.system.Driver().Network().SetAnswered(0, 0, false);
    EXPECT_THAT(CheckBoardStatus(boards.Sources(), 0, 0).texts, ElementsAre("Network communication error!!!"));
    const WalkResult walk = CheckAllBoardsStatus(boards.Sources());
    EXPECT_EQ(walk.level, StatusLevel::Error);
    EXPECT_EQ(walk.first, std::pair(0, 0)); // the walk stops there
}

TEST(BoardStatus, ComparesTheRunningParametersOnlyWhileArmed)
{
    JudgedBoards boards;
    boards.params.m_nRecordLen = 4096;
    EXPECT_EQ(boards.Judge(0, 0).level, StatusLevel::Ok);

    boards.armed = true;
    const StatusFindings findings = boards.Judge(0, 0);
    EXPECT_THAT(findings.texts, Contains("Selected record length is not set on acquisition unit"));
    EXPECT_EQ(findings.level, StatusLevel::Warning);

    // A line test sets the boards' parameters for itself; the report still tells of them.
    boards.params.m_bIsLineTest = true;
    EXPECT_THAT(CheckBoardStatus(boards.Sources(), 0, 0).texts,
                Not(Contains("Selected record length is not set on acquisition unit")));
    EXPECT_THAT(CheckBoardStatus(boards.Sources(), 0, 0, StatusUse::Report).texts,
                Contains("Selected record length is not set on acquisition unit"));
}

TEST(BoardStatus, AcceptsOnlyJumperPositionsThatCloseEachBox)
{
    using P = BoardPosition;
    const struct {
        int board;
        P position;
        std::optional<P> before;
        bool valid;
    } cases[] = {
        {0, P::Only, std::nullopt, true}, {1, P::First, P::Middle, false}, {1, P::First, P::Last, true},
        {1, P::Middle, P::Last, false},   {1, P::Middle, P::First, true},  {1, P::Only, P::Only, true},
        {1, P{7}, P::Last, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsJumperPositionValid(c.board, c.position, c.before), c.valid) << c.board << " " << int(c.position);
}

TEST(BoardStatus, ComparesEveryLoaderWithAVersion)
{
    JudgedBoards boards("--line 3 --running");
    const CInitInfo& config = boards.system.config;
    const BoardRecords& records = boards.system.Driver().Status().Records();
    const auto loaders = [&](const char* first, const char* second) {
        boards.Set(std::string("set 1 1 loader-minor ") + first);
        boards.Set(std::string("set 1 2 loader-minor ") + second);
        EXPECT_TRUE(boards.system.Driver().Status().GetQuarvelExtendedInfo());
    };
    loaders("3", "3");
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 3}), 1); // the third board keeps 3.5
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 5}), -1);
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 4}), -3);
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 6}), -2);
    loaders("5", "5");
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 5}), 0);
    loaders("6", "5");
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 5}), 1);
    EXPECT_EQ(CompareLoaderVersions(config, records, {2, 724}), 2);
    boards.Set("set 1 3 loader-major 0");
    boards.Set("set 1 3 loader-minor 0");
    EXPECT_TRUE(boards.system.Driver().Status().GetQuarvelExtendedInfo());
    EXPECT_EQ(CompareLoaderVersions(config, records, {3, 5}), -4);
}

TEST(StatusReport, WritesEachBoardInLineOrderBetweenEmptyLines)
{
    JudgedBoards boards("--line 2 --line 1 --running");
    boards.system.config.m_Lines[0].m_Boards[1].m_nChannels = 0; // as a repeater
    std::vector<std::string> lines;
    const LineWriter write([&](std::string_view line) { lines.emplace_back(line); });
    PrintAllBoardsStatus(boards.Sources(), write, "\n");

    std::vector<std::string> headers;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].starts_with("LINE "))
            headers.push_back(lines[i] + (i > 0 ? lines[i - 1] : "?"));
    EXPECT_THAT(headers, ElementsAre("LINE 1 QUARVELS 1 STATUS:\n\n", "LINE 1 QUARVELS 2 STATUS:\n\n",
                                     "LINE 2 QUARVELS 1 STATUS:\n\n"));
    EXPECT_THAT(lines, Contains("ACQUISITION BOARD OK (No errors detected)\n"));
    EXPECT_THAT(lines, Contains("REPEATER BOARD OK (No errors detected)\n"));
    EXPECT_THAT(lines, Contains("Loader Software Version:\t\t\t3.5\n"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "\n");
    EXPECT_EQ(lines[lines.size() - 2], "\n");
}

TEST(StatusReport, SaysSoWhenABoardHasNotReported)
{
    JudgedBoards boards("--line 1 --running");
    ReportSources sources = boards.Sources();
    BoardRecords empty;
    sources.records = &empty;
    EXPECT_EQ(Report(sources, 0, 0),
              "LINE 1 QUARVELS 1 STATUS:\n----------------------------------\nNo Status Was Received Yet\n");
}

TEST(StatusReport, WritesTheByteCountersInOneOrTwoWords)
{
    JudgedBoards boards("--line 1 --running");
    boards.Set("counter 1 1 1 1 1"); // tx_bytes, high word
    boards.Set("counter 1 1 1 2 5");
    boards.Set("counter 1 1 2 12 77"); // rx_bytes of port 2, low word
    EXPECT_TRUE(boards.system.Driver().Status().GetQuarvelExtendedInfo());
    const std::string report = Report(boards.Sources(), 0, 0);
    EXPECT_THAT(report, HasSubstr("Ether 1 :tx_bytes\t\t\t\t10000000005\n"));
    EXPECT_THAT(report, HasSubstr("Ether 2 :rx_bytes\t\t\t\t77\n"));
    EXPECT_THAT(report, Not(HasSubstr("Ether 2 :tx_bytes"))); // zero counters are left out

    EthernetStatistics statistics;
    statistics.txBytesHigh = 1;
    statistics.txBytesLow = 5;
    EXPECT_THAT(FormatPortStatistics(statistics),
                AllOf(SizeIs(18), Contains("tx_bytes=10000000005\n"), Contains("rx_bytes=0\n")));
}

TEST(StatusPage, ShowsTheJudgementThenTheBoardsLines)
{
    JudgedBoards boards("--line 2 --running");
    boards.Set("set 1 2 battery 9.09");
    EXPECT_TRUE(boards.system.Driver().Status().GetQuarvelExtendedInfo());
    const StatusPage page = BuildStatusPage(boards.Sources(), 0, 1, {});
    EXPECT_EQ(page.level, StatusLevel::Error);
    const std::string rule(111, '-');
    EXPECT_THAT(page.text,
                StartsWith(rule + "\r\n                                                     ERRORS REPORT\r\n" + rule +
                           "\r\nBattery Voltage too low!!!  : 9.1 V\r\nTO FIX THIS PROBLEM EXIT AND "
                           "RESTART THE CONTROLLER\r\n" +
                           rule + "\r\n\r\n\r\n"));
    EXPECT_THAT(page.text, HasSubstr("Battery Voltage:\t\t\t\t\t9.1 V\r\n"));
    EXPECT_THAT(page.text, Not(HasSubstr("Port 0 :"))); // the counters need a debug level

    const StatusPage debug = BuildStatusPage(boards.Sources(), 0, 0, {.nonZeroOnly = true, .debugLevel = 1});
    EXPECT_THAT(debug.text, HasSubstr("ACQUISITION BOARD OK (No errors detected)"));
    EXPECT_THAT(debug.text, Not(HasSubstr("Battery Voltage:")));
    EXPECT_THAT(debug.text, Not(HasSubstr(":BadCmdCount"))); // none is set
}

TEST(StatusPolling, RaisesTheAlarmAfterTwoUnansweredPolls)
{
    JudgedBoards boards("--line 2 --running");
    StatusAlarmState state;
    std::vector<std::pair<int, int>> shown;
    int reports = 0;
    bool busy = false;
    StatusPolling polling(boards.system.Driver().Status(), boards.system.Driver().Polling(), state,
                          {.sources = [&] { return boards.Sources(); },
                           .busy = [&] { return busy; },
                           .showBoard = [&](int line, int board) { shown.emplace_back(line, board); },
                           .writeFirstReport = [&](const ReportSources&) { ++reports; }});

    EXPECT_TRUE(polling.Cycle());
    EXPECT_FALSE(state.alarm);
    EXPECT_EQ(reports, 1);

    boards.Set("set 1 2 silent 1");
    EXPECT_TRUE(polling.Cycle());
    EXPECT_FALSE(state.failure);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(polling.Cycle());
    EXPECT_TRUE(state.failure);
    EXPECT_TRUE(state.alarm);
    EXPECT_THAT(shown, ElementsAre(std::pair(0, 0)));

    boards.Set("set 1 2 silent 0");
    boards.Set("set 1 2 battery 10.49");
    EXPECT_TRUE(polling.Cycle());
    EXPECT_FALSE(state.failure);
    EXPECT_TRUE(state.alarm);
    EXPECT_THAT(shown, ElementsAre(std::pair(0, 0), std::pair(0, 1)));
    EXPECT_EQ(reports, 1);

    // While the noise monitor or a shot keeps the network busy, only every third cycle polls.
    busy = true;
    EXPECT_TRUE(polling.Cycle());
    EXPECT_FALSE(polling.Cycle());
    EXPECT_FALSE(polling.Cycle());
    EXPECT_TRUE(polling.Cycle());

    state.postOnWarning = false;
    state.dialogOpen = true;
    busy = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(polling.Cycle());
    EXPECT_TRUE(state.alarm);
    EXPECT_THAT(shown, SizeIs(4)); // the two busy polls found the battery too
}

// The boards' answered flags tell of the last command on any port. A command of another thread whose attempt the
// second line missed leaves them clear until it is sent again and answered; a poll that every board answered, judged
// meanwhile, finds no board silent, and opens no status window for it.
// A test gives the boards back their parameters as it ends: blocks that a poll read while it ran, judged just after
// it, are no fault of the boards; the next poll judges the boards as they run. The master trigger is asked of the
// second line's board, which the boards were not told, so that board is shown either way.
TEST(StatusPolling, BlocksReadDuringATestAreNotJudgedAfterIt)
{
    JudgedBoards boards("--lines 2 --boards 1 --running");
    boards.armed = true;
    boards.params.m_iMasterTriggerQuarvelLine = 2;
    boards.params.m_iMasterTriggerBrenloId = 1;
    boards.params.m_nRecordLen = 4096; // not what the boards run
    ASSERT_THAT(boards.Judge(0, 0).texts, Contains("Selected record length is not set on acquisition unit"));
    ASSERT_THAT(boards.Judge(1, 0).texts, Contains("Selected Brenlo is not set as master trigger"));
    StatusAlarmState state;
    std::vector<std::pair<int, int>> shown;
    bool testing = true;
    StatusPolling polling(boards.system.Driver().Status(), boards.system.Driver().Polling(), state,
                          {.sources =
                               [&] {
                                   ReportSources sources = boards.Sources();
                                   sources.instrumentTest = testing;
                                   return sources;
                               },
                           // Asked for between the poll and its judgement: the test ends there.
                           .watchdog = [&]() -> CQuillaneAlarm* {
                               testing = false;
                               return nullptr;
                           },
                           .showBoard = [&](int line, int board) { shown.emplace_back(line, board); }});
    EXPECT_TRUE(polling.Cycle());
    EXPECT_THAT(shown, ElementsAre(std::pair(1, 0)));
    EXPECT_TRUE(polling.Cycle());
    EXPECT_THAT(shown, ElementsAre(std::pair(1, 0), std::pair(0, 0)));
}

TEST(StatusPolling, JudgesTheBoardsByTheirAnswersToThePoll)
{
    JudgedBoards boards("--lines 2 --boards 3 --running");
    StatusAlarmState state;
    std::vector<std::pair<int, int>> shown;
    LineNetwork& network = boards.system.Driver().Network();
    const auto missedByLine2 = [&] {
        for (int board = 0; board < 3; ++board)
            network.SetAnswered(1, board, false);
    };
    StatusPolling polling(boards.system.Driver().Status(), boards.system.Driver().Polling(), state,
                          {.sources =
                               [&] {
                                   missedByLine2();
                                   return boards.Sources();
                               },
                           .showBoard = [&](int line, int board) { shown.emplace_back(line, board); }});

    for (int cycle = 0; cycle < 3; ++cycle) {
        EXPECT_TRUE(polling.Cycle());
        EXPECT_FALSE(state.alarm) << cycle;
    }
    EXPECT_THAT(shown, IsEmpty());

    // A board that does not answer the poll itself is still told, by the second poll in a row that it misses.
    boards.Set("set 2 1 silent 1");
    EXPECT_TRUE(polling.Cycle());
    EXPECT_TRUE(polling.Cycle());
    EXPECT_TRUE(state.failure);
    EXPECT_THAT(shown, ElementsAre(std::pair(0, 0)));
}

// Every twentieth cycle reads a task table instead of the boards' status: boards that answer every poll give the
// watchdog no error status, and no alarm.
TEST(StatusPolling, ATaskTableCycleIsNoErrorStatus)
{
    JudgedBoards boards("--line 2 --running");
    StatusAlarmState state;
    int tables = 0;
    CInitInfo config;
    const SerialPorts ports(config);
    LiveParams params;
    CQuillaneAlarm watchdog(params, ports);
    StatusPolling polling(boards.system.Driver().Status(), boards.system.Driver().Polling(), state,
                          {.sources = [&] { return boards.Sources(); },
                           .watchdog = [&] { return &watchdog; },
                           .pollTaskTable = [&] { ++tables; }});
    for (int cycle = 0; cycle < 2 * StatusPolling::kCyclesPerTaskTable; ++cycle) {
        EXPECT_TRUE(polling.Cycle());
        EXPECT_FALSE(state.failure) << cycle;
    }
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(watchdog.Counters().errorStatuses, 0);
    EXPECT_EQ(watchdog.Counters().consecutiveErrorStatuses, 0);
    EXPECT_EQ(watchdog.Counters().statusPolls, 2 * StatusPolling::kCyclesPerTaskTable - 2);
}

TEST(TaskTables, KeepTheLargestStackUseOfEachProgramVersion)
{
    JudgedBoards boards("--line 2 --running");
    FirmwareTaskStore store;
    StatusCommands& status = boards.system.Driver().Status();
    FirmwareTaskTable reply;
    const int tasks = store.GetAndStoreTaskInfo(status, 0, 0, &reply);
    ASSERT_GT(tasks, 3);
    const std::uint32_t used = reply.tasks[3].maxStackUsed;
    EXPECT_EQ(store.Stored(1).tasks[3].maxStackUsed, used);
    EXPECT_THAT(FormatTaskTable(reply, store.Stored(1)), HasSubstr("                   Acq "));

    boards.Set(fmt::sprintf("set 1 2 stack-used %u", used + 100));
    FirmwareTaskTable more;
    store.GetAndStoreTaskInfo(status, 0, 1, &more);
    const std::uint32_t most = more.tasks[3].maxStackUsed;
    ASSERT_GT(most, used);
    EXPECT_EQ(store.Stored(1).tasks[3].maxStackUsed, most);
    store.GetAndStoreTaskInfo(status, 0, 0); // less than stored: nothing changes
    EXPECT_EQ(store.Stored(1).tasks[3].maxStackUsed, most);

    // The maxima survive a restart.
    FirmwareTaskTable loaded;
    ASSERT_TRUE(LoadFirmwareTaskTable(TaskTableVersionText(reply), loaded));
    EXPECT_EQ(loaded.tasks.size(), reply.tasks.size());
    EXPECT_EQ(loaded.tasks[3].maxStackUsed, most);

    std::string printed;
    store.Print(LineWriter::Into(printed), "\n");
    EXPECT_THAT(printed, HasSubstr("TASK INFO:\n"));
}

TEST(TaskTables, AskNoBoardThatHasResetIntoAnOldLoader)
{
    JudgedBoards boards("--line 1 --running");
    FirmwareTaskStore store;
    StatusCommands& status = boards.system.Driver().Status();
    boards.Set("reset 1 1");
    boards.Set("set 1 1 loader-major 2");
    boards.Set("set 1 1 loader-minor 726");
    EXPECT_TRUE(status.GetQuarvelExtendedInfo());
    EXPECT_EQ(store.GetAndStoreTaskInfo(status, 0, 0), 0);
    boards.Set("set 1 1 loader-minor 727");
    EXPECT_TRUE(status.GetQuarvelExtendedInfo());
    EXPECT_GT(store.GetAndStoreTaskInfo(status, 0, 0), 0);
}

TEST(TaskTables, PrintMemoryEightWordsALine)
{
    ByteWriter words;
    for (std::uint32_t i = 1; i <= 9; ++i)
        words.U32(i);
    EXPECT_EQ(FormatMemoryWords(words.Data()), "00000001 00000002 00000003 00000004 00000005 00000006 00000007 "
                                               "00000008\r\n00000009\r\n");
}

// The status window opens on the first board when the poll goes unanswered. Its page names what was silent to its
// own poll: a line as a whole, or the boards of a line that did not answer.
TEST(StatusPage, NamesTheLineOrTheBoardsThatDidNotAnswer)
{
    const struct {
        const char* name;
        std::vector<std::string> commands;
        const char* silence;
    } cases[] = {
        {"a cut line", {"cut 2"}, "NO ANSWER FROM LINE 2\r\n"},
        {"two boards", {"set 2 1 silent 1", "set 2 3 silent 1"}, "NO ANSWER FROM LINE 2 BOARDS 1, 3\r\n"},
    };
    for (const auto& [name, commands, silence] : cases) {
        SCOPED_TRACE(name);
        JudgedBoards boards("--lines 2 --boards 3 --running");
        for (const std::string& command : commands)
            boards.Set(command);
        const StatusRefresh refresh = RefreshBoardStatus(boards.system.Driver(), {0, 0}, {});
        ASSERT_TRUE(refresh.full);
        EXPECT_EQ(refresh.self, StatusLevel::Error);
        EXPECT_THAT(refresh.text, HasSubstr(silence));
        EXPECT_THAT(refresh.text, Not(HasSubstr("BOARD OK")));
        EXPECT_TRUE(boards.system.Driver().StatusState().failure);
    }
}
