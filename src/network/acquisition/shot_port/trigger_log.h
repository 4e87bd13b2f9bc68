#pragma once

#include "core/logging/debug_switches.h"
#include "core/logging/error_log.h"

// A time-stamped line of error.log, under one of the trigger switches.
template <class... Args>
void TriggerLog(DebugTrace level, const char* format, const Args&... args)
{
    const TraceTargets targets = DebugTargets(level);
    if (targets)
        WriteErrorLog(true, targets.display, targets.log, format, args...);
}
