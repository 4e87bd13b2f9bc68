#include "sim/boards/stand_in_program.h"
#include "support/frame/fake_frame.h"
#include "support/harness/tools.h"
#include "support/network/simulated_system.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

bool AllRunTheStandIn(SimulatedSystem& system)
{
    return system.boards.With([](sim::BoardSystem& boards) {
        return std::ranges::all_of(boards.Lines(), [](const sim::Line& line) {
            return std::ranges::all_of(line.boards, [](const sim::Board& board) {
                return board.mode == sim::BoardMode::Program && HoldsStandInProgram(board.loader);
            });
        });
    });
}

std::vector<int> BoardsPerUnit(const CBrenloSegment& line)
{
    std::vector<int> counts;
    for (int unit = 0; unit < line.m_nNumBrenlos; ++unit)
        counts.push_back(line.m_Units[unit].m_nNumBoards);
    return counts;
}

TEST(Discovery, PowersUpTheLinesAndStoresTheirLayout)
{
    FakeFrame frame;
    SimulatedSystem system("--line 4,r --line 1,1,1 --off");
    const auto check = system.FindBoards();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->boards, 8);
    EXPECT_TRUE(check->layoutChanged);
    EXPECT_EQ(system.progress.Count("Has Powered Up Successfully"), 4); // the probe has woken two boards a line
    EXPECT_THAT(BoardsPerUnit(system.config.m_Lines[0]), ElementsAre(4, 1));
    EXPECT_THAT(BoardsPerUnit(system.config.m_Lines[1]), ElementsAre(1, 1, 1));
    EXPECT_EQ(system.config.m_Lines[1].m_nFirstChannel, 32);
    EXPECT_EQ(system.config.m_Lines[1].m_Boards[2].m_nChannelNumber[7], 56);
    EXPECT_EQ(system.config.m_nBaseLen, 65536);

    system.Driver().LogSystemSummary();
    EXPECT_THAT(frame.LogLines(),
                ElementsAre("*** Number Of Lines or Quarvels or Repeaters or Channels Changed Since Last Time\n",
                            "Found Line 1 Connected To Network Card: Fake Card 1  (Address: 02.00.00.00.00.01)\n",
                            "Found 2 Brenlo(s) On Line 1\n",
                            "Line 1 has 5 Boards (4 Acquisition Boards and 1 Repeater Boards) 32 Channels\n",
                            "Found Line 2 Connected To Network Card: Fake Card 2  (Address: 02.00.00.00.00.02)\n",
                            "Found 3 Brenlo(s) On Line 2\n",
                            "Line 2 has 3 Boards (3 Acquisition Boards and 0 Repeater Boards) 24 Channels\n",
                            "System Total: Lines=2  Brenlos=5  Total Boards=8  Acquisition Boards=7  Repeater Boards=1 "
                            " Channels=56\n"));

    system.config = CInitInfo();
    system.RestartController();
    EXPECT_TRUE(system.config.m_Lines[0].m_Boards[4].m_bRepeater);
    EXPECT_FALSE(system.FindBoards().value().layoutChanged);
}

TEST(Discovery, SkipsUnusableCardsAndSaysHowToGetPermission)
{
    FakeFrame frame;
    SimulatedSystem system("--lines 4");
    system.config.m_bUseNetLinkDetection = system.config.m_bUseLinkSpeedDetection = true;
    system.config.m_nModel = CInitInfo::kModelTR7100;
    system.cards[0].state.connected = false;
    system.cards[1].state.kbitPerSecond = 100000;
    system.cards[2].openError = CaptureError{CaptureError::Kind::NoPermission};

    EXPECT_EQ(system.Driver().FindLinesOnAllNetworkCards(), 1);
    EXPECT_EQ(system.config.m_Lines[0].m_strEtherDeviceName, "card4");
    EXPECT_THAT(system.progress.Lines(),
                IsSupersetOf({"If You Believe An TR7100 Is Connected To This Network Card, Make Sure It Is Powered On.",
                              "A Network Link Of 100 MBPS Has Been Detected On This Network Card",
                              "FOUND A LINE Of TR7100 Connected To This Network Card"}));
    EXPECT_THAT(frame.Boxes(), ElementsAre(HasSubstr("sudo setcap cap_net_raw+ep")));
}

