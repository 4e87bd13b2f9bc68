#include "core/logging/debug_switches.h"
#include "core/logging/log_file.h"
#include "network/protocol/response_tracker.h"
#include "network/status/status_report.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/harness/tools.h"
#include "support/network/simulated_system.h"

#include <gmock/gmock.h>

#include <future>
#include <numeric>
#include <ranges>

using namespace testing;
using namespace std::chrono_literals;

namespace {

// The group and number by which the simulator's control language knows a command.
std::string Code(const VqCommand& command)
{
    return fmt::format("{} {}", static_cast<int>(command.group), command.sub);
}

class Commands : public Test {
protected:
    void Start(const std::string& layout)
    {
        m_system.emplace(layout + " --running");
        ASSERT_TRUE(m_system->FindBoards());
    }

    CSlaveDriver& Driver() { return m_system->Driver(); }
    std::string Sim(const std::string& text) { return m_system->boards.Command(text); }
    std::ptrdiff_t Reported(std::string_view text) { return m_system->progress.Count(text); }

    void LoseAnswers(int line, int board, int count) { LoseAnswers(line, board, std::vector(count, true)); }

    // Answer by answer, which of a board's answers to commands are lost.
    void LoseAnswers(int line, int board, std::vector<bool> lost)
    {
        m_system->boards.With([=](sim::BoardSystem& boards) {
            boards.LineAt(line).tamper = [board, lost, next = std::size_t{0}](sim::Packet& packet) mutable {
                if (packet.board != board || packet.port > 3)
                    return true;
                const std::size_t answer = next++;
                return answer >= lost.size() || !lost[answer];
            };
        });
    }

    // The same command to every board of each line, as the per-board commands send theirs.
    bool SendToEachBoard(const VqCommand& command)
    {
        std::vector<AddressedData> packets;
        Driver().Network().ForEachBoard([&](int line, int board) { packets.push_back({line, board, board, {}}); });
        return bool(Driver().Sender().SendCmdToEach(command, packets));
    }

