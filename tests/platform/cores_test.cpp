#include "platform/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

// What the thread may run on, not what the machine has: a mask narrowed to one or two cores gives one or two.
TEST(UsableCores, AreThoseOfTheThreadsAffinity)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&allowed));
    for (const int cores : {1, 2}) {
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < cores; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                CPU_SET(cpu, &chosen);
        int seen = 0;
        std::thread([&] {
            if (sched_setaffinity(0, sizeof chosen, &chosen) == 0)
                seen = UsableCores();
        }).join();
        EXPECT_EQ(seen, CPU_COUNT(&chosen));
    }
}
