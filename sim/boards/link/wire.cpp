#include "sim/boards/link/wire.h"

namespace sim {

void Wire::Pass(Bytes frame, const WireFaults& faults, Time now)
{
    if (m_random.Chance(faults.loss))
        return;
    if (m_heldUntil == kNever && m_random.Chance(faults.reordering)) {
        m_held = std::move(frame);
        m_heldUntil = now + 2ms;
        return;
    }
    if (m_random.Chance(faults.repetition))
        m_farEnd(frame);
    m_farEnd(std::move(frame));
    Advance(m_heldUntil);
}

Time Wire::Advance(Time now)
{
    if (m_heldUntil != kNever && now >= m_heldUntil) {
        m_heldUntil = kNever;
        m_farEnd(std::move(m_held));
    }
    return m_heldUntil;
}

} // namespace sim
