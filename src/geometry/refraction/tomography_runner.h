#pragma once

#include "platform/clock.h"
#include "platform/descriptor.h"
#include "platform/process.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Runs the tomography on a thread of its own, so the controller stays live meanwhile: tomvar on the input that was
// written, and once its status file says it is done, pelmor on its results. One run at a time.
class TomographyRunner {
public:
    struct Programs {
        std::filesystem::path tomvar;
        std::filesystem::path pelmor;
        std::filesystem::path folder; // where both run, with the input and the status file
    };
    // Called on the runner's thread with the status file once tomvar has ended; true when it succeeded. It waits for
    // the answer, so the frame can show the operator what went wrong.
    using StatusCheck = std::function<bool(const std::filesystem::path& statusFile)>;
    using Tell = std::function<void(const std::string& message)>;

    TomographyRunner(StatusCheck check, Tell tell);
    TomographyRunner(const TomographyRunner&) = delete;
    TomographyRunner& operator=(const TomographyRunner&) = delete;
    ~TomographyRunner() { Stop(); }

    // Any thread. From the start of a run until tomvar has ended.
    bool IsRunning() const;
    // "RUNNING" and a dot more each second, back to none every six.
    std::string RunningText() const;
    // The thread has not ended yet.
    bool IsAlive() const;
    // The thread's number, for the operator.
    int ThreadNumber() const;

    // After Stop() of a run that was alive.
    void Start(Programs programs);
    // Ends a run's child, and the thread. Returns once both are gone; meanwhile it serves the calling thread's
    // mailboxes, through which the run may be asking about tomvar's status.
    void Stop();

    static constexpr std::string_view kStatusFile = "tomvar.msg";

private:
    void Run(std::stop_token stop, Programs programs);

    const StatusCheck m_check;
    const Tell m_tell;
    mutable std::mutex m_lock;
    bool m_running = false;
    bool m_alive = false;
    int m_threadNumber = 0;
    Clock::time_point m_started{};
    WakeUp m_stopWaiting;
    std::jthread m_thread;
};
