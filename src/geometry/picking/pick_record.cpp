#include "geometry/picking/pick_record.h"

#include "model/record/seis_data.h"

#include <algorithm>
#include <cmath>

int PickRecord::TimeToSample(double seconds) const
{
    if (intervalNs <= 0 || samples <= 0)
        return 0;
    const double sample = std::floor((seconds - delayMs / 1e3) * 1e9 / intervalNs + 0.99);
    return static_cast<int>(std::clamp(sample, 0.0, static_cast<double>(samples - 1)));
}

PickRecord CopyForPicking(const CSeisData& record, const CSeisData& processed)
{
    PickRecord copy;
    const auto lock = record.Lock();
    copy.samples = std::min(record.m_nSamples, processed.m_nSamples);
    copy.intervalNs = record.GetSampleIntervalNs();
    copy.delayMs = record.m_nDelayMs;
    copy.sourceLocation = record.m_fSourceLocation;
    copy.metric = record.m_bMetric;
    copy.state = record.GetDataState();
    copy.fileName = record.m_FileName;
    copy.fileNumber = record.m_nFileNumber;
    copy.lineId = record.m_LineId;
    const int traces = std::min({record.m_nChannels, record.AllocatedChannels(), processed.AllocatedChannels()});
    for (int trace = 0; trace < traces; ++trace) {
        PickRecord::Trace t;
        t.channel = record.GetChannelNumber(trace);
        t.flags = record.m_ChannelFlags.at(static_cast<std::size_t>(trace));
        t.location = record.m_ReceiverLocations.at(static_cast<std::size_t>(trace));
        t.scale = record.m_ScaleFactors.at(static_cast<std::size_t>(trace));
        const std::span<const float> samples = processed.GetTraceData(trace);
        t.samples.assign(samples.begin(),
                         samples.begin() + std::min<std::ptrdiff_t>(copy.samples, std::ssize(samples)));
        copy.traces.push_back(std::move(t));
    }
    return copy;
}
