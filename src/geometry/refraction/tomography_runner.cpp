#include "geometry/refraction/tomography_runner.h"

#include "platform/mailbox.h"

#include <fmt/printf.h>
#include <sys/syscall.h>
#include <unistd.h>

TomographyRunner::TomographyRunner(StatusCheck check, Tell tell) : m_check(std::move(check)), m_tell(std::move(tell)) {}

bool TomographyRunner::IsRunning() const
{
    const std::scoped_lock lock(m_lock);
    return m_running;
}

std::string TomographyRunner::RunningText() const
{
    const std::scoped_lock lock(m_lock);
    const auto ticks = (Clock::Now() - m_started) / 1s;
    return "RUNNING" + std::string(static_cast<std::size_t>(ticks % 6), '.');
}

bool TomographyRunner::IsAlive() const
{
    const std::scoped_lock lock(m_lock);
    return m_alive;
}

int TomographyRunner::ThreadNumber() const
{
    const std::scoped_lock lock(m_lock);
    return m_threadNumber;
}

void TomographyRunner::Start(Programs programs)
{
    Stop();
    {
        const std::scoped_lock lock(m_lock);
        m_running = true;
        m_alive = true;
        m_started = Clock::Now();
    }
    m_stopWaiting.Clear();
    m_thread = std::jthread([this, programs = std::move(programs)](std::stop_token stop) { Run(stop, programs); });
}

void TomographyRunner::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_stopWaiting.Raise();
    // The run may be waiting for this thread to judge tomvar's status: that question is answered meanwhile, or the
    // two would wait for each other.
    while (IsAlive())
        ServeOneMessage(50ms);
    m_thread.join();
    const std::scoped_lock lock(m_lock);
    m_running = false;
    m_alive = false;
}

void TomographyRunner::Run(std::stop_token stop, Programs programs)
{
    SetUpThread("Tomography");
    {
        const std::scoped_lock lock(m_lock);
        m_threadNumber = static_cast<int>(syscall(SYS_gettid));
    }
    const auto finish = [this] {
        const std::scoped_lock lock(m_lock);
        m_running = false;
        m_alive = false;
    };
    const std::filesystem::path status = programs.folder / kStatusFile;
    std::error_code ignored;
    std::filesystem::remove(status, ignored);

    std::optional<ChildProcess> tomvar = ChildProcess::Start(programs.tomvar, {.folder = programs.folder});
    if (!tomvar) {
        m_tell("Unable to launch tomvar, make sure you have installed the Carnwell package beside the controller");
        finish();
        return;
    }
    const ChildProcess::Outcome outcome = tomvar->Wait(kForever, &m_stopWaiting);
    {
        const std::scoped_lock lock(m_lock);
        m_running = false;
    }
    // Asked to stop: the child goes with the run.
    if (outcome != ChildProcess::Outcome::Ended || stop.stop_requested()) {
        tomvar->End();
        finish();
        return;
    }
    if (!m_check(status) || stop.stop_requested()) {
        finish();
        return;
    }
    // pelmor lives on by itself; it is told to show its first view at once.
    if (!StartProgram(programs.pelmor, {}, programs.folder, {{"PELMOR_GO", "1"}}))
        m_tell("Unable to launch pelmor, make sure you have installed the Carnwell package beside the controller");
    finish();
}
