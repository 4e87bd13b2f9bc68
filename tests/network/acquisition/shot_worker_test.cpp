#include "acquisition_rig.h"

#include "core/logging/error_log.h"
#include "network/acquisition/completion/shot_hand_off.h"
#include "network/acquisition/completion/shot_worker.h"
#include "network/acquisition/delivery/record_routing.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/pilot/pilot_store.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "network/acquisition/shot_port/transfer_store.h"

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

// The shot worker without its thread, over three boards whose statuses a test posts.
class ShotWorkerTest : public Test {
protected:
    static constexpr int kUnits = 3;

    // A board's status for a shot at this time of day, after its header if it has sent one.
    void Answer(int unit, float secondsOfDay, std::uint32_t word = 0, bool sentHeader = true)
    {
        if (sentHeader) {
            EXPECT_TRUE(store.WriteHeader(unit, 0, Bytes(kUnitHeaderFixedBytes, 0)));
        }
        ShotStatus status;
        ByteWriter words;
        words.U32(0).U32(0).U32(0).U32(0).U32(word).U32(0);
        std::ranges::copy(words.Release(), status.bytes.begin());
        status.SetShotTime(secondsOfDay);
        store.PostStatus(unit, status, 1);
    }

    ShotWorker::Action Look()
    {
        fileNumber = -1;
        return worker.DoNew(newData, fileNumber);
    }

    FakeFrame frame;
    CInitInfo config;
    FakeCards cards;
    CSlaveDriver driver{config, cards};
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes windows;
    KeepingSaver saver;
    QuietPeripherals peripherals;
    TransferStore store;
    // The worker counts the boards when it is made.
    const bool storeSetUp = [this] {
        const std::array channels{8, 8, 8};
        return store.SetUp(channels, 64);
    }();
    ShotState state{kUnits};
    PilotStore pilot;
    NoiseMonitorDriver noise{config, params, state};
    AcqParamCommands commands{driver.Sender(), params};
    RecordRouting routing{config, params, pool, windows, saver, peripherals, [](int) {}};
    ShotHandOff handOff{{config, params, pool, store, state, pilot, commands, peripherals, routing}};
    ShotWorker worker{{config, params, pool, store, state, noise, commands, peripherals, handOff}};
    bool newData = false;
    int fileNumber = -1;
};

TEST_F(ShotWorkerTest, BoardsWithinASecondMakeOneShotInAnyOrder)
{
    Answer(2, 100.4f);
    EXPECT_EQ(Look(), ShotWorker::Action::Pending);
    Answer(0, 100.0f);
    EXPECT_EQ(Look(), ShotWorker::Action::Pending);
    EXPECT_TRUE(newData);
    Answer(1, 99.7f);
    EXPECT_EQ(Look(), ShotWorker::Action::Completed);
    EXPECT_TRUE(newData);
    EXPECT_EQ(fileNumber, 1);
    for (int unit = 0; unit < kUnits; ++unit)
        EXPECT_TRUE(store.HasShotFiles(unit, 1)) << unit;
    EXPECT_EQ(worker.ExpectedFileNumber(), 2);
    // The drift of each board is measured against the last one taken.
    EXPECT_NEAR(worker.Drift(0), 0.3f, 1e-4);
    EXPECT_NEAR(worker.Drift(1), 0.0f, 1e-4);
    EXPECT_NEAR(worker.Drift(2), 0.7f, 1e-4);
    EXPECT_EQ(Look(), ShotWorker::Action::None);
}

TEST_F(ShotWorkerTest, AShotAcrossMidnightIsOneShot)
{
    Answer(0, 86399.6f);
    Answer(1, 0.3f);
    Answer(2, 86399.9f);
    EXPECT_EQ(Look(), ShotWorker::Action::Completed);
    EXPECT_TRUE(newData);
}

TEST_F(ShotWorkerTest, ABoardTooLateStartsTheNextShot)
{
    Answer(0, 100.0f);
    Answer(1, 100.2f);
    Answer(2, 101.5f);
    EXPECT_EQ(Look(), ShotWorker::Action::SyncError);
    EXPECT_TRUE(newData);
    EXPECT_EQ(fileNumber, 1);
    EXPECT_TRUE(store.HasShotFiles(1, 1));
    EXPECT_FALSE(store.HasShotFiles(2, 1));
    EXPECT_THAT(store.PendingStatuses(), ElementsAre(2));
    EXPECT_EQ(Look(), ShotWorker::Action::Pending);
    EXPECT_TRUE(newData);
}

class SyncErrorTest : public ShotWorkerTest, public WithParamInterface<bool> {};