TEST(Discovery, ProbesASilentCardAgainWithSlowerTimingAndRestoresTheUsers)
{
    SimulatedSystem system("--lines 0", 50);
    FakeCard& card = system.cards.Add();
    system.config.m_Tuning.m_nDRSocketMaxRetryTxEtherPacket = 3;
    EXPECT_EQ(system.Driver().FindLinesOnAllNetworkCards(), 0);

    const auto isData = [](const Bytes& frame) { return ByteReader(frame).Seek(28).U32() == 0; };
    EXPECT_EQ(std::ranges::count_if(card.Sent(), isData), 2 * 3 + 2 * 11);
    EXPECT_EQ(system.progress.Count("Waiting 2 Sec For Board to Settle"), 1);
    EXPECT_EQ(system.Driver().Network().Tuning(), system.config.m_Tuning);
    EXPECT_FALSE(card.IsOpen());
}

TEST(Discovery, StopsAtSeventeenLinesOrAtTheUsersLimit)
{
    FakeFrame frame;
    SimulatedSystem system("--lines 18 --boards 1");
    EXPECT_EQ(system.Driver().FindLinesOnAllNetworkCards(), 17);
    system.config.m_nUserSetMaxlines = 2;
    EXPECT_EQ(system.Driver().FindLinesOnAllNetworkCards(), 2);
    EXPECT_FALSE(system.cards[2].IsOpen());
    EXPECT_THAT(frame.Boxes(),
                ElementsAre(StartsWith("Found at least 17 lines"), HasSubstr("User has set a limit of 2 lines")));
}

TEST(BoardCheck, HoldsBoardsAndChannelsToWhatTheSystemSupports)
{
    for (const auto& [options, boardsOnLastLine] : {std::pair{"--boards 140", 132}, {"--lines 2 --boards 70", 62}}) {
        SimulatedSystem system(options);
        system.boards.Command("set 1 2 channels 200");
        system.boards.Command("set 1 3 small-memory 1");
        EXPECT_EQ(system.FindBoards().value().boards, 132);
        EXPECT_EQ(system.config.GetNumBoardsOnLine(system.config.GetNumLines() - 1), boardsOnLastLine);
        EXPECT_EQ(system.config.m_nNumChannels, 1056);
        EXPECT_EQ(system.config.m_nMaxAcqLen, 16384);
        EXPECT_EQ(system.progress.Count("Board 2 Reports 200 Channels"), 1);
        EXPECT_EQ(system.progress.Count("The System Supports Only 132 Boards"), 1);
        EXPECT_EQ(system.progress.Count("Board 3 at Segment 1 has only 16K memory"), 1);
    }
}

TEST(BoardCheck, ALineEndsAtASilentBoardAndKeepsTheOperatorsRepeaters)
{
    SimulatedSystem system("--line 1,1,1,1");
    system.boards.Command("set 1 3 silent 1");
    system.config.m_bEnableRouter = system.config.m_Lines[0].m_Boards[0].m_bRepeater = true;
    system.config.m_Lines[0].m_Boards[0].m_nChannels = 0;

    EXPECT_EQ(system.FindBoards().value().boards, 2);
    EXPECT_EQ(system.progress.Count("Sending Status Cmd to Segment 1 Board 3 Failed"), 2);
    EXPECT_EQ(system.config.m_nNumChannels, 8);
    EXPECT_TRUE(system.config.m_Lines[0].m_Boards[0].m_bRepeater);
}

TEST(BoardCheck, SendsTheUsersTuningUntilALoaderIsTooOld)
{
    SimulatedSystem system("--boards 3");
    system.config.m_Tuning.m_nLineDelayInMSec = 2222;
    system.config.m_Tuning.m_nEthernetType = 1;
    system.boards.Command("set 1 3 loader-major 2");
    ASSERT_TRUE(system.FindBoards());

    const BoardRecords& records = system.Driver().Status().Records();
    EXPECT_EQ(records.Info(0, 1).tuning, system.config.m_Tuning);
    EXPECT_EQ(records.Info(0, 2).tuning, NetworkTuningParams());
}

