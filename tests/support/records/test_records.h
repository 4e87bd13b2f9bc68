#pragma once

#include "model/record/seis_data.h"

#include <functional>
#include <memory>

using SampleFunction = std::function<float(int trace, int sample)>;

// 1000 (trace + 1) sin(0.05 sample + trace).
float TestSignal(int trace, int sample);

// An unsaved record of seismic channels 1, 2, ..., each stacked once at 24 dB.
std::unique_ptr<CSeisData> MakeTestRecord(int channels, int samples, int intervalNs = 250'000,
                                          const SampleFunction& signal = TestSignal);

// A copy of a trace, for GoogleMock's container matchers.
std::vector<float> TraceOf(const CSeisData& record, int trace);
