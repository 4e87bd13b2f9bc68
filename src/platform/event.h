#pragma once

#include "platform/clock.h"

#include <condition_variable>
#include <initializer_list>
#include <optional>
#include <stop_token>
#include <vector>

class Event;

// Waits for one of the events and gives its place in the list; the first wins when several are set. Gives nothing at
// the time-out or when the thread is asked to stop.
std::optional<std::size_t> WaitForAny(std::initializer_list<Event*> events, Clock::duration timeout = kForever,
                                      std::stop_token stop = {});

// A flag that threads wait for. An automatic one lets one wait through and is clear again; a manual one stays set.
class Event {
public:
    enum class Mode { Automatic, Manual };

    explicit Event(Mode mode = Mode::Automatic, bool set = false) : m_mode(mode), m_set(set) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Looks without clearing.
    bool IsSet() const;
    // False at the time-out or when the thread is asked to stop.
    bool Wait(Clock::duration timeout = kForever, std::stop_token stop = {});

private:
    friend std::optional<std::size_t> WaitForAny(std::initializer_list<Event*>, Clock::duration, std::stop_token);

    const Mode m_mode;
    bool m_set;
    std::vector<std::condition_variable*> m_waiters;
};
