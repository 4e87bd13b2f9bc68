#pragma once

#include "core/messages.h"
#include "model/params/groups/alarm_params.h"

// Raises an alarm on the outputs that the survey has switched on for it.
template <class... Args>
void RaiseAlarm(const AlarmParams& params, AlarmCode code, const char* format, const Args&... args)
{
    const AlarmSwitches& on = params.Alarm(code);
    RaiseAlarm(code, on.visualWarn, on.sound, on.phone, format, args...);
}
