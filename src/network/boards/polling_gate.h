#pragma once

#include <mutex>

// Keeps the status polling off the network during an upload, without ever stopping it in the middle of a command.
class PollingGate {
public:
    using Hold = std::unique_lock<std::recursive_mutex>;

    // Waits for the poll under way; no other begins while the result lives.
    [[nodiscard]] Hold Pause() { return Hold(m_mutex); }
    // For the polling thread, around each poll. False while paused.
    [[nodiscard]] Hold TryPoll() { return Hold(m_mutex, std::try_to_lock); }

private:
    std::recursive_mutex m_mutex;
};
