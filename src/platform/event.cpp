#include "platform/event.h"

#include <mutex>

namespace {

// One lock for all events makes a wait for several of them simple. It is held for a few instructions at a time.
std::mutex g_mutex;

} // namespace

void Event::Set()
{
    const std::lock_guard lock(g_mutex);
    m_set = true;
    for (std::condition_variable* waiter : m_waiters)
        waiter->notify_one();
}

void Event::Reset()
{
    const std::lock_guard lock(g_mutex);
    m_set = false;
}

bool Event::IsSet() const
{
    const std::lock_guard lock(g_mutex);
    return m_set;
}

bool Event::Wait(Clock::duration timeout, std::stop_token stop)
{
    return WaitForAny({this}, timeout, std::move(stop)).has_value();
}

std::optional<std::size_t> WaitForAny(std::initializer_list<Event*> events, Clock::duration timeout,
                                      std::stop_token stop)
{
    std::condition_variable wake;
    const std::stop_callback onStop(stop, [&] {
        const std::lock_guard lock(g_mutex);
        wake.notify_one();
    });

    std::optional<std::size_t> taken;
    const auto takeOne = [&] {
        for (std::size_t index = 0; Event * event : events) {
            if (event->m_set) {
                event->m_set = event->m_mode == Event::Mode::Manual;
                taken = index;
                return true;
            }
            ++index;
        }
        return stop.stop_requested();
    };

    std::unique_lock lock(g_mutex);
    for (Event* event : events)
        event->m_waiters.push_back(&wake);
    wake.wait_for(lock, Clock::Real(timeout), takeOne);
    for (Event* event : events)
        std::erase(event->m_waiters, &wake);
    return taken;
}
