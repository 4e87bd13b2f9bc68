#include "platform/cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

int UsableCores()
{
    // One set holds 1024 processors; a larger machine's kernel asks for a wider mask.
    for (std::size_t sets = 1; sets <= 64; sets *= 2) {
        std::vector<cpu_set_t> mask(sets);
        const std::size_t bytes = sets * sizeof(cpu_set_t);
        CPU_ZERO_S(bytes, mask.data());
        if (sched_getaffinity(0, bytes, mask.data()) == 0)
            return std::max(CPU_COUNT_S(bytes, mask.data()), 1);
        if (errno != EINVAL)
            break;
    }
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}
