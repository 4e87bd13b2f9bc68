#include "diagnostics/instrument_tests/test_board_block.h"
#include "line_test_survey.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

void SetCableValue(Survey& survey, const std::string& name, const std::string& value)
{
    // The survey's set may be the short one, which answers the other names from its index.
    survey.ChangeParams([&](CParams& params) {
        CGeophoneAndCable& cable = params.m_CableParams;
        bool found = false;
        for (CableParamEntry& entry : cable.m_Entries)
            if (entry.name == name) {
                entry.value = value;
                found = true;
            }
        if (found)
            cable.RebuildIndex();
        else
            cable.SetIndexedValue(name, std::stod(value));
    });
}

// A bounce test of short records, with its pauses cut to nothing.
LineTestRun::Services BounceServices(Survey& survey, Told& told, std::vector<bool>& running)
{
    SetCableValue(survey, "bouncereclen", "0.1");
    LineTestRun::Services services = ServicesOf(survey, told);
    services.mode = LineTestRun::kBounceTestMode;
    services.settle = 1ms;
    services.triggerWait = 0ms;
    services.bounceRunning = [&running](bool on) { running.push_back(on); };
    return services;
}

// The bounce test sets its record up from the cable set, kicks the geophones before every record and pauses between
// records when told; its exit leaves the boards' test block and the survey's settings as they were.
TEST(BounceRun, RecordsUntilExitAndLeavesTheBoardsAsTheyWere)
{
    Survey survey;
    Told told;
    std::vector<bool> running;
    LineTestRun run(BounceServices(survey, told, running));
    survey.onShot = [&run] { run.RecordProcessed(); };
    ASSERT_TRUE(run.Open());
    ASSERT_TRUE(Eventually([&] { return survey.shots >= 2; }));
    {
        const ParamsSnapshot params = survey.Params();
        EXPECT_TRUE(params->m_bIsLineTest);
        EXPECT_EQ(params->m_nSRateNdx, 4);
        EXPECT_EQ(params->m_nRecordLen, 400);
        EXPECT_EQ(params->m_nDelay, -200);
        EXPECT_FALSE(params->m_bUseADC_HPFilter);
        EXPECT_FALSE(params->m_bAutoSave);
    }

    run.Pause();
    std::this_thread::sleep_for(300ms); // the record in hand ends
    const int paused = survey.shots;
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(survey.shots, paused) << "no record while paused";
    run.Resume();
    ASSERT_TRUE(Eventually([&] { return survey.shots > paused; }));

    const auto exitStarted = std::chrono::steady_clock::now();
    run.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - exitStarted, 1s);

    const std::vector<Bytes> blocks = survey.boards.Blocks();
    ASSERT_GE(blocks.size(), 3u);
    const TestBoardBlock bounce{
        .outputDriveMask = 15, .signalType = TestBoardBlock::kBounce, .amplitude = 1.0f, .outputDrive = 1};
    EXPECT_EQ(blocks.front(), bounce.Encode()) << "every output drives its line at bounceampl";
    EXPECT_EQ(blocks.back(), TestBoardBlock{}.Encode()) << "the boards' block is cleared at the exit";
    {
        const std::scoped_lock lock(told.mutex);
        ASSERT_GE(told.phoneTest.size(), 3u);
        EXPECT_TRUE(told.phoneTest.front());
        EXPECT_FALSE(told.phoneTest.back());
        EXPECT_TRUE(told.boxes.empty());
    }
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
    const ParamsSnapshot params = survey.Params();
    EXPECT_FALSE(params->m_bIsLineTest);
    EXPECT_EQ(params->m_nRecordLen, 2000);
    EXPECT_EQ(params->m_nDelay, 0);
    EXPECT_TRUE(params->m_bAutoSave);
    EXPECT_TRUE(params->m_bUseADC_HPFilter);
}

