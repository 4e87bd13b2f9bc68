#include "support/records/test_records.h"

#include <cmath>

float TestSignal(int trace, int sample)
{
    return static_cast<float>(1000.0 * (trace + 1) * std::sin(0.05 * sample + trace));
}

std::unique_ptr<CSeisData> MakeTestRecord(int channels, int samples, int intervalNs, const SampleFunction& signal)
{
    auto record = std::make_unique<CSeisData>();
    EXPECT_TRUE(record->Create(samples, channels));
    record->m_nChannels = channels;
    record->m_nSamples = samples;
    record->m_nSampleIntervalNs = intervalNs;
    record->UpdateSpectrumLayout();
    record->SetDataState(DataState::Unsaved);
    for (int trace = 0; trace < channels; ++trace) {
        record->m_ChannelFlags[trace] = ChannelFlag::kPresent;
        record->m_StackCounts[trace] = 1;
        record->m_PreampGainsDb[trace] = 24;
        for (int sample = 0; float& value : record->GetTraceData(trace))
            value = signal(trace, sample++);
    }
    return record;
}

std::vector<float> TraceOf(const CSeisData& record, int trace)
{
    const auto samples = record.GetTraceData(trace);
    return {samples.begin(), samples.end()};
}
