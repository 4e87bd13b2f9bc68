#pragma once

#include "core/operator/messages.h"
#include "model/params/groups/alarm_params.h"

// Raises an alarm on the outputs that the survey has switched on for it.
template <class... Args>
void RaiseAlarm(const AlarmParams& params, AlarmCode code, const char* format, const Args&... args)
{
    const AlarmSwitches& on = params.Alarm(code);
    RaiseAlarm(code, on.visualWarn, on.sound, on.phone, format, args...);
}

// The same for a text that is already made.
inline void RaiseAlarmText(const AlarmParams& params, AlarmCode code, std::string_view text)
{
    const AlarmSwitches& on = params.Alarm(code);
    RaiseAlarmText(code, on.visualWarn, on.sound, on.phone, text);
}

// A record that was to be kept has not been, whether the disk, the tape or the stack let it go.
inline void RaiseDataNotSaved(const AlarmParams& params)
{
    RaiseAlarm(params, AlarmCode::DataNotSaved, "ALARM: Data not saved!!!");
}
