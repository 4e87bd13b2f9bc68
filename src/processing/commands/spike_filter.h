#pragma once

#include "processing/generic_filter.h"

// Turns each selected trace into a spike train; see SpikeTrace.
class CSpikeFilter : public CGenericFilter {
public:
    std::string GetDisplayName() const override { return "Spike Filter"; }
    std::string GetDescription() const override;
    std::optional<std::string> GetParam1Text() const override;
    std::optional<std::string> GetParam2Text() const override;

    double m_lfThresholdInMV = 0;
    double m_lfHoldoffTimeInMs = 70;

protected:
    void ApplyToChannel(const ProcessingBlock& block, int trace, std::span<float> samples) const override;
    unsigned AppliedFlag() const override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 3; }
    std::vector<std::string> DumpLines() const override;
    bool StepParam1(int steps) override { return Step(m_lfThresholdInMV, steps); }
    bool StepParam2(int steps) override { return Step(m_lfHoldoffTimeInMs, steps); }

private:
    static bool Step(double& parameter, int steps);
};
