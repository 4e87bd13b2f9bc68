#pragma once

#include "platform/clock.h"

#include <utility>

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.Release()) {}
    Descriptor& operator=(Descriptor other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~Descriptor();

    explicit operator bool() const { return m_descriptor >= 0; }
    int Get() const { return m_descriptor; }
    int Release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

// A descriptor that is readable between Raise() and Clear(). Polled beside another, it lets any thread end the wait.
class WakeUp {
public:
    WakeUp();

    void Raise();
    void Clear();
    int Get() const { return m_descriptor.Get(); }

private:
    Descriptor m_descriptor;
};

enum class WaitResult { Ready, Woken, TimedOut };

// Ready also when the descriptor has failed or its peer has gone: the read that follows tells.
WaitResult WaitUntilReadable(int descriptor, const WakeUp& wakeUp, Clock::duration timeout = kForever);