// With a board too late, the others make a record, except for a test, which takes its record again: nothing of that
// shot is handed over or kept.
TEST_P(SyncErrorTest, MakesARecordOutsideATestOnly)
{
    const bool test = GetParam();
    peripherals.testRunning = test;
    const std::string line = test ? "** INCOMPLETE DATA ON FILE 1 - SYNC ERROR IN TEST MODE \n"
                                  : "** INCOMPLETE DATA ON FILE 1 - SYNC ERROR \n";
    ASSERT_TRUE(worker.Start());
    Answer(0, 100.0f);
    Answer(1, 100.2f);
    Answer(2, 101.5f);
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(frame.LogLines(), line) == 1; }))
        << PrintToString(frame.LogLines());
    worker.Stop();
    EXPECT_EQ(peripherals.shots, test ? 0 : 1) << "shots handed over";
    EXPECT_NE(store.HasShotFiles(1, 1), test);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncErrorTest, Values(false, true),
                         [](const auto& info) { return info.param ? "InATest" : "OutsideATest"; });

// A board that stays silent through a test gives up the shot at once: no request to send again, no record, no bad
// shot, and the noise monitor is no longer waiting for that shot. The test triggers again.
class TestTimeOutTest : public ShotWorkerTest, public WithParamInterface<bool> {};

TEST_P(TestTimeOutTest, DropsTheShotAtTheFirstTimeOut)
{
    const bool boardsSentData = GetParam();
    Clock::SetSpeed(10);
    peripherals.testRunning = true;
    noise.SetState(NoiseMonitorState::Acquiring);
    ASSERT_TRUE(worker.Start());
    Answer(0, 100.0f, 0, boardsSentData);
    Answer(1, 100.0f, 0, boardsSentData);
    const std::string line = "** INCOMPLETE DATA ON FILE 1 - TIMEOUT ERROR ON ACTION_PENDING IN TEST MODE\n";
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(frame.LogLines(), line) == 1; }, std::chrono::seconds(10)))
        << PrintToString(frame.LogLines());
    worker.Stop();
    const std::string errors = ReadTextFile(ResolvePath(GetErrorLogPath())).value_or("");
    EXPECT_THAT(errors, HasSubstr("*** INCOMPLETE DATA ON FILE 1 - TIMEOUT ERROR ON ACTION_PENDING IN TEST MODE\n"));
    EXPECT_THAT(errors, Not(HasSubstr("ONE MORE TIME")));
    EXPECT_EQ(peripherals.shots, 0) << "shots handed over";
    EXPECT_EQ(peripherals.badShots, 0);
    EXPECT_FALSE(store.HasShotFiles(0, 1));
    EXPECT_EQ(noise.State(), NoiseMonitorState::Idle);
}

INSTANTIATE_TEST_SUITE_P(Cases, TestTimeOutTest, Values(true, false),
                         [](const auto& info) { return info.param ? "BoardsSentData" : "NoBoardSentData"; });

// A board asked to send again may still be sending when the shot is made; its trigger for the next shot drops that.
TEST_F(ShotWorkerTest, WhatABoardSentBeforeItsTriggerIsNoPartOfTheNextShot)
{
    for (int unit = 0; unit < kUnits; ++unit)
        Answer(unit, 100.0f);
    ASSERT_EQ(Look(), ShotWorker::Action::Completed);
    Answer(2, 100.0f);
    store.StartShot(2);
    Answer(0, 100.5f);
    Answer(1, 100.5f);
    EXPECT_EQ(Look(), ShotWorker::Action::Pending);
    Answer(2, 100.5f);
    EXPECT_EQ(Look(), ShotWorker::Action::Completed);
}

TEST_F(ShotWorkerTest, BoardsThatHandOverNothingCompleteAShotWithoutData)
{
    for (int unit = 0; unit < kUnits; ++unit)
        Answer(unit, 50.0f, 0, false);
    EXPECT_EQ(Look(), ShotWorker::Action::Completed);
    EXPECT_FALSE(newData);
}

// A board's word that it has no data names the shot only when no board handed anything over.
TEST_F(ShotWorkerTest, TheNoDataWordSpeaksOnlyForAShotWithoutData)
{
    Answer(0, 50.0f, 99999997);
    Answer(1, 50.0f, 99999997);
    Answer(2, 50.0f, 99999997);
    EXPECT_EQ(Look(), ShotWorker::Action::Completed);
    EXPECT_TRUE(newData);
    EXPECT_EQ(fileNumber, 99999997);

    Answer(0, 60.0f);
    Answer(1, 60.0f);
    Answer(2, 60.0f, 99999998);
    EXPECT_EQ(Look(), ShotWorker::Action::Completed);
    EXPECT_TRUE(newData);
    EXPECT_EQ(fileNumber, 1) << "no record took the number";
    EXPECT_TRUE(store.HasShotFiles(1, 1));
}

} // namespace
