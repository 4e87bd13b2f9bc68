#pragma once

#include "platform/clock.h"

// A time-out that its owner asks about. One that was never started never expires.
class CTickTimer {
public:
    CTickTimer() = default;
    explicit CTickTimer(Clock::duration timeout) { Start(timeout); }

    void Start(Clock::duration timeout)
    {
        m_timeout = timeout;
        m_start = Clock::Now();
    }

    void Restart()
    {
        if (IsRunning())
            Start(m_timeout);
    }

    bool IsRunning() const { return m_start.has_value(); }
    bool IsExpired() const { return IsRunning() && GetElapsed() >= m_timeout; }
    Clock::duration GetElapsed() const { return IsRunning() ? Clock::Now() - *m_start : 0ms; }
    // Negative by the time that it is overdue.
    Clock::duration GetRemaining() const { return m_timeout - GetElapsed(); }

private:
    std::optional<Clock::time_point> m_start;
    Clock::duration m_timeout{};
};
