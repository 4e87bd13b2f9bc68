#pragma once

#include "core/operator/progress_sink.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Keeps the lines that a progress dialog would list.
class RecordedProgress : public ProgressSink {
public:
    void ShowStatus(std::string_view text) override { AddLine(text); }
    void ShowStatusOnly(std::string_view) override {}
    void AddPlainLine(std::string_view text) override { AddLine(text); }
    bool IsCancelled() override { return cancelled; }
    bool WaitWhilePaused() override { return cancelled; }

    void AddLine(std::string_view text) override
    {
        if (onLine)
            onLine(text);
        const std::scoped_lock lock(m_mutex);
        m_lines.emplace_back(text);
    }

    std::vector<std::string> Lines() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_lines;
    }

    std::ptrdiff_t Count(std::string_view part) const
    {
        return std::ranges::count_if(Lines(),
                                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    void Clear()
    {
        const std::scoped_lock lock(m_mutex);
        m_lines.clear();
    }

    std::atomic<bool> cancelled = false;
    // Lets a test act at a certain step. Runs on the reporting thread.
    std::function<void(std::string_view)> onLine;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
