// A record's time and frequency axes.

#include "model/record/seis_data.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int kShortestExactIntervalNs = 31250;
constexpr float kOutsideRecordSec = 1000.0f;

float Peak(std::span<const float> values, int first, int end)
{
    // Four peaks kept apart, so that the comparisons need not wait on each other; a not-a-number is passed over.
    float peak[4] = {};
    const int last = std::min(end, static_cast<int>(values.size()));
    int i = std::max(first, 0);
    for (; i + 4 <= last; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            peak[lane] = std::max(peak[lane], std::abs(values[i + lane]));
    for (; i < last; ++i)
        peak[0] = std::max(peak[0], std::abs(values[i]));
    return std::max({peak[0], peak[1], peak[2], peak[3]});
}

// Truncates into 0 .. limit, whatever the value is.
int IndexWithin(double value, int limit)
{
    return value > 0 ? static_cast<int>(std::min<double>(value, limit)) : 0;
}

} // namespace

double CSeisData::GetSampleIntervalNs() const
{
    if (m_nSampleIntervalNs >= kShortestExactIntervalNs || m_nSampleIntervalNs <= 0)
        return m_nSampleIntervalNs;
    return 1e9 / (1'000'000'000 / m_nSampleIntervalNs);
}

double CSeisData::GetRecordLengthSec() const
{
    return m_nSamples * GetSampleIntervalNs() / 1e9;
}

float CSeisData::GetRecordEndTime() const
{
    return static_cast<float>((m_nSamples - 1.0) * m_nSampleIntervalNs / 1e9 + m_nDelayMs / 1e3);
}

float CSeisData::SampleToTime(int sample) const
{
    if (sample < 0)
        return -kOutsideRecordSec;
    if (sample > m_nSamples)
        return kOutsideRecordSec;
    return static_cast<float>(1e-9 * m_nSampleIntervalNs * sample + m_nDelayMs / 1e3);
}

int CSeisData::TimeToSample(double seconds) const
{
    if (m_nSampleIntervalNs <= 0)
        return 0;
    return IndexWithin((seconds - m_nDelayMs / 1e3) * 1e9 / m_nSampleIntervalNs + 0.99, m_nSamples);
}

int CSeisData::ClipTimeWindow(float& start, float& end, int& firstSample) const
{
    const auto firstTime = static_cast<float>(m_nDelayMs / 1e3);
    const float lastTime = GetRecordEndTime();
    if (start > lastTime || end < firstTime || end < start)
        return 0;
    start = std::max(start, firstTime);
    end = std::min(end, lastTime);
    firstSample = TimeToSample(start);
    return std::min(TimeToSample(end) + 1, m_nSamples) - firstSample;
}

float CSeisData::GetPeakInTimeWindow(float start, float end, int trace) const
{
    if (trace < 0 || trace >= AllocatedChannels())
        return 0.0f;
    return Peak(GetTraceData(trace), TimeToSample(start), TimeToSample(end));
}

int CSeisData::GetFftLength(int samples) const
{
    const unsigned length = std::bit_ceil(static_cast<unsigned>(std::max(samples, 1)));
    return static_cast<int>(length > static_cast<unsigned>(m_nAllocatedSamples) ? length / 2 : length);
}

void CSeisData::UpdateSpectrumLayout()
{
    m_nFftLength = GetFftLength(m_nSamples);
    const double periodNs = static_cast<double>(m_nSampleIntervalNs) * m_nFftLength;
    m_fFrequencyStep = periodNs > 0 ? static_cast<float>(1e9 / periodNs) : 0.0f;
}

int CSeisData::FrequencyToBin(float hz) const
{
    return m_fFrequencyStep > 0 ? IndexWithin(hz / m_fFrequencyStep, m_nFftLength / 2) : 0;
}

int CSeisData::ClipFrequencyWindow(float& low, float& high, int& firstBin) const
{
    if (m_nSampleIntervalNs <= 0)
        return 0;
    const auto nyquist = static_cast<float>(5e8 / m_nSampleIntervalNs);
    if (low > nyquist || high < 0 || high < low)
        return 0;
    low = std::max(low, 0.0f);
    high = std::min(high, nyquist);
    firstBin = FrequencyToBin(low);
    return std::min(m_nFftLength / 2, FrequencyToBin(high) + 1) - firstBin;
}

float CSeisData::GetPeakInBand(float low, float high, int trace) const
{
    if (trace < 0 || trace >= AllocatedChannels() || !HasSamples(trace))
        return 0.0f;
    // A bin of no energy is minus infinity in dB: the peak is the largest finite magnitude.
    const std::span<const float> bins = TraceBuffer(trace);
    float peak = 0;
    const int end = std::min(FrequencyToBin(high), static_cast<int>(bins.size()));
    for (int bin = std::max(FrequencyToBin(low), 0); bin < end; ++bin)
        if (std::isfinite(bins[static_cast<std::size_t>(bin)]))
            peak = std::max(peak, std::abs(bins[static_cast<std::size_t>(bin)]));
    return peak;
}
