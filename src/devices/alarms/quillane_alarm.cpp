#include "devices/alarms/quillane_alarm.h"

#include "devices/serial/serial_ports.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "platform/process.h"

namespace {

struct Watch {
    AlarmCode alarm;
    int value;
    int limit;
    const char* text;
};

std::array<Watch, 6> WatchesOf(const AlarmCounters& count, const AlarmParams& limit)
{
    return {{
        {AlarmCode::SerialStringMissing, count.missedSerialStrings, limit.m_iMaxMissedSerialString,
         "ALARM: Serial string not detected more than %d strings missed"},
        {AlarmCode::TotalBadShots, count.badShots, limit.m_iMaxBadShotCounter, "ALARM: Total Missed or Bad Shot =%d"},
        {AlarmCode::ConsecutiveBadShots, count.consecutiveBadShots, limit.m_iMaxConsecutiveBadShotCounter,
         "ALARM: Total Consecutive Missed or Bad Shot =%d"},
        {AlarmCode::TotalErrorStatus, count.errorStatuses, limit.m_iMaxErrorStatusCounter,
         "ALARM: Total Miscellaneous Error Status =%d"},
        {AlarmCode::ConsecutiveErrorStatus, count.consecutiveErrorStatuses, limit.m_iMaxConsecutiveErrorStatusCounter,
         "ALARM: Total Consecutive Miscelleanous Error Status =%d"},
        {AlarmCode::TapeBacklog, count.TapeBacklog(), limit.m_iMaxFileBehind,
         "ALARM: At least %d Files are not yet written to tape"},
    }};
}

// A failure continues the run unless a good event has come since the last one; else it starts a run of its own.
void CountFailure(int events, int& eventsAtLastFailure, int& total, int& consecutive)
{
    ++total;
    consecutive = events - eventsAtLastFailure > 1 ? 1 : consecutive + 1;
    eventsAtLastFailure = events;
}

} // namespace

bool CQuillaneAlarm::Start(Clock::duration checkPeriod)
{
    Stop();
    ResetCounters();
    SetAlarmBoxListener([this] { SetAlarmTriggered(); });
    m_listening = true;
    try {
        m_watchdog = std::jthread([this, checkPeriod](std::stop_token stop) { WatchdogLoop(stop, checkPeriod); });
    } catch (const std::system_error&) {
        ShowMessageBox("Unable to create Alarm System", BoxIcon::Error);
    }
    return m_watchdog.joinable();
}

void CQuillaneAlarm::Stop()
{
    m_watchdog = {};
    if (std::exchange(m_listening, false))
        SetAlarmBoxListener({});
}

void CQuillaneAlarm::State::CountBadShot()
{
    CountFailure(shots, shotsAtLastBadShot, badShots, consecutiveBadShots);
}

void CQuillaneAlarm::State::CountMissedShot()
{
    ++badShots;
    consecutiveBadShots = shots != shotsAtLastBadShot ? 1 : consecutiveBadShots + 1;
    shotsAtLastBadShot = shots;
}

void CQuillaneAlarm::CountFileSaved()
{
    const std::lock_guard lock(m_mutex);
    ++m_state.filesQueued;
}

void CQuillaneAlarm::CountFileWrittenToTape()
{
    const std::lock_guard lock(m_mutex);
    ++m_state.filesOnTape;
}

void CQuillaneAlarm::CountShot()
{
    const std::lock_guard lock(m_mutex);
    m_missedShotTimer.Restart();
    ++m_state.shots;
    EndPause();
}

void CQuillaneAlarm::CountBadShot()
{
    const std::lock_guard lock(m_mutex);
    m_state.CountBadShot();
}

void CQuillaneAlarm::CountStatusPoll()
{
    const std::lock_guard lock(m_mutex);
    ++m_state.statusPolls;
}

void CQuillaneAlarm::CountErrorStatus()
{
    const std::lock_guard lock(m_mutex);
    CountFailure(m_state.statusPolls, m_state.pollsAtLastError, m_state.errorStatuses,
                 m_state.consecutiveErrorStatuses);
}

void CQuillaneAlarm::CountMissedSerialString()
{
    const std::lock_guard lock(m_mutex);
    ++m_state.missedSerialStrings;
}

