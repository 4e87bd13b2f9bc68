#pragma once

// The record of the interactive bounce test, from the cable set's bouncesample, bouncereclen and bouncedelay.

#include <optional>
#include <string>
#include <variant>

class CInitInfo;
class CParams;

struct BounceRecordPlan {
    int sampleRateIndex = 4;
    double sampleIntervalUs = 250;
    int samples = 0;
    int delayMs = 0; // negative: the record starts before the trigger
};

// The record that the parameters' cable set asks for, or the operator's message when the boards cannot take it: an
// interval that is not one of theirs would record at another rate than the fit reads, and a record longer than the data
// buffers would not fit in them. Nothing is sent to the boards before this has agreed.
std::variant<BounceRecordPlan, std::string> PlanBounceRecord(const CParams& params, const CInitInfo& config);

// The bounce test's acquisition: one record at the plan's rate and length, stacked once and not saved, with the ADC
// high-pass off so the release's step reaches the fit.
void SetBounceTestValues(CParams& params, const BounceRecordPlan& plan);
