#pragma once

#include "processing/generic_filter.h"
#include "processing/pilot_correlator.h"

// Correlates the selected traces with the pilot, which shortens the block by the pilot's length, and rates the pilot.
class CCorrelationFilter : public CGenericFilter {
public:
    // The pilot quality of the last block; -1 when there is none or the calibration factor is not above 0.
    double GetQcValue() const { return m_fPilotQualityCalibrationFactor > 0 ? m_qcValue : -1; }

    std::string GetDisplayName() const override { return "Correlation Filter"; }
    std::string GetDescription() const override;
    std::optional<std::string> GetParam1Text() const override;
    std::optional<std::string> GetParam2Text() const override;

    int m_iPilotChannel = -1; // 1-based
    float m_fPilotLenInSec = 0;
    float m_fPilotQualityCalibrationFactor = 1;
    bool m_bUseCurrentHardwarePilot = false; // each block then sets the pilot channel

protected:
    bool IsValidBlock(const ProcessingBlock& block) const override;
    bool CheckBlock(const ProcessingBlock& block) override;
    void ApplyToChannel(const ProcessingBlock&, int trace, std::span<float> samples) const override;
    bool EndApply(ProcessingBlock& block) override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 3; }
    std::vector<std::string> DumpLines() const override;
    bool StepParam1(int steps) override;
    bool StepParam2(int steps) override;

private:
    double m_qcValue = -1;

    // For the block in hand.
    std::optional<PilotCorrelator> m_correlator;
    int m_pilotTrace = -1;
    int m_pilotSamples = 0;
};
