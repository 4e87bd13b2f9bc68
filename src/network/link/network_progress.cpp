#include "network/link/network_progress.h"

#include "platform/event.h"

#include <atomic>
#include <thread>

namespace {

// Short enough for the dialog to feel alive.
constexpr Clock::duration kSlice = 50ms;

} // namespace

void NetworkProgress::Attach(ProgressSink* sink)
{
    std::weak_ptr<ProgressSink> previous;
    {
        const std::scoped_lock lock(m_mutex);
        previous = m_sink;
        m_sink.reset(sink, [](ProgressSink*) {});
    }
    while (previous.lock())
        std::this_thread::yield();
}

std::shared_ptr<ProgressSink> NetworkProgress::Sink() const
{
    const std::scoped_lock lock(m_mutex);
    return m_sink;
}

void NetworkProgress::Put(void (ProgressSink::*put)(std::string_view), const std::string& text) const
{
    if (const auto sink = Sink())
        (*sink.*put)(text);
}

bool NetworkProgress::IsCancelled() const
{
    const auto sink = Sink();
    return sink && sink->IsCancelled();
}

bool NetworkProgress::WaitWhilePaused() const
{
    const auto sink = Sink();
    return sink && sink->WaitWhilePaused();
}

bool NetworkProgress::Sleep(Clock::duration time) const
{
    const auto end = Clock::Now() + time;
    while (!IsCancelled()) {
        const auto left = end - Clock::Now();
        if (left <= 0ms)
            return true;
        Clock::Sleep(std::min(left, kSlice));
    }
    return false;
}

int NetworkProgress::RunInParallel(int count, const std::function<void(int)>& work) const
{
    std::atomic<int> finished = 0;
    Event oneFinished;
    std::vector<std::jthread> threads;
    try {
        for (int index = 0; index < count; ++index) {
            threads.emplace_back([&, index] {
                work(index);
                ++finished;
                oneFinished.Set();
            });
        }
    } catch (const std::system_error&) {
        // The caller learns of it from the count.
    }

    const int started = static_cast<int>(threads.size());
    while (finished < started) {
        oneFinished.Wait(kSlice);
        IsCancelled(); // serves the dialog; the threads see a cancel for themselves
    }
    return started;
}
