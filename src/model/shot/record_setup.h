#pragma once

// Fits a record to the parameter set. Buffers are never reallocated here, because windows may be drawing from them:
// the record takes as many channels and samples as it has room for.

class CInitInfo;
class CParams;
class CSeisData;

// Rebuilds the channel table and the acquisition values of the header, unless a saver holds the record.
void setDefaultParams(CSeisData& record, const CParams& params, const CInitInfo& system);

// Memory clear: only frozen channels keep their stack.
void ClearRecord(CSeisData& record, const CParams& params, const CInitInfo& system);

// After channels were switched on or off: moves each trace to its channel's new place, then as setDefaultParams.
void RemapChannels(CSeisData& record, const CParams& params, const CInitInfo& system);
// The parameter set's side of that: a channel that is no longer recorded has lost its stack, so it cannot stay frozen.
void UnfreezeUnrecordedChannels(CParams& params);

// The header values that a cleared record and a new shot both take from the settings.
void CopyRecordingSettings(CSeisData& record, const CParams& params, const CInitInfo& system);
