#include "network/status/status_polling.h"

#include "devices/alarms/quillane_alarm.h"
#include "model/params/params.h"
#include "network/boards/polling_gate.h"
#include "network/boards/status_commands.h"
#include "platform/process.h"

namespace {

constexpr auto kSleepSlice = 100ms;
constexpr int kBusySkip = 3;
constexpr int kFailuresForAlarm = 2;

} // namespace

StatusPolling::StatusPolling(StatusCommands& status, PollingGate& gate, StatusAlarmState& state, Hooks hooks)
    : m_status(status), m_gate(gate), m_state(state), m_hooks(std::move(hooks))
{}

void StatusPolling::Start()
{
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { Loop(stop); });
}

void StatusPolling::Stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void StatusPolling::Loop(std::stop_token stop)
{
    SetUpThread("status polling", ThreadPriority::Lowest);
    while (!stop.stop_requested()) {
        {
            // A loader update holds the gate: it waits for this poll, and no other begins until it is done.
            const auto hold = m_gate.TryPoll();
            if (hold.owns_lock())
                Cycle();
        }
        if (!Clock::Sleep(kCycle, stop))
            return;
    }
}

bool StatusPolling::Cycle()
{
    const bool polled = Poll();
    // An idle system is polled every cycle; a busy one every third, unless the boards stopped answering.
    const bool busy = m_hooks.busy && m_hooks.busy();
    if (!busy || m_failures > 0)
        m_skip = 1;
    return polled;
}

namespace {

bool IsTesting(const StatusSources& sources)
{
    return sources.instrumentTest || (sources.params && sources.params->m_bIsLineTest);
}

} // namespace

bool StatusPolling::Poll()
{
    if (m_state.dialogOpen) {
        m_state.alarm = true;
        m_state.failure = false;
        return false;
    }
    if (--m_skip > 0) {
        m_state.alarm = false;
        m_state.failure = false;
        return false;
    }
    m_skip = kBusySkip;
    m_state.alarm = false;

    if (--m_untilTaskTable <= 0) {
        // A cycle that reads a task table asks no board for its status: it is neither an answered poll nor an
        // unanswered one, and the error counters do not move for it.
        if (m_hooks.pollTaskTable)
            m_hooks.pollTaskTable();
        m_untilTaskTable = kCyclesPerTaskTable;
        return true;
    }
    // A test sets the boards' parameters for itself and gives them back when it ends: blocks read while it ran may be
    // judged just after, and they are no fault of the boards.
    const bool testedDuringPoll = IsTesting(m_hooks.sources());
    const bool answered = m_status.GetQuarvelExtendedInfo();
    CQuillaneAlarm* watchdog = m_hooks.watchdog ? m_hooks.watchdog() : nullptr;
    if (watchdog)
        watchdog->CountStatusPoll();

    if (answered)
        Judge(testedDuringPoll);
    else
        CountFailure();
    return true;
}

void StatusPolling::Judge(bool testedDuringPoll)
{
    ReportSources sources = m_hooks.sources();
    sources.instrumentTest = sources.instrumentTest || testedDuringPoll;
    // Every board answered the poll that is judged here. The boards' answered flags tell of the last command on any
    // port: another thread's command whose attempt a board missed leaves them clear until it is sent again and
    // answered, and that is no silence of the board. A board that misses the poll itself is counted by CountFailure.
    sources.answered = {};
    if (std::exchange(m_firstReport, false) && !m_state.startupReportWritten && m_hooks.writeFirstReport)
        m_hooks.writeFirstReport(sources);
    m_state.failure = false;
    m_failures = 0;

    const WalkResult walk = CheckAllBoardsStatus(sources);
    if (walk.level == StatusLevel::Ok)
        return;
    m_state.alarm = true;
    if (CQuillaneAlarm* watchdog = m_hooks.watchdog ? m_hooks.watchdog() : nullptr)
        watchdog->CountErrorStatus();
    // The walk stops at the first error, so `first` is the board to show whatever the level.
    const bool post = walk.level == StatusLevel::Error ? m_state.postOnError.load() : m_state.postOnWarning.load();
    if (post && walk.first && m_hooks.showBoard) {
        const auto [line, board] = *walk.first;
        m_hooks.showBoard(line, board);
    }
}

void StatusPolling::CountFailure()
{
    if (CQuillaneAlarm* watchdog = m_hooks.watchdog ? m_hooks.watchdog() : nullptr)
        watchdog->CountErrorStatus();
    if (++m_failures >= kFailuresForAlarm) {
        // The state first: whoever the window's message reaches finds the failure that it tells of.
        m_state.failure = true;
        m_state.alarm = true;
        if (m_state.postOnError && m_hooks.showBoard)
            m_hooks.showBoard(0, 0);
    } else
        m_state.failure = false;
}
