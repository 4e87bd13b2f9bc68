#include "diagnostics/instrument_tests/timed_changes.h"

#include <cmath>

namespace {

// A sleeper may wake a scheduler tick late. The thread sleeps until this long before a change and waits out the rest
// awake, so that the change leaves at its time.
constexpr Clock::duration kAwake = 2ms;

Clock::time_point Due(Clock::time_point trigger, double ms)
{
    return trigger + std::chrono::round<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

} // namespace

bool TimedChanges::AddPair(const TestBoardBlock& signal, double onMs, double offMs)
{
    if (m_entries.size() + 2 > kMaxChanges)
        return false;
    const double start = m_entries.empty() ? static_cast<double>(kPeriod.count()) : m_entries.back().ms;
    TestBoardBlock off = signal;
    off.signalType = TestBoardBlock::kNone;
    TestBoardBlock on = signal;
    on.sweep1 = 0;
    m_entries.push_back({on, start + onMs});
    m_entries.push_back({off, start + onMs + offMs});
    return true;
}

void TimedChanges::Clear()
{
    Cancel();
    m_entries.clear();
}

std::vector<double> TimedChanges::Times() const
{
    std::vector<double> times;
    for (const Entry& entry : m_entries)
        times.push_back(entry.ms);
    return times;
}

void TimedChanges::Start(Clock::time_point trigger)
{
    Cancel();
    {
        const std::lock_guard lock(m_mutex);
        m_due.clear();
        for (const Entry& entry : m_entries)
            m_due.push_back(Due(trigger, entry.ms));
        m_sent.assign(m_entries.size(), std::nullopt);
        m_refused = false;
    }
    if (m_entries.empty())
        return;
    m_thread =
        std::jthread([this, trigger, entries = m_entries](std::stop_token stop) { Run(stop, trigger, entries); });
}

void TimedChanges::Cancel()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_wake.notify_all();
    m_thread.join();
}

TimedChanges::Outcome TimedChanges::Finish(Clock::time_point recordEnd)
{
    Cancel();
    const std::lock_guard lock(m_mutex);
    if (m_refused)
        return Outcome::Refused;
    for (std::size_t i = 0; i < m_sent.size(); ++i) {
        if (m_due[i] > recordEnd)
            continue;
        if (!m_sent[i] || *m_sent[i] > recordEnd)
            return Outcome::Late;
    }
    return Outcome::Taken;
}

bool TimedChanges::WaitUntil(const std::stop_token& stop, Clock::time_point due)
{
    const Clock::time_point wake = due - kAwake;
    for (Clock::time_point now = Clock::Now(); now < wake && !stop.stop_requested(); now = Clock::Now()) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, stop, Clock::Real(std::min<Clock::duration>(wake - now, 5ms)), [] { return false; });
    }
    while (!stop.stop_requested() && Clock::Now() < due)
        std::this_thread::yield();
    return !stop.stop_requested();
}

void TimedChanges::Run(std::stop_token stop, Clock::time_point trigger, std::vector<Entry> entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!WaitUntil(stop, Due(trigger, entries[i].ms)))
            return;
        const Clock::time_point sent = Clock::Now();
        const bool taken = m_send(entries[i].block);
        const std::lock_guard lock(m_mutex);
        if (taken)
            m_sent[i] = sent;
        else
            m_refused = true;
    }
}
