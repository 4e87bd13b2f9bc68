#pragma once

#include "core/operator/progress_sink.h"
#include "platform/clock.h"

#include <fmt/printf.h>

#include <functional>
#include <memory>
#include <mutex>

// The start-up or shutdown progress as the network's threads see it. While none is attached, texts go nowhere and
// nothing is ever cancelled.
class NetworkProgress {
public:
    // Null detaches. On return no other thread is using the sink that was attached before.
    void Attach(ProgressSink* sink);

    void Status(const char* format, const auto&... args) const
    {
        Put(&ProgressSink::ShowStatus, fmt::sprintf(format, args...));
    }
    void StatusOnly(const char* format, const auto&... args) const
    {
        Put(&ProgressSink::ShowStatusOnly, fmt::sprintf(format, args...));
    }
    void Line(const char* format, const auto&... args) const
    {
        Put(&ProgressSink::AddLine, fmt::sprintf(format, args...));
    }
    void Blank() const { Put(&ProgressSink::AddPlainLine, ""); }

    bool IsCancelled() const;
    // True when the operator cancelled.
    bool WaitWhilePaused() const;

    // These two keep the dialog alive meanwhile. A cancel cuts the sleep short and makes it return false.
    bool Sleep(Clock::duration time) const;
    // Runs work(0) to work(count - 1), each on a thread of its own, and returns how many could be started.
    int RunInParallel(int count, const std::function<void(int)>& work) const;

private:
    std::shared_ptr<ProgressSink> Sink() const;
    void Put(void (ProgressSink::*put)(std::string_view), const std::string& text) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<ProgressSink> m_sink; // owns nothing: it counts the calls under way
};

inline long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::Now() - start).count();
}
