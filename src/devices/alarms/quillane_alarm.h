#pragma once

#include "core/util/tick_timer.h"

#include <array>
#include <mutex>
#include <optional>
#include <thread>

class LiveParams;
class SerialPorts;

struct AlarmCounters {
    int TapeBacklog() const { return filesQueued - filesOnTape; }

    int shots = 0;
    int badShots = 0; // missed or incomplete
    int consecutiveBadShots = 0;
    int statusPolls = 0;
    int errorStatuses = 0;
    int consecutiveErrorStatuses = 0;
    int filesQueued = 0;
    int filesOnTape = 0;
    int missedSerialStrings = 0;
    bool alarmTriggered = false;
};

// The watchdog of unattended recording. It compares what the other threads count with the survey's limits, notices
// shots that do not come, and keeps the alarm box quiet with a heartbeat until an alarm is meant for it.
class CQuillaneAlarm {
public:
    static constexpr std::chrono::milliseconds kCheckPeriod{5000};
    static constexpr char kHeartbeat = 'T';

    CQuillaneAlarm(const LiveParams& params, const SerialPorts& ports) : m_params(params), m_ports(ports) {}
    ~CQuillaneAlarm() { Stop(); }

    // GUI thread. Start clears the counters; from then until Stop, an alarm meant for the box silences the heartbeat.
    [[nodiscard]] bool Start(Clock::duration checkPeriod = kCheckPeriod);
    void Stop();

    // Any thread.
    void CountFileSaved();
    void CountFileWrittenToTape();
    void CountShot();
    void CountBadShot();
    void CountStatusPoll();
    void CountErrorStatus();
    void CountMissedSerialString();
    // Stops the heartbeat until the counters are reset.
    void SetAlarmTriggered();

    // Shots are expected only while the system is armed and nothing holds the acquisition: a disarmed system, a test
    // and a question that the acquisition waits for count no missed shot. A pause in counting ends with a line in the
    // log that gives the intervals counted in it.
    void SetArmed(bool armed);
    class ShotHold {
    public:
        explicit ShotHold(CQuillaneAlarm& alarm) : m_alarm(&alarm) { m_alarm->Hold(+1); }
        ShotHold(const ShotHold&) = delete;
        ShotHold& operator=(const ShotHold&) = delete;
        ~ShotHold() { m_alarm->Hold(-1); }

    private:
        CQuillaneAlarm* m_alarm;
    };

    void ResetCounters();
    AlarmCounters Counters() const;

    // Raises an alarm for each new value at or above its limit. True once an alarm has gone to the box.
    bool CheckAlarms();

private:
    struct State : AlarmCounters {
        void CountBadShot();
        // A shot that did not come within the trigger interval: no shot was counted for it, so any shot since the
        // last bad one ends the run.
        void CountMissedShot();

        int shotsAtLastBadShot = -1;
        int pollsAtLastError = -1;
        int shotsAtLastExpiry = -1; // none since shots were last expected
        int missedInPause = 0;      // missed shots counted since the last shot
        std::array<std::optional<int>, 6> reported;
    };

    void WatchdogLoop(std::stop_token stop, Clock::duration checkPeriod);
    void CheckForMissedShot(Clock::duration interval);
    void Hold(int change);
    // With the lock held.
    bool ExpectsShots() const { return m_armed && m_holds == 0; }
    void TakeExpectation(bool expectedBefore);
    void EndPause();

    const LiveParams& m_params;
    const SerialPorts& m_ports;
    mutable std::mutex m_mutex;
    State m_state;
    CTickTimer m_missedShotTimer;
    Clock::duration m_triggerInterval{};
    bool m_armed = false;
    int m_holds = 0;
    bool m_listening = false;
    std::jthread m_watchdog;
};