    std::optional<SimulatedSystem> m_system;
};

TEST_F(Commands, ARetryToAllRepeatsItsIdentifierAndARetryToOneDoesNot)
{
    Start("--boards 3");
    LoseAnswers(1, 2, 1);
    EXPECT_TRUE(Driver().Sender().SendCmdToAll(VQ_ACQPARAM_CALIBRATE_CMD));
    EXPECT_EQ(Sim("count 1 2 " + Code(VQ_ACQPARAM_CALIBRATE_CMD)), "1");

    LoseAnswers(1, 2, 1);
    EXPECT_TRUE(Driver().Init().BlinkPowerLedCmd(0, 1));
    EXPECT_EQ(Sim("count 1 2 " + Code(VQ_INIT_BLINK_POWER_LED_CMD)), "2");
    EXPECT_EQ(Sim("count 1 1 " + Code(VQ_INIT_BLINK_POWER_LED_CMD)), "0");
}

// Line 1 misses an answer on the first attempt and line 2 on the second: every board has answered the command.
TEST_F(Commands, ACommandFailsOnlyOnABoardSilentThroughEveryAttempt)
{
    const std::vector<std::pair<const char*, std::function<bool()>>> senders{
        {"to all", [this] { return Driver().Sender().SendCmdToAll(VQ_ACQPARAM_CALIBRATE_CMD); }},
        {"to each", [this] { return SendToEachBoard(VQ_ACQPARAM_CALIBRATE_CMD); }},
    };
    for (const DebugItem& item : DebugFeatureSwitches().Items())
        DebugFeatureSwitches().SetValue(item.id, item.name == "LogVQprotoLevel1");
    ApplyDebugFeatures();
    Start("--line 2 --line 2");
    const LineNetwork& network = Driver().Network();
    const auto protocolLog = [this] {
        const Bytes bytes = ReadWholeFile(ResolvePath(Driver().ProtocolLog().GetFileName())).value_or(Bytes{});
        return std::string(bytes.begin(), bytes.end());
    };
    for (const auto& [name, send] : senders) {
        SCOPED_TRACE(name);
        LoseAnswers(1, 2, {true});
        LoseAnswers(2, 1, {false, true});
        const std::array before{network.AnswersCount(0, 0), network.AnswersCount(0, 1)};
        const std::size_t logged = protocolLog().size();
        EXPECT_TRUE(send());
        // Once each, whether the board answered one attempt or both.
        EXPECT_THAT((std::array{network.AnswersCount(0, 0) - before[0], network.AnswersCount(0, 1) - before[1]}),
                    ElementsAre(1, 1));
        // The log blames the one board that missed the first attempt, and none that answered an earlier one.
        const std::string log = protocolLog().substr(logged);
        const std::string_view blame = "did not get response from Quarvel";
        EXPECT_THAT(log, HasSubstr(fmt::format("{} 2 at Segment 1 ", blame)));
        EXPECT_EQ(std::ranges::distance(std::views::split(log, blame)) - 1, 1) << log;

        // Silent through every attempt, and through whatever else the driver asks of the board meanwhile, which a
        // count of the attempts' answers alone would let through.
        LoseAnswers(1, 2, {});
        LoseAnswers(2, 1, 1000);
        EXPECT_FALSE(send());
        EXPECT_THAT((std::array{network.HasAnswered(0, 1), network.HasAnswered(1, 0), network.HasAnswered(1, 1)}),
                    ElementsAre(true, false, true));
        LoseAnswers(2, 1, {});
    }
}

// A command that boards did not answer through every attempt names them as the status page does: a line cut off as
// a whole, or the silent boards of a line. A per-board command goes in acknowledged frames, which a cut line does not
// take: the line whose send failed is named in the same words.
TEST_F(Commands, AFailedCommandNamesTheLineOrTheBoardsThatDidNotAnswer)
{
    const std::vector<std::pair<const char*, std::function<bool()>>> senders{
        {"to all", [this] { return Driver().Sender().SendCmdToAll(VQ_ACQPARAM_CALIBRATE_CMD); }},
        {"to each", [this] { return SendToEachBoard(VQ_ACQPARAM_CALIBRATE_CMD); }},
    };
    const struct {
        const char* name;
        std::vector<std::string> commands;
        std::vector<std::string> silence;
    } cases[] = {
        {"a cut line", {"cut 2"}, {"NO ANSWER FROM LINE 2"}},
        {"two boards", {"set 2 1 silent 1", "set 2 3 silent 1"}, {"NO ANSWER FROM LINE 2 BOARDS 1, 3"}},
    };
    for (const auto& [name, commands, silence] : cases) {
        for (const auto& [sender, send] : senders) {
            SCOPED_TRACE(fmt::format("{} {}", name, sender));
            Start("--lines 2 --boards 3");
            for (const std::string& command : commands)
                Sim(command);
            EXPECT_FALSE(send());
            EXPECT_EQ(SilenceTexts(&m_system->config, Driver().Sender().Silent(VqGroup::AcqParam)), silence);
        }
    }
}

TEST_F(Commands, ALaterAttemptKeepsTheAnswersToTheEarlierOnesAndANewCommandForgetsThem)
{
    Start("--line 2 --line 1");
    ResponseTracker tracker(Driver().Network());
    const Bytes first{1}, again{2};
    tracker.ExpectAll(7, 0ms);
    EXPECT_TRUE(tracker.OnResponse(0, 0, 7, first, {}));
    EXPECT_FALSE(tracker.CheckForValidResponse());

    tracker.ExpectAll(8, 0ms, ResponseTracker::Answers::Keep);
    EXPECT_FALSE(tracker.OnResponse(0, 0, 8, again, {}));
    EXPECT_TRUE(tracker.OnResponse(0, 1, 8, again, {}));
    EXPECT_TRUE(tracker.OnResponse(1, 0, 8, again, {}));
    EXPECT_TRUE(tracker.CheckForValidResponse());
    EXPECT_EQ(tracker.GetResponse(0, 0).value().data, first);

    tracker.ExpectAll(9, 0ms);
    EXPECT_TRUE(tracker.OnResponse(0, 0, 9, again, {}));
    EXPECT_FALSE(tracker.CheckForValidResponse());
}

TEST_F(Commands, TheAnsweredFlagsNameTheMissingBoard)
{
    Start("--boards 3");
    const LineNetwork& network = Driver().Network();
    LoseAnswers(1, 2, 2);
    EXPECT_FALSE(Driver().Status().GetQuarvelExtendedInfo());
    EXPECT_THAT((std::array{network.HasAnswered(0, 0), network.HasAnswered(0, 1), network.HasAnswered(0, 2)}),
                ElementsAre(true, false, true));
    EXPECT_TRUE(Driver().Status().GetQuarvelExtendedInfo());
    EXPECT_TRUE(network.HasAnswered(0, 1));
}

TEST_F(Commands, TheLargestSystemIsAskedInPassesThatShareTheirAttempts)
{
    Start("--largest");
    Sim("set 1 1 battery 9.5");
    Sim("set 16 7 battery 11.5");
    ASSERT_TRUE(Driver().Status().GetQuarvelExtendedInfo());
    EXPECT_EQ(Driver().Status().Records().Info(0, 0).batteryVoltage, 9.5f);
    EXPECT_EQ(Driver().Status().Records().Info(15, 6).batteryVoltage, 11.5f);

    LoseAnswers(1, 1, 1);
    LoseAnswers(2, 1, 1);
    EXPECT_FALSE(Driver().Status().GetVersion());
}

TEST_F(Commands, EachLineIsToldItsOwnSize)
{
    Start("--line 2 --line 3");
    EXPECT_TRUE(Driver().Init().SetTotalQuarvelCmd());
    const Bytes expected = VqWords(350, 100, 2, 3, 100, 11, 2, 2, 0, 1100, 7, 80, 2, 5);
    EXPECT_EQ(Sim("last 1 2 " + Code(VQ_INIT_SET_TOTAL_QUARVEL_CMD)), fmt::format("{:02x}", fmt::join(expected, "")));
}

TEST_F(Commands, ThePilotArrivesWhole)
{
    Start("--boards 2");
    for (const std::size_t samples : {100, 700, 701}) {
        std::vector<float> pilot(samples);
        std::iota(pilot.begin(), pilot.end(), 0.5f);
        EXPECT_TRUE(Driver().Pilot().SendPilotToBoards(pilot));
        EXPECT_EQ(Sim("get 1 2 pilot"), fmt::format("{}", fmt::join(pilot, " ")));
    }
    EXPECT_EQ(Sim("count 1 2 " + Code(VQ_PC_PILOT_DATA_TRANSFER_CMD)), "6");
}

TEST_F(Commands, TheDebuggerGetsNoMoreThanItAskedFor)
{
    Start("--boards 2");
    StatusCommands& status = Driver().Status();
    Bytes memory = VqWords(sim::MemoryWord(1, 2, 0x40), sim::MemoryWord(1, 2, 0x41));
    memory.resize(6);
    EXPECT_EQ(status.ReadMemory(0, 1, 6, 0x40), memory);
    EXPECT_EQ(status.ReadRegister(0, 1), sim::Traits().registers);

    Sim("set 1 2 tasks 70");
    const FirmwareTaskTable table = status.GetTaskInfo(0, 1).value();
    ASSERT_EQ(table.tasks.size(), 63u);
    EXPECT_EQ(table.tasks[62].maxStackUsed, 120u + 62);

    Sim("counter 1 2 2 19 77");
    EXPECT_TRUE(status.GetEthernetPacketStatistic());
    EXPECT_EQ(status.Records().Statistics(0, 1)[1].sendUnderrun, 77u);
}

TEST_F(Commands, AnAnswerOfTheWrongLengthIsAFailure)
{
    Start("--boards 1");
    m_system->boards.With([](sim::BoardSystem& boards) {
        boards.LineAt(1).tamper = [](sim::Packet& packet) {
            packet.data.resize(packet.data.size() + 4);
            return true;
        };
    });
    StatusCommands& status = Driver().Status();
    EXPECT_FALSE(status.GetVersion());
    EXPECT_FALSE(status.GetVersion(0, 0));
    EXPECT_FALSE(status.GetQuarvelExtendedInfo());
    EXPECT_FALSE(status.GetEthernetPacketStatistic());
    EXPECT_FALSE(status.GetLinkPulseInfo(0, 0));
    EXPECT_FALSE(status.ReadMemory(0, 0, 8, 0));
    EXPECT_FALSE(status.ReadRegister(0, 0));
    EXPECT_FALSE(status.GetTaskInfo(0, 0));
    EXPECT_FALSE(status.GetLoaderMode().has_value());
}

TEST_F(Commands, OnlyWholePacketsReachTheHandlers)
{
    Start("--boards 2");
    std::atomic<int> noise = 0, enables = 0, bad = 0;
    const auto handler = [&](const BoardPacket& packet) {
        const bool enable =
            packet.header.Group() == VqGroup::AcqShot && packet.header.sub == VQ_ACQSHOT_TRIGGER_ENABLE_CMD.sub;
        bad += packet.board > 1 || packet.data.size() != packet.header.dwVQCmdDataLength;
        enables += enable;
        noise += ReadTransfer(packet.data).payload.size() == 1280;
    };
    ASSERT_TRUE(Driver().CreateNoiseDataThreads(handler) && Driver().CreateShotDataThreads(handler));
    Sim("garble 1");
    EXPECT_TRUE(Driver().Sender().SendCmdToAll(VQ_ACQPARAM_NOISE_RATE_CMD, VqWords(100, 40)));
    EXPECT_TRUE(Eventually([&] { return enables >= 2 && noise >= 2; }));
    Driver().TerminateWorkerThreads();
    EXPECT_EQ(bad, 0);
}

TEST_F(Commands, ShutdownEndsACommandThatIsWaiting)
{
    Start("--boards 1");
    NetworkTuningParams patient;
    patient.m_nLineDelayInMSec = 100'000'000;
    Driver().Network().SetTuning(patient);
    Sim("set 1 1 silent 1");
    auto asking = std::async(std::launch::async, [&] { return Driver().Status().GetEthernetPacketStatistic(); });
    ASSERT_TRUE(Eventually([&] { return Sim("count 1 1 " + Code(VQ_STATUS_GET_PACKET_INFO_CMD)) == "1"; }));
    Driver().TerminateWorkerThreads();
    EXPECT_FALSE(asking.get());
}

using Power = Commands;

TEST_F(Power, EveryBoardGoesDownOrToLowPower)
{
    Start("--line 4 --line 2");
    Sim("set 1 2 stays-on 1");
    Sim("set 1 3 hardware 2");
    ASSERT_TRUE(Driver().Status().GetQuarvelExtendedInfo());

    Driver().SetPowerDownAtExit(false);
    EXPECT_FALSE(Driver().PowerDownAtExit());
    EXPECT_EQ(Sim("get 2 2 mode"), "program");

    Driver().SetPowerDownAtExit(true);
    EXPECT_TRUE(Driver().PowerDownAtExit());
    std::vector<std::string> modes;
    for (const char* board : {"1 1", "1 2", "1 3", "1 4", "2 1", "2 2"})
        modes.push_back(Sim(fmt::format("get {} mode", board)));
    EXPECT_THAT(modes, ElementsAre("off", "loader", "loader", "off", "off", "off"));
}

TEST_F(Power, AFailureIsNotErasedByTheNextBoard)
{
    Start("--boards 4");
    Sim("cut 1 behind 3");
    Sim("set 1 2 stays-on 1");
    EXPECT_FALSE(Driver().PowerDownAtExit());
    EXPECT_EQ(Reported("No Ethernet Link Detected On Board 4 and beyond at Segment 1"), 1);
    EXPECT_EQ(Reported("Board Number 2 at Segment 1 Has Been Set To Low Power Mode Successfully"), 1);
}

TEST_F(Power, ABoardThatIgnoresThePowerDownIsTriedTwice)
{
    Start("--boards 2");
    Sim("lose-command " + Code(VQ_INIT_POWER_DOWN_CMD) + " 2");
    EXPECT_FALSE(Driver().PowerDownAtExit());
    EXPECT_EQ(Reported("Trying Again To Power Down This Board..."), 1);
    EXPECT_EQ(Reported("Board Number 2 at Segment 1 Did Not Power Down. You Have To Remove Power Manually"), 1);
}

TEST_F(Power, AFailedResetIsReportedAsOne)
{
    Start("--lines 2 --boards 2");
    EXPECT_TRUE(Driver().Power().ResetBoard(0, 1, true));
    EXPECT_TRUE(Driver().Power().ResetBoard(0, 0, true));

    Sim("cut 2");
    EXPECT_FALSE(Driver().Power().ResetAllBoards());
    EXPECT_EQ(Reported("at Segment 1 Did Reset successfully"), 2);
    EXPECT_EQ(Reported("at Segment 2 Did Not Reset"), 2);
}

} // namespace
