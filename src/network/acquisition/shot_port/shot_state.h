#pragma once

#include "platform/clock.h"
#include "platform/event.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// What the boards have said about the shot under way, for the whole system. The shot data port of every line writes
// it; the shot worker, the noise monitor, the status polling and the survey document read it. Flags are single words:
// readers only test them.
class ShotState {
public:
    // The per-shot packet counts of each board, cleared for every board when any board reports a trigger.
    enum Counter { Data, Aborted, Resuming, Triggered, Header, Status, TriggerEnable, kCounters };

    explicit ShotState(int boards = 0) { Resize(boards); }

    // All boards of the system, repeaters included.
    void Resize(int boards);
    int Boards() const;

    // Every board is counted as not yet ready. Gives the number of boards.
    int ResetTriggerEnableFlags();
    // True once, for the trigger-enable that was the last one missing.
    bool ClearTriggerEnable(int systemBoard);

    void ClearCounters();
    void Count(int systemBoard, Counter counter);
    int CountOf(int systemBoard, Counter counter) const;

    // The local time at which a board last reported the trigger. The next record takes it once; statuses of the shot
    // are stamped with it for as long as it stands.
    void SetTriggerTime(const LocalTime& time);
    std::optional<LocalTime> TakeTriggerTime();
    std::optional<LocalTime> TriggerTime() const;

    std::atomic<bool> readyForTrigger = false;
    std::atomic<bool> triggered = false; // a trigger came, and no header yet
    std::atomic<bool> dataTransfer = false;
    std::atomic<bool> pilotReception = false;
    std::atomic<bool> pilotThread = false;
    std::atomic<bool> pilotDone = false;
    std::atomic<int> stackCountOfLastTrigger = 0;
    std::atomic<std::int64_t> storedPackets = 0;

    // Each lets one waiter through, and holds at most one signal.
    Event triggerDetected;
    Event transferStarted;
    Event noiseIsReady;
    Event readyForTriggerSignal;
    Event resuming;
    // A board gave up the shot.
    Event aborted;

private:
    mutable std::mutex m_mutex;
    std::vector<bool> m_triggerEnablePending;
    std::vector<std::array<int, kCounters>> m_counters;
    std::optional<LocalTime> m_triggerTime;
    bool m_triggerTimeTaken = false;
};
