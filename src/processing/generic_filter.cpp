#include "processing/generic_filter.h"

#include "processing/for_each_trace.h"
#include "processing/processing_block.h"

#include <fmt/printf.h>

ApplyResult CGenericFilter::Apply(ProcessingBlock& block)
{
    const InPlaceScope inPlace(block);
    return CGenericCmd::Apply(block);
}

bool CGenericFilter::IsValidBlock(const ProcessingBlock& block) const
{
    return block.GetMaxChannelNumber() > 0 && block.sampleCount > 0;
}

bool CGenericFilter::ProcessBlock(ProcessingBlock& block)
{
    const auto traces = SelectedTraces(block);
    if (!traces)
        return false;
    ForEachTrace(static_cast<int>(traces->size()), block.sampleCount, [&](int i) {
        const int trace = (*traces)[i];
        ApplyToChannel(block, trace, block.OutputAt(trace));
    });
    return true;
}

bool CGenericFilter::EndApply(ProcessingBlock& block)
{
    block.appliedFlags |= AppliedFlag();
    return true;
}

std::optional<std::vector<int>> CGenericFilter::SelectedTraces(const ProcessingBlock& block) const
{
    std::vector<int> traces;
    for (int trace = 0; trace < block.GetTraceCount(); ++trace) {
        if (!m_ChannelSelect.IsSelected(block.GetChannelNumber(trace)))
            continue;
        if (block.OutputAt(trace).empty())
            return std::nullopt;
        traces.push_back(trace);
    }
    return traces;
}

ParameterList CGenericFilter::Parameters()
{
    return Joined(CGenericCmd::Parameters(), {{"m_ChannelSelect", &m_ChannelSelect}});
}

std::vector<std::string> CGenericFilter::DumpLines() const
{
    return Joined(CGenericCmd::DumpLines(), m_ChannelSelect.DumpLines());
}

std::string CGenericFilter::DescribedOnChannels(const std::string& details) const
{
    return Described(
        fmt::sprintf("%s On %d Channels%s", GetDisplayName(), m_ChannelSelect.GetTotalChannelToFilter(), details));
}
