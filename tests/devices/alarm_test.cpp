#include "platform/settings.h"
#include "sim/serial/serial_boxes.h"

#include "support/devices/device_station.h"

#include <fmt/printf.h>
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::StartsWith;

namespace {

struct Watched : DeviceStation {
    std::vector<std::string> Alarms()
    {
        std::vector<std::string> alarms;
        for (const std::string& line : frame.LogLines())
            if (line.starts_with("ALARM"))
                alarms.push_back(line);
        frame.Clear();
        return alarms;
    }
};

// Armed, with a trigger interval of 10 s, on a clock twenty times as fast.
struct ArmedWatch : Watched {
    ArmedWatch()
    {
        params.Live().m_iTriggerIntervalInSec = 10;
        params.Publish();
        Clock::SetSpeed(20);
        EXPECT_TRUE(devices.Alarm().Start(1s));
        devices.Alarm().SetArmed(true);
    }
    ~ArmedWatch()
    {
        devices.Alarm().Stop();
        Clock::SetSpeed(1);
    }
};

template <class Condition>
bool AwaitTrue(Condition condition, Clock::duration patience = 3s)
{
    const auto deadline = std::chrono::steady_clock::now() + Clock::Real(patience);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return condition();
}

TEST(Alarm, TheBoxGetsItsHeartbeatUntilAnAlarmIsMeantForItAndAgainAfterTheReset)
{
    sim::AlarmBox box(300ms);
    box.Wire(1);
    Watched watched;
    SerialInputSettings& input = watched.config.m_SerialIn;
    input.m_bEnable = input.m_bAlarmBox = true;
    input.m_nPort = 0;
    ASSERT_TRUE(watched.devices.Ports().OpenInput());
    CParams& params = watched.params.Live();
    params.m_iMaxBadShotCounter = 1;
    params.Alarm(AlarmCode::TotalBadShots) = {false, false, true};
    watched.params.Publish();

    CQuillaneAlarm& alarm = watched.devices.Alarm();
    ASSERT_TRUE(alarm.Start(20ms));
    EXPECT_TRUE(AwaitTrue([&] { return box.Heartbeats() >= 5; }));
    EXPECT_FALSE(box.IsSounding());

    alarm.CountShot();
    alarm.CountBadShot();
    EXPECT_TRUE(AwaitTrue([&] { return box.IsSounding(); }));
    const int beats = box.Heartbeats();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(box.Heartbeats(), beats);

    alarm.ResetCounters();
    EXPECT_TRUE(AwaitTrue([&] { return !box.IsSounding() && box.Heartbeats() > beats; }));
    EXPECT_EQ(box.Others(), "");
    alarm.Stop();
}

TEST(Alarm, ChangingTheInputPortUnderTheWatchdogMovesTheHeartbeat)
{
    sim::AlarmBox first(1s);
    sim::AlarmBox second(1s);
    first.Wire(1);
    second.Wire(2);
    Watched watched;
    SerialInputSettings& input = watched.config.m_SerialIn;
    input.m_bEnable = input.m_bAlarmBox = true;
    input.m_nPort = 0;
    ASSERT_TRUE(watched.devices.Ports().OpenInput());
    ASSERT_TRUE(watched.devices.Alarm().Start(5ms));
    EXPECT_TRUE(AwaitTrue([&] { return first.Heartbeats() > 3; }));

    for (int change = 0; change < 6; ++change) {
        SerialInputSettings moved = watched.config.m_SerialIn;
        moved.m_nPort = change % 2 == 0 ? 1 : 0;
        EXPECT_TRUE(watched.devices.Ports().ReopenInput(moved));
        std::this_thread::sleep_for(30ms);
    }
    const int firstBeats = first.Heartbeats();
    EXPECT_TRUE(AwaitTrue([&] { return second.Heartbeats() > 3; }));
    EXPECT_EQ(first.Heartbeats(), firstBeats);
    watched.devices.Alarm().Stop();
}

TEST(Alarm, ThresholdsRaiseOnceForEachNewValue)
{
    Watched watched;
    CParams& params = watched.params.Live();
    params.m_iMaxFileBehind = 3;
    params.m_iMaxConsecutiveBadShotCounter = 3;
    params.Alarm(AlarmCode::TapeBacklog) = {true, false, false};
    params.Alarm(AlarmCode::ConsecutiveBadShots) = {true, false, false};
    watched.params.Publish();
    CQuillaneAlarm& alarm = watched.devices.Alarm();

    for (int file = 0; file < 10; ++file)
        alarm.CountFileSaved();
    for (int file = 0; file < 7; ++file)
        alarm.CountFileWrittenToTape();
    alarm.CheckAlarms();
    alarm.CheckAlarms();
    EXPECT_THAT(watched.Alarms(), ElementsAre(StartsWith("ALARM: At least 3 Files are not yet written to tape")));
    alarm.CountFileWrittenToTape();
    alarm.CheckAlarms();
    EXPECT_THAT(watched.Alarms(), ElementsAre());

    // Three bad shots in a row, a good one, then one more bad.
    for (const bool good : {false, false, false, true, false}) {
        alarm.CountShot();
        if (!good)
            alarm.CountBadShot();
    }
    EXPECT_EQ(alarm.Counters().badShots, 4);
    EXPECT_EQ(alarm.Counters().consecutiveBadShots, 1);
    alarm.ResetCounters();
    for (int shot = 0; shot < 3; ++shot) {
        alarm.CountShot();
        alarm.CountBadShot();
    }
    alarm.CheckAlarms();
    EXPECT_THAT(watched.Alarms(), ElementsAre(StartsWith("ALARM: Total Consecutive Missed or Bad Shot =3")));
}

TEST(Alarm, ShotsThatStopComingAreCountedFromTheSecondExpiryOn)
{
    ArmedWatch watched;
    CQuillaneAlarm& alarm = watched.devices.Alarm();

    // No shot yet: an expiry counts nothing.
    Clock::Sleep(12s);
    EXPECT_EQ(alarm.Counters().badShots, 0);
    // Shots every 5 s keep the timer from expiring.
    for (int shot = 0; shot < 5; ++shot) {
        alarm.CountShot();
        Clock::Sleep(5s);
    }
    EXPECT_EQ(alarm.Counters().badShots, 0);
    alarm.CountShot();
    Clock::Sleep(15s);
    EXPECT_EQ(alarm.Counters().badShots, 0);
    Clock::Sleep(10s);
    EXPECT_EQ(alarm.Counters().badShots, 1);
    Clock::Sleep(10s);
    EXPECT_EQ(alarm.Counters().badShots, 2);
    EXPECT_EQ(alarm.Counters().consecutiveBadShots, 2);
    // A good shot between two missed ones ends the run.
    alarm.CountShot();
    Clock::Sleep(15s);
    Clock::Sleep(10s);
    EXPECT_EQ(alarm.Counters().badShots, 3);
    EXPECT_EQ(alarm.Counters().consecutiveBadShots, 1);
    alarm.SetArmed(false);
    alarm.Stop();
    // A pause is in the log when it is first counted and when it ends.
    const std::string counted = "*** No shot within the trigger interval of 10 s: counted as an incomplete shot ";
    const std::string passed = " passed without a shot, each counted as an incomplete shot ";
    EXPECT_THAT(watched.frame.LogLines(),
                ElementsAre(StartsWith(counted + "(1)"), StartsWith("*** 2 trigger intervals" + passed + "(2)"),
                            StartsWith(counted + "(3)"), StartsWith("*** 1 trigger interval" + passed + "(3)")));
}

TEST(Alarm, NoShotIsMissedWhileTheSystemIsDisarmedOrTheAcquisitionHeld)
{
    ArmedWatch watched;
    CQuillaneAlarm& alarm = watched.devices.Alarm();
    alarm.CountShot();

    alarm.SetArmed(false);
    Clock::Sleep(60s);
    EXPECT_EQ(alarm.Counters().badShots, 0);
    alarm.SetArmed(true);
    {
        // A test, or a question that the acquisition waits for; nested, as they may be.
        const CQuillaneAlarm::ShotHold test(alarm);
        const CQuillaneAlarm::ShotHold question(alarm);
        Clock::Sleep(60s);
    }
    EXPECT_EQ(alarm.Counters().badShots, 0);
    EXPECT_THAT(watched.frame.LogLines(), ElementsAre());

    // Held no more, the first interval only takes note, as after a shot.
    Clock::Sleep(15s);
    EXPECT_EQ(alarm.Counters().badShots, 0);
    Clock::Sleep(20s);
    const int counted = alarm.Counters().badShots;
    EXPECT_GE(counted, 1);
    alarm.SetArmed(false);
    Clock::Sleep(30s);
    EXPECT_EQ(alarm.Counters().badShots, counted);
    alarm.Stop();
    EXPECT_THAT(watched.frame.LogLines(), ElementsAre(StartsWith("*** No shot within the trigger interval of 10 s"),
                                                      StartsWith(fmt::sprintf("*** %d trigger interval", counted))));
}

} // namespace
