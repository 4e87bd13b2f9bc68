#include "diagnostics/line_test/line_test_session.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>

namespace {

using namespace std::chrono_literals;

// The boards note what they are told; those named in `failing` refuse.
class NotingBoards final : public TestBoards {
public:
    bool SetAcqs() override { return Note("SetAcqs"); }
    bool SetActiveChanls() override { return Note("SetActiveChanls"); }
    bool ClearAcqMemory() override { return Note("ClearAcqMemory"); }
    bool SetPreampGains() override { return Note("SetPreampGains"); }
    bool SetAutoSave() override { return Note("SetAutoSave"); }
    bool SetAutoArm() override { return Note("SetAutoArm"); }
    bool SetTriggerHoldoff() override { return Note("SetTriggerHoldoff"); }
    bool SetTriggerSensitivity() override { return Note("SetTriggerSensitivity"); }
    bool SetNoiseSuppression() override { return Note("SetNoiseSuppression"); }
    bool SetFreezeChanls() override { return Note("SetFreezeChanls"); }
    bool SetTestBoardParam(ByteSpan) override { return Note("SetTestBoardParam"); }

    std::vector<std::string> Calls()
    {
        const std::scoped_lock lock(mutex);
        return calls;
    }
    std::function<void(const std::string&)> onCall;
    std::set<std::string> failing;

private:
    bool Note(const std::string& call)
    {
        {
            const std::scoped_lock lock(mutex);
            calls.push_back(call);
        }
        if (onCall)
            onCall(call);
        return !failing.contains(call);
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

class Survey final : public TestRunHost {
public:
    Survey()
    {
        live.Live().Initialize(2000, 24, system);
        live.Live().m_nRecordLen = 2000;
        live.Live().m_nDelay = 0;
        live.Live().m_bAutoSave = true;
        live.Publish();
        boards.onCall = [this](const std::string& call) {
            if (call == "SetAcqs")
                sent.push_back(*live.Snapshot());
        };
    }
    void ChangeParams(const std::function<void(CParams&)>& change) override
    {
        const std::scoped_lock lock(mutex);
        change(live.Live());
        live.Publish();
    }
    ParamsSnapshot Params() const override { return live.Snapshot(); }
    const CInitInfo& Config() const override { return system; }
    TestBoards& Boards() override { return boards; }
    std::optional<Clock::time_point> ManualShot() override
    {
        ++shots;
        if (onShot)
            onShot();
        return Clock::Now();
    }
    bool IsArmed() override { return false; }
    bool Disarm() override { return true; }
    bool AcquisitionBusy() override { return false; }
    void ClearCurrentRecord() override {}
    void ApplyStorageSettings() override {}
    void RefreshParameterDisplay() override {}

    CInitInfo system;
    LiveParams live;
    NotingBoards boards;
    std::vector<CParams> sent; // the parameters at each SetAcqs
    std::atomic<int> shots = 0;
    std::function<void()> onShot;
    std::mutex mutex;
};

struct Told {
    std::vector<std::string> boxes;
    std::vector<bool> phoneTest;
    std::mutex mutex;
};

LineTestSession::Services ServicesOf(Survey& survey, Told& told)
{
    return {.host = survey,
            .phoneTest =
                [&told](bool on) {
                    const std::scoped_lock lock(told.mutex);
                    told.phoneTest.push_back(on);
                    return true;
                },
            .notify =
                [&told](const std::string& box, const std::string&) {
                    const std::scoped_lock lock(told.mutex);
                    told.boxes.push_back(box);
                },
            .pause = 10ms};
}

} // namespace

// The boards take the line test's record while it runs; each record is triggered once the window has answered the
// last. The exit stops the worker at once, even while it waits for a record that will not come, and the survey's own
// settings go back.
TEST(LineTestSession, RunsRecordByRecordAndGivesTheSettingsBackOnExit)
{
    Survey survey;
    Told told;
    LineTestSession session(ServicesOf(survey, told));
    survey.onShot = [&] {
        if (survey.shots < 3)
            session.RecordProcessed();
    };
    ASSERT_TRUE(session.Open());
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
    EXPECT_GE(session.RecordWait(), 12s);
    const auto before = std::chrono::steady_clock::now();
    session.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(session.IsRunning());

    const CParams& back = *survey.Params();
    EXPECT_EQ(back.m_nRecordLen, 2000);
    EXPECT_EQ(back.m_nDelay, 0);
    EXPECT_TRUE(back.m_bAutoSave);
    EXPECT_FALSE(back.m_bIsLineTest);
    EXPECT_EQ(survey.sent.back().m_nRecordLen, 2000) << "the boards were given the survey's record back";
    EXPECT_EQ(told.phoneTest, (std::vector<bool>{true, false}));
    EXPECT_TRUE(told.boxes.empty());
    EXPECT_EQ(survey.shots.load(), 3);
}

// A board that refuses the set-up ends the test before any record, with the operator told, and the survey's settings
// are back on the boards.
TEST(LineTestSession, ARefusedSetUpTriggersNothingAndRestores)
{
    Survey survey;
    Told told;
    survey.boards.failing = {"SetPreampGains"};
    LineTestSession session(ServicesOf(survey, told));
    EXPECT_FALSE(session.Open());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(survey.shots.load(), 0);
    EXPECT_TRUE(told.phoneTest.empty());
    ASSERT_FALSE(told.boxes.empty());
    EXPECT_EQ(told.boxes.front(), "LINE TEST ABORTED: CANNOT SET PREAMP GAINS FOR LINE TEST");
    EXPECT_EQ(survey.Params()->m_nRecordLen, 2000);
    EXPECT_EQ(survey.sent.back().m_nRecordLen, 2000);
}
