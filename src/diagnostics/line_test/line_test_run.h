#pragma once

#include "diagnostics/instrument_tests/test_run_host.h"
#include "platform/event.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>

// The interactive line test, from the set-up of the boards to the return of the survey's settings. While it is open
// the boards are in their phone-test state and a worker triggers one record after another; the line test window
// judges each and answers through RecordProcessed, and the worker waits for that answer (or a time-out) before the
// next trigger. Close asks the worker to stop and joins it before anything is given back, so the restore never races
// with a record under way.
class LineTestRun {
public:
    // `phoneTest` switches every board into its phone-test state (true) or out of it (false).
    // `notify` tells the operator of a failure: the message box's text and the survey log's line.
    struct Services {
        TestRunHost& host;
        std::function<bool(bool on)> phoneTest;
        std::function<void(const std::string& box, const std::string& log)> notify;
        std::chrono::milliseconds pause{3000}; // between one record and the next trigger
    };
    explicit LineTestRun(Services services);
    ~LineTestRun();
    LineTestRun(const LineTestRun&) = delete;
    LineTestRun& operator=(const LineTestRun&) = delete;

    // Saves the settings, sets the test values on the boards and starts the worker. False after a failure, which
    // has been told and has given everything back.
    bool Open();
    // Any thread: the window has taken a record, or refused it.
    void RecordProcessed() { m_processed.Set(); }
    // Any thread: the worker stops after the command in hand. A GUI thread that serves the worker's host calls this,
    // keeps serving until HasEnded(), and then closes.
    void RequestStop();
    bool HasEnded() const { return m_ended.load(); }
    // Stops and joins the worker, takes the boards out of the phone test and gives back the survey's settings. Once.
    void Close();

    bool IsRunning() const { return m_worker.joinable(); }
    int RecordsTriggered() const { return m_triggered.load(); }
    // How long the worker waits for the window's answer before the next trigger.
    std::chrono::milliseconds RecordWait() const;

private:
    bool SetTestParameters();
    void ShootingLoop(std::stop_token stop);
    void Restore();
    bool Fail(const std::string& what);

    Services m_services;
    std::optional<CParams> m_saved;
    Event m_processed;
    Event m_stopped{Event::Mode::Manual};
    std::atomic<int> m_triggered = 0;
    std::atomic<bool> m_ended = true;
    std::jthread m_worker;
};
