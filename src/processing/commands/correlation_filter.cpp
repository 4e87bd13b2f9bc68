#include "processing/commands/correlation_filter.h"

#include "processing/processing_block.h"
#include "processing/step_size.h"
#include "processing/trace_operations.h"

#include <fmt/printf.h>

bool CCorrelationFilter::IsValidBlock(const ProcessingBlock& block) const
{
    const int pilotSamples = PilotLengthInSamples(m_fPilotLenInSec, block.sampleIntervalNs);
    return CGenericFilter::IsValidBlock(block) && pilotSamples > 0 && pilotSamples < block.sampleCount &&
           m_iPilotChannel > 0 && !block.GetInputTrace(m_iPilotChannel).empty();
}

bool CCorrelationFilter::CheckBlock(const ProcessingBlock& block)
{
    m_qcValue = -1;
    if (m_bUseCurrentHardwarePilot)
        m_iPilotChannel = block.hardwarePilotChannel;
    if (!IsValidBlock(block))
        return false;
    m_pilotTrace = block.FindTrace(m_iPilotChannel);
    m_pilotSamples = PilotLengthInSamples(m_fPilotLenInSec, block.sampleIntervalNs);
    m_correlator.emplace(block.InputAt(m_pilotTrace).first(m_pilotSamples), block.sampleCount);
    return true;
}

void CCorrelationFilter::ApplyToChannel(const ProcessingBlock&, int trace, std::span<float> samples) const
{
    m_correlator->Correlate(trace == m_pilotTrace ? samples.first(m_pilotSamples) : samples, samples);
}

bool CCorrelationFilter::EndApply(ProcessingBlock& block)
{
    block.appliedFlags |= Applied::kCorrelation;
    block.outputSampleCount = m_correlator->GetOutputSampleCount();
    m_correlator.reset();
    m_qcValue = PilotQualityFromTrace(block.InputAt(m_pilotTrace).first(block.outputSampleCount),
                                      m_fPilotQualityCalibrationFactor);
    block.qcValue = GetQcValue();
    return true;
}

ParameterList CCorrelationFilter::Parameters()
{
    return Joined(CGenericFilter::Parameters(),
                  {{"m_iPilotChannel", &m_iPilotChannel},
                   {"m_fPilotLenInSec", &m_fPilotLenInSec},
                   {"m_fPilotQualityCalibrationFactor", &m_fPilotQualityCalibrationFactor},
                   {"m_bUseCurrentHardwarePilot", &m_bUseCurrentHardwarePilot}});
}

std::vector<std::string> CCorrelationFilter::DumpLines() const
{
    return Joined(CGenericFilter::DumpLines(),
                  {fmt::sprintf("m_bUseCurrentHardwarePilot=  %d", m_bUseCurrentHardwarePilot),
                   fmt::sprintf("m_iPilotChannel=  %d", m_iPilotChannel),
                   fmt::sprintf("m_fPilotLenInSec=  %f", m_fPilotLenInSec),
                   fmt::sprintf("m_fPilotQualityCalibrationFactor=  %f", m_fPilotQualityCalibrationFactor)});
}

std::string CCorrelationFilter::GetDescription() const
{
    if (!m_bUseCurrentHardwarePilot) {
        return Described(fmt::sprintf("Correlation ( Len=%g Sec , Pilot Channel=%d, Calibration =%g)", m_fPilotLenInSec,
                                      m_iPilotChannel, m_fPilotQualityCalibrationFactor));
    }
    return fmt::sprintf(m_bCmdEnable ? "Enable  -Correlation With Hardware Pilot( Len=%g Sec , Calibration =%g)"
                                     : "Disable -Correlation With Hardware Pilot( Len=%g Sec ,Calibration =%g)",
                        m_fPilotLenInSec, m_fPilotQualityCalibrationFactor);
}

std::optional<std::string> CCorrelationFilter::GetParam1Text() const
{
    return fmt::sprintf("Pilot Length= %g Sec", m_fPilotLenInSec);
}

std::optional<std::string> CCorrelationFilter::GetParam2Text() const
{
    return fmt::sprintf("Pilot Channel= %d", m_iPilotChannel);
}

bool CCorrelationFilter::StepParam1(int steps)
{
    return Change(m_fPilotLenInSec, SteppedNotBelowZero(m_fPilotLenInSec, steps));
}

bool CCorrelationFilter::StepParam2(int steps)
{
    if (m_bUseCurrentHardwarePilot)
        return false;
    return Change(m_iPilotChannel, steps < 0 && m_iPilotChannel <= 0 ? 1 : m_iPilotChannel + steps);
}
