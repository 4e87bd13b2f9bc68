#pragma once

class CInitInfo;
class CParams;

// Whether a channel of the system is an aux, pilot, wacker or inactive one, which the geophone and line tests leave
// out.
bool AnyChannelNotTested(const CParams& params, const CInitInfo& config);
