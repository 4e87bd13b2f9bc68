#include "bench/support/yardstick.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

cpu_set_t ThreadCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof cores, &cores);
    return cores;
}

} // namespace

// A figure of one core and its yardstick must share a core: the code's threads and a Python child alike.
TEST(OneCore, HoldsOursAndThePythonYardstickToTheSameCore)
{
    std::thread([] {
        const cpu_set_t before = ThreadCores();
        const int core = BenchCore();
        ASSERT_TRUE(CPU_ISSET(core, &before));
        {
            const OneCore one;
            const cpu_set_t held = ThreadCores();
            EXPECT_EQ(CPU_COUNT(&held), 1);
            EXPECT_TRUE(CPU_ISSET(core, &held));
            int seen = -1;
            std::thread([&] { seen = sched_getcpu(); }).join();
            EXPECT_EQ(seen, core);
        }
        const cpu_set_t after = ThreadCores();
        EXPECT_TRUE(CPU_EQUAL(&before, &after));

        // Run from a thread that may use every core, the child is still held to the one, with one numeric thread.
        EXPECT_EQ(PythonSeconds("tests/bench/support/held_core.py"), core);
        const cpu_set_t afterChild = ThreadCores();
        EXPECT_TRUE(CPU_EQUAL(&before, &afterChild));
    }).join();
}
