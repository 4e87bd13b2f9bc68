#pragma once

#include <atomic>
#include <mutex>
#include <utility>

// Keeps the status polling off the network during an upload, without ever stopping it in the middle of a command.
class PollingGate {
public:
    using Hold = std::unique_lock<std::recursive_mutex>;

    // While one lives no poll begins; the one under way may still end. Any thread, and it need not be the same one
    // that ends it.
    class Suspension {
    public:
        explicit Suspension(PollingGate& gate) : m_gate(&gate) { ++m_gate->m_suspended; }
        Suspension(Suspension&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Suspension& operator=(Suspension&&) = delete;
        ~Suspension()
        {
            if (m_gate)
                --m_gate->m_suspended;
        }

    private:
        PollingGate* m_gate;
    };

    // Waits for the poll under way; no other begins while the result lives.
    [[nodiscard]] Hold Pause() { return Hold(m_mutex); }
    // For as long as a dialog is open, such as the loader update; `Pause` then waits for the poll under way.
    [[nodiscard]] Suspension Suspend() { return Suspension(*this); }
    // For the polling thread, around each poll. False while paused or suspended.
    [[nodiscard]] Hold TryPoll()
    {
        if (m_suspended > 0)
            return {};
        return Hold(m_mutex, std::try_to_lock);
    }

private:
    std::recursive_mutex m_mutex;
    std::atomic<int> m_suspended = 0;
};
