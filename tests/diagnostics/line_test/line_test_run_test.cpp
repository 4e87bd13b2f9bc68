#include "line_test_survey.h"

#include <gtest/gtest.h>

#include <algorithm>

// The boards take the line test's record while it runs; each record is triggered once the window has answered the
// last. The exit stops the worker at once, even while it waits for a record that will not come, and the survey's own
// settings go back.
TEST(LineTestRun, RunsRecordByRecordAndGivesTheSettingsBackOnExit)
{
    Survey survey;
    Told told;
    LineTestRun run(ServicesOf(survey, told));
    survey.onShot = [&] {
        if (survey.shots < 3)
            run.RecordProcessed();
    };
    ASSERT_TRUE(run.Open());
    ASSERT_FALSE(survey.sent.empty());
    const CParams& test = survey.sent.back();
    EXPECT_EQ(test.m_nRecordLen, 1024);
    EXPECT_EQ(test.m_nDelay, -10);
    EXPECT_FALSE(test.m_bAutoSave);
    EXPECT_EQ(test.m_nTriggerSensitivity, 1);

    // The third record is never answered: the worker waits its full time for it, and the exit does not.
    const auto deadline = Clock::Now() + 5s;
    while (survey.shots < 3 && Clock::Now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(survey.shots.load(), 3);
    EXPECT_TRUE(survey.Params()->m_bIsLineTest);
    EXPECT_GE(run.RecordWait(), 12s);
    const auto before = std::chrono::steady_clock::now();
    run.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(run.IsRunning());

    const CParams& back = *survey.Params();
    EXPECT_EQ(back.m_nRecordLen, 2000);
    EXPECT_EQ(back.m_nDelay, 0);
    EXPECT_TRUE(back.m_bAutoSave);
    EXPECT_FALSE(back.m_bIsLineTest);
    EXPECT_EQ(survey.sent.back().m_nRecordLen, 2000) << "the boards were given the survey's record back";
    EXPECT_EQ(told.phoneTest, (std::vector<bool>{true, false}));
    EXPECT_TRUE(told.boxes.empty());
    EXPECT_EQ(survey.shots.load(), 3);
    EXPECT_EQ(std::ranges::count(survey.boards.Calls(), "SetPreampGains"), 0)
        << "a survey already at low gain gets no gains, neither at the start nor at the end";
}

// A board that refuses the set-up ends the test before any record, with the operator told, and the survey's settings
// are back on the boards.
TEST(LineTestRun, ARefusedSetUpTriggersNothingAndRestores)
{
    Survey survey;
    Told told;
    survey.boards.failing = {"SetPreampGains"};
    survey.ChangeParams([](CParams& params) { params.m_iGainNdx[3] = kHighGainNdx; });
    LineTestRun run(ServicesOf(survey, told));
    EXPECT_FALSE(run.Open());
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(survey.shots.load(), 0);
    EXPECT_TRUE(told.phoneTest.empty());
    ASSERT_FALSE(told.boxes.empty());
    EXPECT_EQ(told.boxes.front(), "LINE TEST ABORTED: CANNOT SET PREAMP GAINS FOR LINE TEST");
    EXPECT_EQ(survey.Params()->m_nRecordLen, 2000);
    EXPECT_EQ(survey.sent.back().m_nRecordLen, 2000);
    EXPECT_EQ(survey.Params()->m_iGainNdx[3], kHighGainNdx);
    EXPECT_EQ(std::ranges::count(survey.boards.Calls(), "SetPreampGains"), 2)
        << "the refused test gains, and then the survey's own gains back";
}

// A line cut off: the box says which, below the setting that it did not take, and so does the log.
TEST(LineTestRun, ARefusedSettingNamesTheBoardsThatDidNotAnswer)
{
    Survey survey;
    Told told;
    survey.boards.failing = {"SetAcqs"};
    survey.boards.unanswered = {"NO ANSWER FROM LINE 2"};
    LineTestRun run(ServicesOf(survey, told));
    EXPECT_FALSE(run.Open());
    ASSERT_FALSE(told.boxes.empty());
    EXPECT_EQ(told.boxes.front(), "LINE TEST ABORTED: CANNOT SET ACQUISITION PARAMETERS FOR LINE TEST\n"
                                  "NO ANSWER FROM LINE 2");
    EXPECT_THAT(told.boxes.back(), testing::EndsWith("CANNOT SET OLD ACQUISITION PARAMETERS\nNO ANSWER FROM LINE 2"));
}

// What the operator is told when a board refuses a setting, at the set-up and when the survey's settings go back.
TEST(LineTestRun, TellsWhichSettingTheBoardsRefused)
{
    struct Case {
        std::string call;
        std::vector<std::string> boxes;
    };
    for (const Case& c : std::vector<Case>{
             {"SetPreampGains",
              {"LINE TEST ABORTED: CANNOT SET PREAMP GAINS FOR LINE TEST",
               "LINE TEST ABORTED: CANNOT SET OLD PREAMP GAINS FOR LINE TEST"}},
             {"SetNoiseSuppression",
              {"LINE TEST ABORTED: CANNOT SET NOISE SUPPRESSION OFF", "TEST ABORTED: CANNOT SET NOISE SUPPRESSION ON"}},
             {"SetAutoArm",
              {"LINE TEST ABORTED: CANNOT SET AUTO ARM ON FOR LINE TEST", "TEST ABORTED: CANNOT SET AUTO ARM OFF"}},
         }) {
        Survey survey;
        survey.ChangeParams([](CParams& params) {
            params.m_bNoiseSuppression = true;
            params.m_bAutoArm = false;
            params.m_iGainNdx[3] = kHighGainNdx;
        });
        Told told;
        survey.boards.failing = {c.call};
        LineTestRun run(ServicesOf(survey, told));
        EXPECT_FALSE(run.Open()) << c.call;
        EXPECT_EQ(told.boxes, c.boxes) << c.call;
    }
}
