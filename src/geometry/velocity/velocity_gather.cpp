#include "geometry/velocity/velocity_gather.h"

#include "model/record/seis_data.h"
#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

float Within(float value, float low, float high)
{
    return value >= low ? std::min(value, high) : low; // not-a-number goes to the low end
}

} // namespace

int VelocityRange::TraceCount() const
{
    if (!(increment > 0))
        return 1;
    const double count = (static_cast<double>(end) - start) / increment + 1.5;
    return count >= 1 ? static_cast<int>(std::min<double>(count, 1e6)) : 1;
}

bool VelocityRange::FitTraceCount()
{
    if (TraceCount() <= kMaxVelocityTraces)
        return false;
    increment = (end - start) / (kMaxVelocityTraces - 1);
    return true;
}

VelocityRange VelocityRange::Bounded(VelocityRange stored)
{
    VelocityRange range;
    range.start = Within(stored.start, kLowest, kHighest);
    range.end = Within(stored.end, kLowest, kHighest);
    range.increment = Within(stored.increment, kSmallestIncrement, kHighest);
    if (range.end < range.start)
        std::swap(range.start, range.end);
    if (range.end < range.start + 1) {
        range.start = std::min(range.start, kHighest - 1);
        range.end = range.start + 1;
    }
    return range;
}

bool ComputeConstantVelocityStacks(const CSeisData& shot, CSeisData& gather, const VelocityRange& range,
                                   const NmoSettings& settings)
{
    // Nobody else locks the gather, which only the analysis holds.
    const auto shotLock = shot.Lock();
    const auto gatherLock = gather.Lock();
    const int traces = range.TraceCount();
    const int channels = shot.m_nChannels;
    const int samples = shot.m_nSamples;
    if (traces <= 0 || channels <= 0 || samples <= 0 || gather.m_nChannels < traces || gather.m_nSamples != samples ||
        gather.AllocatedChannels() < traces)
        return false;
    for (int trace = 0; trace < traces; ++trace)
        gather.m_ChannelNumbers[static_cast<std::size_t>(trace)] = static_cast<std::uint16_t>(trace + 1);

    std::atomic<int> next = 0;
    const auto work = [&] {
        std::vector<float> velocities(static_cast<std::size_t>(samples));
        std::vector<float> corrected(static_cast<std::size_t>(samples));
        const float share = 1.0f / static_cast<float>(channels);
        for (int trace = next++; trace < traces; trace = next++) {
            std::ranges::fill(velocities, range.VelocityOf(trace));
            const std::span<float> sum = gather.TraceBuffer(trace).first(static_cast<std::size_t>(samples));
            std::ranges::fill(sum, 0.0f);
            for (int channel = 0; channel < channels; ++channel) {
                shot.ApplyNmoCorrection(velocities, channel, corrected, settings);
                for (std::size_t sample = 0; sample < sum.size(); ++sample)
                    sum[sample] += corrected[sample] * share;
            }
        }
    };
    const int workers = std::min(UsableCores(), kMostVelocityWorkers);
    {
        std::vector<std::jthread> others;
        for (int more = 1; more < std::min(workers, traces); ++more)
            others.emplace_back(work);
        work();
    }
    gather.SetDataChanged(true);
    return true;
}
