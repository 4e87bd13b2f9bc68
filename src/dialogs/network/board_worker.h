#pragma once

#include "platform/clock.h"
#include "platform/event.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QObject;

// The thread behind a service dialog that asks the boards, so that a slow or silent board never holds up the window.
// It waits for a wake-up, or with a period for at most that long, and then asks; what it learns reaches the dialog on
// the GUI thread as a closure, and it touches no control itself. A closure for a dialog that has gone is dropped.
class BoardWorker {
public:
    // What the GUI thread is to do with an answer; empty for nothing.
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery()>;

    // `repeat` runs on every wake-up and at every period; `receiver` is the dialog.
    BoardWorker(QObject& receiver, std::string name, Job repeat = {});
    BoardWorker(const BoardWorker&) = delete;
    BoardWorker& operator=(const BoardWorker&) = delete;
    // Waits for the question under way.
    ~BoardWorker();

    void Start();
    // Asks at once, or as soon as the question under way has been answered.
    void Wake();
    // Without a period, `repeat` waits for a wake-up. A period of 0 asks one question after the other.
    void SetPeriod(std::optional<Clock::duration> period);
    // Runs once, before the next `repeat`; in the order given.
    void Post(Job job);
    void Stop();

private:
    void Loop(std::stop_token stop);
    void Deliver(Delivery delivery);

    QObject& m_receiver;
    std::string m_name;
    Job m_repeat;
    Event m_wake;
    std::mutex m_mutex;
    std::optional<Clock::duration> m_period;
    std::deque<Job> m_jobs;
    bool m_wanted = false;
    std::jthread m_thread;
};
