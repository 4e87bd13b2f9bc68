#pragma once

class CInitInfo;
class CParams;

// Whether a channel of the system is an aux, pilot, wacker or inactive one, which the geophone and line tests leave
// out.
bool AnyChannelNotTested(const CParams& params, const CInitInfo& config);

// The question asked before such a test, when there is one.
inline constexpr const char* kUntestedChannelsQuestion =
    "WARNING: INACTIVE,AUX,WACKER AND PILOT CHANNELS WILL NOT BE TESTED.  CONTINUE?";
