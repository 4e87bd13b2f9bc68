#pragma once

#include "model/record/record_types.h"

#include <string>
#include <vector>

class CSeisData;

// A copy of the shown record for picking: the receivers and source from the record, the samples from what the shot
// window drew. The picking works on it alone, so a new shot may replace the record meanwhile.
struct PickRecord {
    struct Trace {
        int channel = 0; // 0: none
        unsigned flags = 0;
        float location = 0;
        float scale = 1; // millivolts per count
        std::vector<float> samples;
    };

    // Milliseconds.
    double IntervalMs() const { return intervalNs / 1e6; }
    float SampleToTime(int sample) const { return static_cast<float>(intervalNs * 1e-9 * sample + delayMs / 1e3); }
    // The sample at or just after a time, within the record.
    int TimeToSample(double seconds) const;
    int Samples() const { return samples; }
    double EndTime() const { return (samples - 1) * intervalNs * 1e-9 + delayMs / 1e3; }

    std::vector<Trace> traces;
    int samples = 0;
    double intervalNs = 0;
    int delayMs = 0;
    float sourceLocation = 0;
    bool metric = false;
    DataState state = DataState::MemoryClear;
    std::string fileName; // of a record read from a file
    int fileNumber = 0;
    std::string lineId;
};

// `processed` is what the window drew of `record`, or the record itself. The caller holds both.
PickRecord CopyForPicking(const CSeisData& record, const CSeisData& processed);
