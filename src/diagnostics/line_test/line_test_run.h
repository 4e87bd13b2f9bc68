#pragma once

#include "diagnostics/instrument_tests/test_run_host.h"
#include "platform/event.h"

#include "diagnostics/bounce_test/bounce_setup.h"

class CTestBoardDriver;

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The interactive line and bounce tests, from the set-up of the boards to the return of the survey's settings. In the
// line test the boards are in their phone-test state and a worker triggers one record after another; in the bounce
// test the worker has the oscillator boards kick every geophone before each record, and may be paused between
// records. The test's window judges each record and answers through RecordProcessed, and the worker waits for that
// answer (or a time-out) before the next trigger. Close asks the worker to stop and joins it before anything is given
// back, so the restore never races with a record under way.
class LineTestRun {
public:
    // `phoneTest` switches every board into its phone-test state (true) or out of it (false).
    // `notify` tells the operator of a failure: the message box's text and the survey log's line.
    struct Services {
        TestRunHost& host;
        std::function<bool(bool on)> phoneTest;
        std::function<void(const std::string& box, const std::string& log)> notify;
        std::chrono::milliseconds pause{3000}; // between one record and the next trigger
        int mode = 0;                          // 0 the line test, 1 the bounce test
        // The bounce test: told when its records start and stop coming.
        std::function<void(bool running)> bounceRunning = {};
        std::chrono::milliseconds settle{2000}; // between the steps that clear the boards after a bounce record
        std::optional<std::chrono::milliseconds> triggerWait = {}; // before each bounce; the driver's own if none
    };
    static constexpr int kLineTestMode = 0;
    static constexpr int kBounceTestMode = 1;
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

    // The bounce test stops before its next record, and goes on.
    void Pause() { m_resume.Reset(); }
    void Resume() { m_resume.Set(); }

    bool IsRunning() const { return m_worker.joinable(); }
    int RecordsTriggered() const { return m_triggered.load(); }
    // How long the worker waits for the window's answer before the next trigger.
    std::chrono::milliseconds RecordWait() const;

private:
    bool SetTestParameters();
    void ShootingLoop(std::stop_token stop);
    void BounceLoop(std::stop_token stop);
    void ClearBoardsAfterBounce(std::stop_token stop);
    bool Sleep(std::chrono::milliseconds time, std::stop_token stop) { return m_stopped.Wait(time, stop); }
    void Restore();
    // "LINE TEST ABORTED: " and what failed to the operator (`shown`, where the box words it shorter), the survey log
    // gets it whole.
    bool Fail(const std::string& what, const std::string& shown = {});
    // Tells the operator `box`, and the log `what`, each followed by the boards that did not answer the command.
    void Notify(const std::string& box, const std::string& what);

    Services m_services;
    std::optional<CParams> m_saved;
    bool m_gainsChanged = false; // the test's gains differ from the survey's: both go to the boards
    std::optional<BounceRecordPlan> m_bounce;
    Event m_processed;
    Event m_stopped{Event::Mode::Manual};
    Event m_resume{Event::Mode::Manual, true};
    std::mutex m_driverLock; // the bounce driver, while the worker has one
    CTestBoardDriver* m_driver = nullptr;
    std::atomic<int> m_triggered = 0;
    std::atomic<bool> m_ended = true;
    std::jthread m_worker;
};
