#include "processing/commands/simple_filters.h"

#include "processing/processing_block.h"
#include "processing/step_size.h"
#include "processing/trace_operations.h"

#include <fmt/printf.h>

#include <algorithm>

std::string CScaleFilter::GetDescription() const
{
    return DescribedOnChannels(fmt::sprintf(" (Scale Factor= %g)", m_lfScaleFactor));
}

std::optional<std::string> CScaleFilter::GetParam1Text() const
{
    return fmt::sprintf("Scale Factor : %g", m_lfScaleFactor);
}

void CScaleFilter::ApplyToChannel(const ProcessingBlock&, int, std::span<float> samples) const
{
    for (float& sample : samples)
        sample = static_cast<float>(sample * m_lfScaleFactor);
}

unsigned CScaleFilter::AppliedFlag() const
{
    return Applied::kScale;
}

ParameterList CScaleFilter::Parameters()
{
    return Joined(CGenericFilter::Parameters(), {{"m_lfScaleFactor", &m_lfScaleFactor}});
}

std::vector<std::string> CScaleFilter::DumpLines() const
{
    return Joined(CGenericFilter::DumpLines(), {fmt::sprintf("m_lfScaleFactor=  %f", m_lfScaleFactor)});
}

bool CScaleFilter::StepParam1(int steps)
{
    return Change(m_lfScaleFactor, m_lfScaleFactor + StepSize(m_lfScaleFactor, steps));
}

std::string CSumChannel::GetDescription() const
{
    return DescribedOnChannels(fmt::sprintf(" (Destination Channel= %d)", m_iDestinationChannel));
}

bool CSumChannel::IsValidBlock(const ProcessingBlock& block) const
{
    return CGenericFilter::IsValidBlock(block) && m_iDestinationChannel <= block.GetMaxChannelNumber() &&
           !(m_ChannelSelect.IsSelected(m_iDestinationChannel) && block.GetInputTrace(m_iDestinationChannel).empty());
}

bool CSumChannel::ProcessBlock(ProcessingBlock& block)
{
    const auto traces = SelectedTraces(block);
    if (traces && traces->empty())
        return true;
    const auto destination = block.GetOutputTrace(m_iDestinationChannel);
    if (!traces || destination.empty())
        return false;

    std::vector<double> sum(destination.size());
    for (int trace : *traces)
        std::ranges::transform(sum, block.OutputAt(trace), sum.begin(), std::plus<double>());
    std::ranges::transform(sum, destination.begin(), [](double value) { return static_cast<float>(value); });
    return true;
}

unsigned CSumChannel::AppliedFlag() const
{
    return Applied::kSum;
}

ParameterList CSumChannel::Parameters()
{
    return Joined(CGenericFilter::Parameters(), {{"m_iDestinationChannel", &m_iDestinationChannel}});
}

std::vector<std::string> CSumChannel::DumpLines() const
{
    return Joined(CGenericFilter::DumpLines(), {fmt::sprintf("m_iDestinationChannel=  %d", m_iDestinationChannel)});
}

CPlainFilter::CPlainFilter(const char* displayName, unsigned appliedFlag, Operation operation)
    : m_displayName(displayName), m_appliedFlag(appliedFlag), m_operation(operation)
{}

CMaximizeFilter::CMaximizeFilter() : CPlainFilter("Maximize Filter", Applied::kMaximize, MaximizeTrace) {}

CTimeShiftFilter::CTimeShiftFilter() : CPlainFilter("Time Shift Filter", Applied::kTimeShift, MirrorPilotAboutCentre) {}

CZeroFilter::CZeroFilter()
    : CPlainFilter("Zero Filter", Applied::kZero, [](std::span<float> samples) { std::ranges::fill(samples, 0.0f); })
{}
