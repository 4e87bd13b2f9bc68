#pragma once

// The gather of a velocity analysis: for each trial velocity, every channel of a shot corrected for normal moveout
// with that velocity, and the corrected traces averaged into one trace.

#include "model/record/velocity_function.h"

class CSeisData;

inline constexpr int kMaxVelocityTraces = 101;
// The threads that an analysis takes at most, leaving the rest of a large machine to the acquisition.
inline constexpr int kMostVelocityWorkers = 8;

// The trial velocities, m/s.
struct VelocityRange {
    static constexpr float kLowest = 300;
    static constexpr float kHighest = 7000;
    static constexpr float kSmallestIncrement = 1;

    float start = 1100;
    float end = 3000;
    float increment = 40;

    // One trace a velocity from the start to the end, the end rounded to the nearest step.
    int TraceCount() const;
    float VelocityOf(int trace) const { return start + increment * static_cast<float>(trace); }
    // At most kMaxVelocityTraces traces: a wider step when there would be more. True when the step changed.
    bool FitTraceCount();
    // Within the limits of the analysis, in order, the end at least 1 m/s above the start.
    static VelocityRange Bounded(VelocityRange stored);
};

// Makes trace a of `gather` the average of the shot's channels corrected with the velocity of trace a, and its channel
// number a + 1. The gather is a copy of the shot for range.TraceCount() channels. Both records are held, and are
// locked while it works; the work is shared among the processor's cores.
bool ComputeConstantVelocityStacks(const CSeisData& shot, CSeisData& gather, const VelocityRange& range,
                                   const NmoSettings& settings);
