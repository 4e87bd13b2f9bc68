#include "processing/commands/spike_filter.h"

#include "processing/processing_block.h"
#include "processing/step_size.h"
#include "processing/trace_operations.h"

#include <fmt/printf.h>

void CSpikeFilter::ApplyToChannel(const ProcessingBlock& block, int trace, std::span<float> samples) const
{
    SpikeTrace(samples, m_lfThresholdInMV / block.GetMvPerCount(trace),
               HoldoffInSamples(m_lfHoldoffTimeInMs, block.sampleIntervalNs));
}

unsigned CSpikeFilter::AppliedFlag() const
{
    return Applied::kSpike;
}

ParameterList CSpikeFilter::Parameters()
{
    return Joined(CGenericFilter::Parameters(),
                  {{"m_lfHoldoffTimeInMs", &m_lfHoldoffTimeInMs}, {"m_lfThresholdInMV", &m_lfThresholdInMV}});
}

std::vector<std::string> CSpikeFilter::DumpLines() const
{
    return Joined(CGenericFilter::DumpLines(), {fmt::sprintf("m_lfThresholdInMV=  %f", m_lfThresholdInMV),
                                                fmt::sprintf("m_lfHoldoffTimeInMs=  %f", m_lfHoldoffTimeInMs)});
}

std::string CSpikeFilter::GetDescription() const
{
    return DescribedOnChannels(fmt::sprintf(m_bCmdEnable ? " (Threshold=%g mV , Holdoff Time= %g ms)"
                                                         : "  (Threshold=%g mV , Holdoff Time= %g ms )",
                                            m_lfThresholdInMV, m_lfHoldoffTimeInMs));
}

std::optional<std::string> CSpikeFilter::GetParam1Text() const
{
    return fmt::sprintf("Threshold : %g mV", m_lfThresholdInMV);
}

std::optional<std::string> CSpikeFilter::GetParam2Text() const
{
    return fmt::sprintf("Holdoff Time: %g ms", m_lfHoldoffTimeInMs);
}

bool CSpikeFilter::Step(double& parameter, int steps)
{
    return Change(parameter, std::max(SteppedNotBelowZero(parameter, steps), 0.0));
}
