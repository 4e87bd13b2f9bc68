#include "processing/for_each_trace.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The first `count` cores of those that this thread may run on, or fewer when it has fewer.
cpu_set_t FirstCores(int count)
{
    cpu_set_t allowed, chosen;
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return chosen;
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &chosen);
    return chosen;
}

} // namespace

// A thread held to fewer cores than the machine has, as under taskset or a container's limit, starts no more threads
// than it may run on.
TEST(ForEachTrace, UsesNoMoreThreadsThanTheCoresItMayRunOn)
{
    for (const int cores : {1, 2}) {
        std::set<std::thread::id> threads;
        int calls = 0, allowed = 0;
        std::thread([&] {
            const cpu_set_t mask = FirstCores(cores);
            allowed = CPU_COUNT(&mask);
            ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
            EXPECT_EQ(TraceThreads(64, 1 << 20), allowed);
            std::mutex lock;
            // A block large enough to be shared out over the cores, with calls long enough for all to join in.
            ForEachTrace(64, 1 << 20, [&](int) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const std::scoped_lock held(lock);
                threads.insert(std::this_thread::get_id());
                ++calls;
            });
        }).join();
        EXPECT_EQ(calls, 64);
        EXPECT_GE(threads.size(), 1u);
        EXPECT_LE(static_cast<int>(threads.size()), allowed) << cores << " cores";
    }
}

// The caller returns once every trace is done and no call is running any more, and passes on a call's failure only
// then: a helper that starts late must find nothing of the caller's to touch. So too for a block small enough to be
// done on the caller's thread alone.
TEST(ForEachTrace, ReturnsWhenEveryTraceIsDoneAndPassesAFailureOn)
{
    for (const auto& [samples, fails] : {std::pair{1 << 16, false}, {1 << 16, true}, {16, false}, {16, true}}) {
        constexpr int kTraces = 200;
        std::vector<std::atomic<int>> calls(kTraces);
        std::atomic<int> running = 0;
        const auto run = [&] {
            ForEachTrace(kTraces, samples, [&](int trace) {
                ++running;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++calls[trace];
                --running;
                if (fails && trace == 20)
                    throw std::runtime_error("trace 20");
            });
        };
        if (fails) {
            EXPECT_THROW(run(), std::runtime_error);
        } else {
            EXPECT_NO_THROW(run());
        }
        EXPECT_EQ(running, 0);
        int once = 0, more = 0;
        for (const auto& count : calls) {
            once += count == 1;
            more += count > 1;
        }
        EXPECT_EQ(more, 0);
        if (!fails) {
            EXPECT_EQ(once, kTraces) << samples << " samples";
        }
    }
}

// The helpers keep the rank of the thread that started them and serve every caller after it: a caller ranked below
// normal, such as a print, starts none, and its block is done all the same.
TEST(ForEachTrace, ACallerRankedBelowNormalStartsNoHelpers)
{
    std::jthread([] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10), 0);
        const auto caller = std::this_thread::get_id();
        std::mutex lock;
        std::set<int> helperRanks;
        std::atomic<int> done = 0;
        ForEachTrace(64, 1 << 16, [&](int) {
            if (std::this_thread::get_id() != caller) {
                const std::scoped_lock held(lock);
                helperRanks.insert(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
            }
            ++done;
        });
        EXPECT_EQ(done, 64);
        EXPECT_FALSE(helperRanks.contains(10)) << "a helper took the low rank of its starter";
    }).join();
}
