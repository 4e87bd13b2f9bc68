#pragma once

#include "platform/bytes.h"
#include "platform/clock.h"
#include "sim/boards/options.h"
#include "sim/boards/physics/random.h"

#include <functional>

namespace sim {

using Time = Clock::time_point;
inline constexpr Time kNever = Time::max();

// One direction of a cable, which can lose, repeat and reorder frames.
class Wire {
public:
    Wire(Random random, std::function<void(Bytes)> farEnd) : m_random(random), m_farEnd(std::move(farEnd)) {}

    void Pass(Bytes frame, const WireFaults& faults, Time now);
    // Lets go of a frame that was held back and that nothing has overtaken. Gives the time of the next call.
    Time Advance(Time now);

private:
    Random m_random;
    std::function<void(Bytes)> m_farEnd;
    Bytes m_held;
    Time m_heldUntil = kNever;
};

} // namespace sim
