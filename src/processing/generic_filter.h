#pragma once

#include "processing/channel_select.h"
#include "processing/generic_cmd.h"

#include <span>

// A command that works trace by trace on the selected channels. It always works in the block's output buffers, where
// the other channels, and all channels of a disabled filter, keep their input samples.
class CGenericFilter : public CGenericCmd {
public:
    ApplyResult Apply(ProcessingBlock& block) override;

    CChannelSelect m_ChannelSelect;

protected:
    // Filters one trace in place. The traces of a large block are filtered on several threads at once.
    virtual void ApplyToChannel(const ProcessingBlock&, int /*trace*/, std::span<float> /*samples*/) const {}
    // The bit that the filter sets in the block's applied flags.
    virtual unsigned AppliedFlag() const { return 0; }

    bool IsValidBlock(const ProcessingBlock& block) const override;
    bool ProcessBlock(ProcessingBlock& block) override;
    bool EndApply(ProcessingBlock& block) override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 2; }
    std::vector<std::string> DumpLines() const override;

    // The indexes of the selected traces; nothing when one of them has no buffer.
    std::optional<std::vector<int>> SelectedTraces(const ProcessingBlock& block) const;
    // Such as "Enable  -Zero Filter On 24 Channels", followed by `details`.
    std::string DescribedOnChannels(const std::string& details = {}) const;
};
