#pragma once

// Signal changes at fixed times after a trigger, sent to the oscillator boards from a thread of their own while the
// auto-test thread sleeps through the record.

#include "diagnostics/instrument_tests/test_board_block.h"
#include "platform/clock.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TimedChanges {
public:
    static constexpr std::size_t kMaxChanges = 10;
    // The finest step between two changes that the driver counts on.
    static constexpr std::chrono::milliseconds kPeriod{1};

    // Sends a block to all boards; false when they did not take it.
    using Sender = std::function<bool(const TestBoardBlock& block)>;

    explicit TimedChanges(Sender send) : m_send(std::move(send)) {}
    ~TimedChanges() { Cancel(); }
    TimedChanges(const TimedChanges&) = delete;
    TimedChanges& operator=(const TimedChanges&) = delete;

    // Two changes: the signal on `on` after the start, and off `off` later. The start is the last change's time, or
    // the period before the first. False, and nothing added, when fewer than two places are free.
    bool AddPair(const TestBoardBlock& signal, double onMs, double offMs);
    void Clear();
    bool Empty() const { return m_entries.empty(); }
    std::size_t Count() const { return m_entries.size(); }
    // Times after the trigger, in ms, in order.
    std::vector<double> Times() const;

    // From the trigger on: each change goes out at its time.
    void Start(Clock::time_point trigger);
    // Stops those still pending and waits for one in flight, so that none reaches the boards afterwards.
    void Cancel();

    enum class Outcome {
        Taken,   // every change due within the record was sent before its end, and the boards took it
        Refused, // the boards refused one
        Late,    // one had not been sent when the record ended: the record lacks it
    };
    // At the end of a record: stops what is still pending, waits for the answer to one in flight, and tells whether the
    // record holds every change. A change shapes the record from the time it was sent, however late the boards'
    // answer comes back; one due after the end cannot shape it and is dropped.
    Outcome Finish(Clock::time_point recordEnd);

private:
    struct Entry {
        TestBoardBlock block;
        double ms;
    };

    // False when stopped first.
    bool WaitUntil(const std::stop_token& stop, Clock::time_point due);
    void Run(std::stop_token stop, Clock::time_point trigger, std::vector<Entry> entries);

    Sender m_send;
    std::vector<Entry> m_entries;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;
    // Of the changes since Start, under the mutex: when each was due, when each that the boards took was sent, and
    // whether they refused one.
    std::vector<Clock::time_point> m_due;
    std::vector<std::optional<Clock::time_point>> m_sent;
    bool m_refused = false;
};
