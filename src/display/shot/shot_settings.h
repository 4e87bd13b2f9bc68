#pragma once

#include "model/params/records/disp_params.h"

class CParams;
class CSeisData;

// The shot window's settings as the parameter set holds them, in the record that travels with a settings command.
DispParams FillShotDispParams(const CParams& params);

// Where the shot window's time window may lie: the record's span, or for an empty record the acquisition's.
struct ShotTimeSpan {
    float lower = 0;
    float upper = 0;
    float sampleInterval = 0.001f; // the smallest window
};
ShotTimeSpan ShotTimeSpanOf(const CSeisData* record, const CParams& params);

// The keys of the shot window that move or zoom its time window, and those that open a gain dialog.
enum class ShotKey { PageUp, PageDown, Up, Down, Left, Right, Minus, Other };
ShotKey ShotKeyOf(int qtKey);

struct ShotKeyResult {
    bool settingsChanged = false; // the parameter set changed and the window must be told
    int frameCommand = 0;         // a command for the main frame, or 0
};

// Applies a key to the parameter set's shot window settings.
ShotKeyResult ApplyShotKey(ShotKey key, CParams& params, const ShotTimeSpan& span);

// The settings that the keys change, of the shot window or another trace window.
struct TraceKeyFields {
    float& start;
    float& end;
    bool& clip;
    bool agcOrNormalise; // the gain keys open the gain style dialog, and not the gain adjustment
    bool clipToggles;
};
ShotKeyResult ApplyTraceKey(ShotKey key, const TraceKeyFields& fields, const ShotTimeSpan& span);
