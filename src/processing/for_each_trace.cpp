#include "processing/for_each_trace.h"

#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <vector>

void ForEachTrace(int traces, int samplesPerTrace, const std::function<void(int)>& work)
{
    // About a millisecond of work, against the tens of microseconds that a thread takes to start.
    constexpr std::int64_t kSamplesPerThread = 1 << 18;
    const std::int64_t threads =
        std::min<std::int64_t>(std::int64_t{traces} * samplesPerTrace / kSamplesPerThread, UsableCores());

    std::atomic<int> next = 0;
    const auto takeTraces = [&] {
        for (int trace = next++; trace < traces; trace = next++)
            work(trace);
    };
    std::vector<std::future<void>> others;
    for (std::int64_t i = 1; i < threads; ++i)
        others.push_back(std::async(takeTraces)); // deferred when no thread can be started
    takeTraces();
    for (auto& other : others)
        other.get();
}
