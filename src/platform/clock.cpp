#include "platform/clock.h"

#include "platform/event.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using std::chrono::duration_cast;
using std::chrono::steady_clock;

// Only a test that changed the speed makes a reading take the lock.
std::atomic<bool> g_replaced = false;
std::mutex g_mutex;
std::atomic<double> g_speed = 1;
steady_clock::time_point g_realOrigin;
Clock::time_point g_origin;
std::atomic<Clock::duration> g_wallOffset = Clock::duration::zero();

} // namespace

Clock::time_point Clock::Now()
{
    if (!g_replaced)
        return time_point(steady_clock::now().time_since_epoch());
    const std::lock_guard lock(g_mutex);
    return g_origin + duration_cast<duration>((steady_clock::now() - g_realOrigin) * g_speed.load());
}

Clock::WallTime Clock::Wall()
{
    return std::chrono::system_clock::now() + g_wallOffset.load();
}

LocalTime Clock::Local(WallTime time)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
    LocalTime local;
    localtime_r(&whole, &local.fields);
    local.milliseconds = static_cast<int>((time - seconds) / 1ms);
    return local;
}

void Clock::Sleep(duration time)
{
    std::this_thread::sleep_for(Real(time));
}

bool Clock::Sleep(duration time, std::stop_token stop)
{
    WaitForAny({}, time, stop);
    return !stop.stop_requested();
}

std::chrono::nanoseconds Clock::Real(duration time)
{
    return g_replaced ? duration_cast<duration>(time / g_speed.load()) : time;
}

void Clock::SetSpeed(double speed)
{
    const time_point now = Now();
    const std::lock_guard lock(g_mutex);
    g_origin = now;
    g_realOrigin = steady_clock::now();
    g_speed = speed;
    g_replaced = true;
}

void Clock::SetWall(std::optional<WallTime> time)
{
    g_wallOffset = time ? *time - std::chrono::system_clock::now() : duration::zero();
}
