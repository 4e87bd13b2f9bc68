#include "network/acquisition/shot_port/shot_state.h"

#include <utility>

void ShotState::Resize(int boards)
{
    const std::lock_guard lock(m_mutex);
    m_triggerEnablePending.assign(static_cast<std::size_t>(std::max(boards, 0)), true);
    m_counters.assign(m_triggerEnablePending.size(), {});
}

int ShotState::Boards() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_triggerEnablePending.size());
}

int ShotState::ResetTriggerEnableFlags()
{
    const std::lock_guard lock(m_mutex);
    std::fill(m_triggerEnablePending.begin(), m_triggerEnablePending.end(), true);
    return static_cast<int>(m_triggerEnablePending.size());
}

bool ShotState::ClearTriggerEnable(int systemBoard)
{
    const std::lock_guard lock(m_mutex);
    if (systemBoard < 0 || systemBoard >= std::ssize(m_triggerEnablePending))
        return false;
    m_triggerEnablePending[systemBoard] = false;
    if (std::ranges::find(m_triggerEnablePending, true) != m_triggerEnablePending.end())
        return false;
    std::fill(m_triggerEnablePending.begin(), m_triggerEnablePending.end(), true);
    return true;
}

void ShotState::ClearCounters()
{
    const std::lock_guard lock(m_mutex);
    std::ranges::fill(m_counters, std::array<int, kCounters>{});
}

void ShotState::Count(int systemBoard, Counter counter)
{
    const std::lock_guard lock(m_mutex);
    if (systemBoard >= 0 && systemBoard < std::ssize(m_counters))
        ++m_counters[systemBoard][counter];
}

int ShotState::CountOf(int systemBoard, Counter counter) const
{
    const std::lock_guard lock(m_mutex);
    return systemBoard >= 0 && systemBoard < std::ssize(m_counters) ? m_counters[systemBoard][counter] : 0;
}

void ShotState::SetTriggerTime(const LocalTime& time)
{
    const std::lock_guard lock(m_mutex);
    m_triggerTime = time;
    m_triggerTimeTaken = false;
}

std::optional<LocalTime> ShotState::TakeTriggerTime()
{
    const std::lock_guard lock(m_mutex);
    if (std::exchange(m_triggerTimeTaken, true))
        return std::nullopt;
    return m_triggerTime;
}

std::optional<LocalTime> ShotState::TriggerTime() const
{
    const std::lock_guard lock(m_mutex);
    return m_triggerTime;
}