// A record the boards cannot take is refused before any command: an interval that is not theirs, or a length beyond
// their buffers.
TEST(BounceRun, RefusesARecordTheBoardsCannotTake)
{
    struct Case {
        const char* name;
        const char* value;
        const char* told;
    };
    for (const Case& c :
         {Case{"bouncesample", "300", "SAMPLE INTERVAL 300 us"}, Case{"bouncesample", "20.8333", "SAMPLE INTERVAL"},
          Case{"bouncereclen", "10", "RECORD LENGTH 40000 \nEXCEEDS BASE LENGTH 16384"}}) {
        SCOPED_TRACE(c.value);
        Survey survey;
        Told told;
        std::vector<bool> running;
        auto services = BounceServices(survey, told, running);
        SetCableValue(survey, c.name, c.value);
        const CParams before = *survey.Params();
        LineTestRun run(services);
        EXPECT_FALSE(run.Open());
        run.Close();
        EXPECT_TRUE(survey.boards.Calls().empty());
        EXPECT_EQ(survey.shots.load(), 0);
        EXPECT_TRUE(running.empty());
        EXPECT_EQ(survey.Params()->m_nRecordLen, before.m_nRecordLen);
        ASSERT_EQ(told.boxes.size(), 1u);
        EXPECT_NE(told.boxes[0].find(c.told), std::string::npos) << told.boxes[0];
    }
}

// Board by board, each record stacks one shot per board, taken while that board alone is in the phone test and every
// other is frozen; the exit gives the survey's stacking back.
TEST(BounceRun, BoardByBoardShootsEachBoardAloneAndGivesTheStackingBack)
{
    Clock::SetSpeed(40);
    Survey survey;
    CBrenloSegment& line = survey.system.m_Lines[0];
    line.m_nNumQuarvels = line.m_nNumSlaves = line.m_nNumBrenlos = survey.system.m_nNumQuarvels = 3;
    line.m_nNumChannels = survey.system.m_nNumChannels = 24;
    for (int board = 0; board < 3; ++board)
        line.m_Boards[board].m_nChannels = 8;
    survey.ChangeParams([](CParams& params) {
        params.m_CableParams.SetNoNameCable();
        params.m_nStackLim = 2;
        params.m_iFreeze[3] = true;
    });
    Told told;
    std::vector<bool> running;
    auto services = BounceServices(survey, told, running);
    survey.ChangeParams([](CParams& params) {
        for (CableParamEntry& entry : params.m_CableParams.m_Entries)
            if (entry.name == "bounceboardbyboard")
                entry.value = "Yes";
        params.m_CableParams.RebuildIndex();
    });
    // Which boards each shot stacked, and at which stack limit. Each shot moves the stack counter, as the boards'
    // notice of it does.
    std::vector<std::string> shots;
    std::mutex mutex;
    survey.onShot = [&] {
        const ParamsSnapshot params = survey.Params();
        const int count = params->m_iStackCount.Get() + 1;
        survey.ChangeParams([&](CParams& live) { live.m_iStackCount = count % params->m_nStackLim; });
        std::string stacked = std::to_string(params->m_nStackLim) + ":";
        for (int board = 0; board < 3; ++board)
            stacked += params->m_iFreeze[board * 8] ? '-' : static_cast<char>('1' + board);
        const std::scoped_lock lock(mutex);
        shots.push_back(stacked);
    };
    {
        LineTestRun run(services);
        survey.onShot = [&, shoot = survey.onShot] {
            shoot();
            const std::scoped_lock lock(mutex);
            if (shots.size() % 4 == 0)
                run.RecordProcessed();
        };
        ASSERT_TRUE(run.Open());
        ASSERT_TRUE(Eventually([&] { return survey.shots >= 8; }, 20s));
        run.Close();
    }
    Clock::SetSpeed(1);
    {
        const std::scoped_lock lock(mutex);
        ASSERT_GE(shots.size(), 8u);
        EXPECT_THAT(std::vector(shots.begin(), shots.begin() + 8),
                    testing::ElementsAre("4:1--", "4:-2-", "4:--3", "4:---", "4:1--", "4:-2-", "4:--3", "4:---"));
    }
    const std::vector<std::string> calls = survey.boards.Calls();
    for (const char* call :
         {"SetTestBoardParamTo 0 0", "SetTestBoardParamTo 0 2", "SetPhoneTest 1 0 1", "SetPhoneTest 0 0 1"})
        EXPECT_THAT(calls, testing::Contains(call));
    const ParamsSnapshot params = survey.Params();
    EXPECT_EQ(params->m_nStackLim, 2);
    EXPECT_TRUE(params->m_iFreeze[3]);
    EXPECT_FALSE(params->m_iFreeze[8]);
    const std::scoped_lock lock(told.mutex);
    EXPECT_TRUE(told.boxes.empty()) << testing::PrintToString(told.boxes);
}

} // namespace
