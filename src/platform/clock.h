#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <stop_token>

using namespace std::chrono_literals;

struct LocalTime {
    std::tm fields{};
    int milliseconds = 0;
};

// The one clock behind every sleep, time-out and time stamp. The programs leave it alone; a test may run it faster or
// set its date.
class Clock {
public:
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock>;
    using WallTime = std::chrono::system_clock::time_point;
    static constexpr bool is_steady = true;

    // For measuring durations: never jumps.
    static time_point Now();
    // The date and time of day.
    static WallTime Wall();
    static LocalTime Local(WallTime time = Wall());

    static void Sleep(duration time);
    // False when it was woken by the request to stop.
    static bool Sleep(duration time, std::stop_token stop);
    // How long a wait really takes: for a time-out that is handed to the system or to Qt.
    static std::chrono::nanoseconds Real(duration time);

    // For tests. At a speed of 100, a time-out of 8 s passes in 80 ms. Waits already begun keep their length.
    static void SetSpeed(double speed);
    // For tests: the date runs on from the given moment, or is the system's again.
    static void SetWall(std::optional<WallTime> time);
};

// A time-out that never passes.
inline constexpr Clock::duration kForever = std::chrono::hours(24 * 365 * 100);
