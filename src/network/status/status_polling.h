#pragma once

#include "network/status/status_report.h"

#include <atomic>
#include <thread>

class CQuillaneAlarm;
class PollingGate;
class StatusCommands;

// What the polling tells the rest of the program. Single words, read by any thread without a lock.
struct StatusAlarmState {
    std::atomic<bool> alarm = false;   // some board has a finding, or a status dialog is open
    std::atomic<bool> failure = false; // two polls in a row went unanswered
    // Whether an error, or a warning, opens the status dialog; the dialog's check boxes set them when it closes.
    std::atomic<bool> postOnError = true;
    std::atomic<bool> postOnWarning = true;
    std::atomic<bool> startupReportWritten = false; // then the first poll writes no report into the error log
    std::atomic<bool> dialogOpen = false;           // the dialog polls its board itself; the polling waits
};

// The low-priority thread that asks every board for its information block about every three seconds, judges the
// blocks and raises the status alarm. Every twentieth poll reads one board's task table instead.
class StatusPolling {
public:
    struct Hooks {
        std::function<ReportSources()> sources;
        // The noise monitor or a shot transfer is running: then only every third cycle polls.
        std::function<bool()> busy;
        std::function<CQuillaneAlarm*()> watchdog;
        // Opens the status dialog on a board.
        std::function<void(int line, int board)> showBoard;
        // Reads the task table of the next board, as the board debugger keeps them.
        std::function<void()> pollTaskTable;
        // Writes the report of all boards once, after the first answered poll.
        std::function<void(const ReportSources&)> writeFirstReport;
    };

    static constexpr int kCyclesPerTaskTable = 20;
    static constexpr auto kCycle = 3000ms;

    StatusPolling(StatusCommands& status, PollingGate& gate, StatusAlarmState& state, Hooks hooks);
    ~StatusPolling() { Stop(); }

    void Start();
    // Returns within 100 ms, or when the command under way has ended.
    void Stop();

    // One cycle without its pause; for the thread and for tests. False when the cycle polled nothing.
    bool Cycle();

private:
    void Loop(std::stop_token stop);
    bool Poll();
    void Judge(bool testedDuringPoll);
    void CountFailure();

    StatusCommands& m_status;
    PollingGate& m_gate;
    StatusAlarmState& m_state;
    Hooks m_hooks;

    int m_skip = 1;
    int m_failures = 0;
    int m_untilTaskTable = kCyclesPerTaskTable;
    bool m_firstReport = true;
    std::jthread m_thread;
};