TEST(BoardCheck, ACancelStoresNothing)
{
    SimulatedSystem system("--boards 3");
    system.progress.onLine = [&](std::string_view line) {
        if (line.starts_with("Got Info From Board Number 2"))
            system.progress.cancelled = true;
    };
    EXPECT_FALSE(system.FindBoards());
    EXPECT_EQ(system.config.m_nNumQuarvels, 2);
    system.RestartController();
    EXPECT_EQ(system.config.m_nNumQuarvels, 0);
}

TEST(Upload, ArrivesByteForByteOverABadWire)
{
    for (const bool acknowledged : {false, true}) {
        SimulatedSystem system("--line 4,r --line 3 --loss 0.05 --repeat 0.05 --reorder 0.05");
        system.config.m_bCommandAcknowledge = acknowledged;
        ASSERT_EQ(system.FindBoards().value().boards, 8);
        ASSERT_TRUE(system.Upload());
        EXPECT_TRUE(Eventually([&] { return AllRunTheStandIn(system); })) << acknowledged;
    }
}

TEST(Upload, AWrongChecksumIsTriedFourTimesWithTwoResets)
{
    SimulatedSystem system("--boards 2");
    ASSERT_TRUE(system.FindBoards());
    system.boards.Command("set 1 2 bad-checksums 5");
    EXPECT_FALSE(system.Upload());

    std::vector<std::string> steps = system.progress.Lines();
    std::erase_if(
        steps, [](const std::string& line) { return !line.starts_with("DSP code") && line != "Resetting All Boards"; });
    const auto failed = [](int attempt) {
        return fmt::format("DSP code download failed After {} attempts:  Incorrect checksum result", attempt);
    };
    EXPECT_THAT(
        steps, ElementsAre(failed(1), "Resetting All Boards", failed(2), failed(3), "Resetting All Boards", failed(4)));

    EXPECT_TRUE(system.Upload());
    EXPECT_TRUE(AllRunTheStandIn(system));
}

TEST(Upload, AFileErrorEndsItAtOnce)
{
    FakeFrame frame;
    SimulatedSystem system("--boards 1");
    ASSERT_TRUE(system.FindBoards());
    EXPECT_FALSE(system.Driver().LoadSeismicCode("C:\\missing.exe"));
    EXPECT_THAT(frame.Boxes(), ElementsAre("DSP code download failed on attempt 1: FILE ERROR -2000"));
}

TEST(Upload, ARestartedControllerTakesOverRunningBoards)
{
    for (const char* hardware : {"3", "2"}) { // with the fast reset and without
        SimulatedSystem system("--lines 2 --boards 1");
        for (const char* line : {"1", "2"})
            system.boards.Command(fmt::format("set {} 1 hardware {}", line, hardware));
        ASSERT_TRUE(system.FindBoards() && system.Upload());
        system.RestartController();
        ASSERT_TRUE(system.FindBoards() && system.Upload());
        EXPECT_EQ(system.progress.Count("Board are in seismic mode"), 1);
        EXPECT_TRUE(AllRunTheStandIn(system));
        EXPECT_EQ(system.Driver().Status().GetLoaderMode(), false);
    }
}

TEST(Startup, WithoutBoardsEveryCommandSucceeds)
{
    SimulatedSystem system("--lines 0");
    EXPECT_EQ(system.Driver().FindLinesOnAllNetworkCards(), 0);
    system.config.m_bNoBoards = true;
    EXPECT_EQ(system.Driver().CheckAllBoards().value().boards, 0);
    EXPECT_EQ(system.config.GetTotalChannels(), 8);
    EXPECT_EQ(system.config.m_nBaseLen, 65536);

    EXPECT_TRUE(system.Driver().SetNetworkParameterCmd());
    EXPECT_TRUE(system.Driver().Init().BlinkPowerLedCmd(0, 0));
    EXPECT_TRUE(system.Driver().Status().GetQuarvelExtendedInfo(0, 0));
    EXPECT_TRUE(system.Driver().PowerDownAtExit());
}

} // namespace
