#include "run_fixture.h"

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

namespace {

// The driver's switches, as the steps leave them.
class ProbedDriver final : public CTestBoardDriver {
public:
    using CTestBoardDriver::CTestBoardDriver;
    bool BoardByBoardOn() const { return m_boardByBoard; }
};

void SetCableText(FakeHost& host, const std::string& name, const std::string& value)
{
    host.ChangeParams([&](CParams& params) {
        params.m_CableParams.SetNoNameCable();
        for (CableParamEntry& entry : params.m_CableParams.m_Entries)
            if (entry.name == name)
                entry.value = value;
        params.m_CableParams.RebuildIndex();
    });
}

// What one channel's stack holds: the shot, counted from 1, and the signal its board was driving then.
struct Stacked {
    int shot;
    std::int32_t signalType;
    bool operator==(const Stacked&) const = default;
};

// Boards of 8 channels that stack as the hardware does: a frozen channel adds nothing, each shot that reaches the
// boards moves the survey's stack counter, and the record comes in when the stack is complete.
class StackingBoardsTest : public RunTest {
protected:
    StackingBoardsTest()
    {
        host.recordsArrive = false;
        host.ChangeParams([](CParams& params) {
            params.m_nStackLim = 3;
            params.m_bAutoSave = params.m_bAutoArm = false;
            params.m_iFreeze[5] = true;
        });
        host.boards.onBlock = [this](const TestBoardBlock& block, int line, int board) {
            if (line < 0)
                held.fill(block);
            else if (line == 0 && board < kBoards)
                held[board] = block;
        };
        host.onShot = [this] { Shoot(); };
        auto choice = TestRunChoice{.mode = TestRunMode::Instrument};
        driver = std::make_unique<ProbedDriver>(host, choice);
        host.driver = driver.get();
    }
    ~StackingBoardsTest() override { driver->EndTest(); }

    void Shoot()
    {
        const ParamsSnapshot params = host.Params();
        shotSettings.push_back({params->m_nStackLim, params->m_bAutoSave, params->m_bAutoArm});
        const int shot = ++shots;
        int unfrozen = -1;
        for (int channel = 0; channel < kBoards * kChannelsPerBoard; ++channel)
            if (!params->m_iFreeze[channel])
                unfrozen = channel / kChannelsPerBoard;
        if (unfrozen >= 0)
            ++shotsOf[unfrozen];
        if (unfrozen >= 0 && unfrozen == deaf)
            return;
        for (int channel = 0; channel < kBoards * kChannelsPerBoard; ++channel)
            if (!params->m_iFreeze[channel])
                stacks[channel].push_back({shot, held[channel / kChannelsPerBoard].signalType});
        const int count = params->m_iStackCount.Get() + 1;
        host.ChangeParams([count](CParams& live) { live.m_iStackCount = count; });
        if (count >= params->m_nStackLim)
            driver->NewDataEvent().Set();
    }

    bool Run(const std::vector<std::string>& lines)
    {
        std::string out;
        for (const std::string& line : lines)
            if (!driver->DispatchScriptLine(line, out))
                return false;
        return true;
    }

    struct Settings {
        int stackLimit;
        bool autoSave, autoArm;
        bool operator==(const Settings&) const = default;
    };

    static constexpr int kBoards = 3;
    std::unique_ptr<ProbedDriver> driver;
    std::array<TestBoardBlock, kBoards> held{};
    std::array<std::vector<Stacked>, kBoards * kChannelsPerBoard> stacks;
    std::vector<Settings> shotSettings;
    int shots = 0;
    std::array<int, kBoards> shotsOf{};
    int deaf = -1; // this board's shots never reach the stack
};

const std::vector<std::string> kActivePassive = {
    "DRIVE IN ALL",
    "SIGNAL_TYPE NONE",
    "STORE_TESTBOARD_PARAMS PASSIVE",
    "SIGNAL_TYPE SINE 30 100 0",
    "STORE_TESTBOARD_PARAMS ACTIVE",
    "ANALYSIS GAIN",
};

} // namespace

