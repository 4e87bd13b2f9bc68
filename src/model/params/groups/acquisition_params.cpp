#include "model/params/groups/acquisition_params.h"

#include "model/config/init_info.h"

#include <algorithm>
#include <cmath>

namespace {

bool SelectFilter(int index, const CInitInfo& system, CFilt& filter, int& filterIndex)
{
    if (index < 0 || index >= system.GetNumFilters() || !filter.Parse(system.GetFilterFileName(index)))
        return false;
    filterIndex = index;
    return true;
}

} // namespace

std::vector<std::uint32_t> AcquisitionParams::StandardSampleIntervals()
{
    return {kSampleIntervalsNs.begin(), kSampleIntervalsNs.end()};
}

double AcquisitionParams::GetSampleIntervalNsForIndex(int index) const
{
    constexpr double kShortestWholeInterval = 31250;
    if (m_SampleIntervals.empty())
        return 0;
    const double interval = m_SampleIntervals[std::clamp<int>(index, 0, std::ssize(m_SampleIntervals) - 1)];
    return interval < kShortestWholeInterval ? 1e9 / std::floor(1e9 / interval) : interval;
}

float AcquisitionParams::GetSampleRateHzForIndex(int index) const
{
    const double interval = GetSampleIntervalNsForIndex(index);
    return interval > 0 ? static_cast<float>(1e9 / interval) : 0;
}

double AcquisitionParams::SamplesToSeconds(int samples) const
{
    // Every rate of the table is exact as a float, which the shortest interval is not.
    const double rate = GetSampleRateHzForIndex(m_nSRateNdx);
    return rate > 0 ? samples / rate : 0;
}

int AcquisitionParams::SecondsToSamples(double seconds) const
{
    constexpr double kLimit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(seconds * GetSampleRateHzForIndex(m_nSRateNdx) + 0.5, -kLimit, kLimit));
}

bool AcquisitionParams::SetFilter1Index(int index, const CInitInfo& system)
{
    return SelectFilter(index, system, m_Filt1, m_nFilt1Ndx);
}

bool AcquisitionParams::SetFilter2Index(int index, const CInitInfo& system)
{
    return SelectFilter(index, system, m_Filt2, m_nFilt2Ndx);
}

bool AcquisitionParams::IsStackComplete() const
{
    if (m_bSendPreviewData)
        return m_nClateMode == StackMode::Replace || m_iStackCount > m_nStackLim;
    return m_iStackCount >= m_nStackLim;
}
