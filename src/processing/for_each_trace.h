#pragma once

#include <functional>

// Calls `work` once for each index below `traces` and returns when all are done. A block large enough to repay it is
// spread over the cores, so the calls must not depend on each other. An exception of `work` is passed on.
void ForEachTrace(int traces, int samplesPerTrace, const std::function<void(int)>& work);

// The threads that ForEachTrace runs such a block on, the caller's among them: at least 1, at most UsableCores().
int TraceThreads(int traces, int samplesPerTrace);