TEST_F(RunTest, TheBoardByBoardWordsSwitchTheModeAndAnUnknownStoreWordFails)
{
    struct Case {
        std::string cable; // bounceboardbyboard in the cable set
        std::vector<std::string> lines;
        bool passes;
        bool boardByBoard;
    };
    const Case cases[] = {
        {"No", {"STORE_TESTBOARD_PARAMS ACTIVE"}, true, true},
        {"No", {"STORE_TESTBOARD_PARAMS PASSIVE"}, true, false},
        {"No", {"STORE_TESTBOARD_PARAMS active"}, false, false},
        {"No", {"STORE_TESTBOARD_PARAMS"}, false, false},
        {"No", {"BOARD_BY_BOARD Yes"}, true, true},
        {"No", {"BOARD_BY_BOARD YES"}, true, true},
        {"No", {"BOARD_BY_BOARD yes"}, true, true},
        {"Yes", {"BOARD_BY_BOARD No"}, true, false},
        {"Yes", {"BOARD_BY_BOARD NO"}, true, false},
        {"Yes", {"BOARD_BY_BOARD yes", "BOARD_BY_BOARD no"}, true, false},
        {"Yes", {"BOARD_BY_BOARD CABLE"}, true, true},
        {"yes", {"BOARD_BY_BOARD"}, true, true},
        {"No", {"BOARD_BY_BOARD Y"}, true, false},
        {"Y", {"BOARD_BY_BOARD CABLE"}, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.lines) + " with " + test.cable);
        SetCableText(host, "bounceboardbyboard", test.cable);
        ProbedDriver driver(host, TestRunChoice{});
        bool passed = true;
        std::string out = "unchanged";
        for (const std::string& line : test.lines)
            passed = driver.DispatchScriptLine(line, out) && passed;
        EXPECT_EQ(passed, test.passes);
        EXPECT_EQ(driver.BoardByBoardOn(), test.boardByBoard);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(frame.Boxes().empty()) << "no message of their own";
    }
}

// Three boards, one shot each and a last one with all frozen: each board's channels hold only their own shot, with the
// active signal, and the survey's stacking is as before once the record is in.
TEST_F(StackingBoardsTest, EachBoardsChannelsHoldTheirOwnShotAndTheStackingIsGivenBack)
{
    ASSERT_TRUE(Run(kActivePassive)) << testing::PrintToString(frame.Boxes());
    EXPECT_FALSE(driver->IsAborted());
    EXPECT_EQ(shots, kBoards + 1);
    for (int channel = 0; channel < kBoards * kChannelsPerBoard; ++channel)
        EXPECT_THAT(stacks[channel], ElementsAre(Stacked{channel / kChannelsPerBoard + 1, TestBoardBlock::kSine}))
            << "channel " << channel + 1;
    EXPECT_THAT(shotSettings, Contains(Settings{kBoards + 1, true, true}).Times(kBoards + 1));

    const ParamsSnapshot params = host.Params();
    EXPECT_EQ((Settings{params->m_nStackLim, params->m_bAutoSave, params->m_bAutoArm}), (Settings{3, false, false}));
    for (int channel = 0; channel < kBoards * kChannelsPerBoard; ++channel)
        EXPECT_EQ(params->m_iFreeze[channel], channel == 5) << "channel " << channel + 1;
    // The boards were told after the last shot.
    std::vector<std::string> calls = host.boards.Calls();
    calls.erase(calls.begin(), std::find(calls.rbegin(), calls.rend(), "ClearAcqMemory").base());
    EXPECT_THAT(calls, IsSupersetOf({"SetAutoSave", "SetAutoArm", "SetFreezeChanls"}));
    // The next ANALYSIS takes its record at once again.
    EXPECT_FALSE(driver->BoardByBoardOn());
}

// Without stored blocks every board is sent the live block alone; nothing is broadcast.
TEST_F(StackingBoardsTest, WithoutStoredBlocksEachBoardIsSentTheLiveBlockAlone)
{
    ASSERT_TRUE(Run({"DRIVE IN ALL", "SIGNAL_TYPE SINE 30 100 0", "BOARD_BY_BOARD YES", "ANALYSIS GAIN"}));
    std::vector<std::string> sends;
    for (const std::string& call : host.boards.Calls())
        if (call.starts_with("SetTestBoardParam"))
            sends.push_back(call);
    EXPECT_THAT(sends, ElementsAre("SetTestBoardParamTo 0 0", "SetTestBoardParamTo 0 1", "SetTestBoardParamTo 0 2"));
    for (int channel = 0; channel < kBoards * kChannelsPerBoard; ++channel)
        EXPECT_THAT(stacks[channel], ElementsAre(Stacked{channel / kChannelsPerBoard + 1, TestBoardBlock::kSine}));
}

// The middle board's shots never reach the stack: it is shot six times, then the last board is taken; the stack stays
// one short, so no record comes.
TEST_F(StackingBoardsTest, ABoardWhoseShotDoesNotStackIsRetriedFiveTimesBeforeTheNext)
{
    deaf = 1;
    EXPECT_FALSE(Run(kActivePassive));
    EXPECT_EQ(shots, 1 + 6 + 1 + 1);
    EXPECT_THAT(shotsOf, ElementsAre(1, 6, 1));
    EXPECT_THAT(stacks[2 * kChannelsPerBoard], ElementsAre(Stacked{8, TestBoardBlock::kSine}));
    EXPECT_THAT(frame.LogLines(), Contains("*** SEISMOGRAPH(S) NEW DATA TIME OUT, GIVING UP.\n"));
    const ParamsSnapshot params = host.Params();
    EXPECT_EQ(params->m_nStackLim, 3) << "given back after a failure too";
}
