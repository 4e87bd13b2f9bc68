#pragma once

#include "platform/descriptor.h"

#include <filesystem>
#include <stop_token>

// Tells when a file in a folder has been written and closed, or moved into it.
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);

    explicit operator bool() const { return m_watching; }
    // Ready when that happened since the last wait; Woken after Wake() or when the thread is asked to stop.
    WaitResult Wait(Clock::duration timeout = kForever, std::stop_token stop = {});
    // From any thread: ends the current or the next wait.
    void Wake() { m_wakeUp.Raise(); }

private:
    Descriptor m_changes;
    WakeUp m_wakeUp;
    bool m_watching;
};