void CQuillaneAlarm::SetAlarmTriggered()
{
    const std::lock_guard lock(m_mutex);
    m_state.alarmTriggered = true;
}

void CQuillaneAlarm::ResetCounters()
{
    const std::lock_guard lock(m_mutex);
    m_state = {};
}

void CQuillaneAlarm::SetArmed(bool armed)
{
    const std::lock_guard lock(m_mutex);
    const bool expected = ExpectsShots();
    m_armed = armed;
    TakeExpectation(expected);
}

void CQuillaneAlarm::Hold(int change)
{
    const std::lock_guard lock(m_mutex);
    const bool expected = ExpectsShots();
    m_holds += change;
    TakeExpectation(expected);
}

// Shots that are expected again count from now on, as they do from a shot: the first interval only takes note.
void CQuillaneAlarm::TakeExpectation(bool expectedBefore)
{
    if (expectedBefore == ExpectsShots())
        return;
    if (expectedBefore)
        EndPause();
    else
        m_missedShotTimer.Restart();
    m_state.shotsAtLastExpiry = -1;
}

void CQuillaneAlarm::EndPause()
{
    if (m_state.missedInPause == 0)
        return;
    const int missed = std::exchange(m_state.missedInPause, 0);
    FormatLogMessage("*** %d trigger interval%s passed without a shot, each counted as an incomplete shot (%d)\n",
                     missed, missed == 1 ? "" : "s", m_state.badShots);
}

AlarmCounters CQuillaneAlarm::Counters() const
{
    const std::lock_guard lock(m_mutex);
    return m_state;
}

bool CQuillaneAlarm::CheckAlarms()
{
    const ParamsSnapshot params = m_params.Snapshot();
    std::vector<Watch> due;
    {
        const std::lock_guard lock(m_mutex);
        auto reported = m_state.reported.begin();
        for (const Watch& watch : WatchesOf(m_state, *params)) {
            if (watch.value >= std::max(watch.limit, 1) && std::exchange(*reported, watch.value) != watch.value)
                due.push_back(watch);
            ++reported;
        }
    }
    for (const Watch& watch : due)
        RaiseAlarm(*params, watch.alarm, watch.text, watch.value);
    return Counters().alarmTriggered;
}

// The first expiry after a shot, or after shots are expected again, only takes note of it; each further one is a shot
// that did not come. Nothing is counted while no shot can come.
void CQuillaneAlarm::CheckForMissedShot(Clock::duration interval)
{
    const std::lock_guard lock(m_mutex);
    if (std::exchange(m_triggerInterval, interval) != interval)
        m_missedShotTimer.Start(interval);
    if (!ExpectsShots()) {
        m_missedShotTimer.Restart();
        return;
    }
    if (!m_missedShotTimer.IsExpired())
        return;
    if (m_state.shots > 0 && m_state.shots == m_state.shotsAtLastExpiry) {
        m_state.CountMissedShot();
        // The log hears of the pause once when it begins and once when it ends, with the intervals counted.
        if (++m_state.missedInPause == 1)
            FormatLogMessage("*** No shot within the trigger interval of %d s: counted as an incomplete shot (%d)\n",
                             std::chrono::duration_cast<std::chrono::seconds>(interval).count(), m_state.badShots);
    }
    m_state.shotsAtLastExpiry = m_state.shots;
    m_missedShotTimer.Restart();
}

void CQuillaneAlarm::WatchdogLoop(std::stop_token stop, Clock::duration checkPeriod)
{
    SetUpThread("alarm watchdog", ThreadPriority::AboveNormal);
    Clock::duration interval;
    do {
        interval = std::chrono::seconds(std::max(m_params.Snapshot()->m_iTriggerIntervalInSec, 1));
        CheckForMissedShot(interval);
        const SerialInputSettings input = m_ports.InputSettings();
        if (!CheckAlarms() && input.m_bEnable && input.m_bAlarmBox)
            // A heartbeat that does not reach the box is what the box raises its own alarm for.
            static_cast<void>(m_ports.Write(PortUse::Input, {&kHeartbeat, 1}));
    } while (Clock::Sleep(std::min(interval / 2, checkPeriod), stop));
}
