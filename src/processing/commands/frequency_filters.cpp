#include "processing/commands/frequency_filters.h"

#include "processing/processing_block.h"
#include "processing/step_size.h"

#include <fmt/printf.h>

void CFrequencyFilter::PrepareForRecord(int sampleIntervalNs)
{
    m_design = Design(sampleIntervalNs);
    m_iCutOrderNdx = m_design.Order();
}

bool CFrequencyFilter::IsValidBlock(const ProcessingBlock& block) const
{
    return CGenericFilter::IsValidBlock(block) && m_lfCutFrq > 0 && block.sampleIntervalNs > 0;
}

bool CFrequencyFilter::CheckBlock(const ProcessingBlock& block)
{
    if (!IsValidBlock(block))
        return false;
    PrepareForRecord(block.sampleIntervalNs);
    return true;
}

void CFrequencyFilter::ApplyToChannel(const ProcessingBlock&, int, std::span<float> samples) const
{
    FilterTrace(samples, samples);
}

ParameterList CFrequencyFilter::Parameters()
{
    return Joined(CGenericFilter::Parameters(), {{"m_lfCutFrq", &m_lfCutFrq}, {"m_iRollOffNdx", &m_iRollOffNdx}});
}

std::vector<std::string> CFrequencyFilter::DumpLines() const
{
    return Joined(CGenericFilter::DumpLines(),
                  {fmt::sprintf("m_lfCutFrq=  %f", m_lfCutFrq), fmt::sprintf("m_iRollOffNdx =  %d", m_iRollOffNdx),
                   fmt::sprintf("m_iCutOrderNdx =  %d", m_iCutOrderNdx)});
}

bool CFrequencyFilter::StepParam1(int steps)
{
    return SetCutFrequency(SteppedNotBelowZero(m_lfCutFrq, steps));
}

std::optional<std::string> CFrequencyFilter::GetParam1Text() const
{
    return fmt::sprintf("Cut Frequency: %g", m_lfCutFrq);
}

std::optional<std::string> CFrequencyFilter::GetParam2Text() const
{
    return fmt::sprintf("Roll Off: %dDB", GetRollOffDb());
}

std::string CFrequencyFilter::DescribedWithCut(const char* cutName) const
{
    return DescribedOnChannels(fmt::sprintf(" (%s Frq=%g , RollOff=%d )", cutName, m_lfCutFrq, GetRollOffDb()));
}

RecursiveFilter CHighPassFilter::Design(int sampleIntervalNs) const
{
    return DesignLowCutFilter(sampleIntervalNs, m_lfCutFrq, GetRollOffDb());
}

unsigned CHighPassFilter::AppliedFlag() const
{
    return Applied::kLowCut;
}

RecursiveFilter CLowPassFilter::Design(int sampleIntervalNs) const
{
    return DesignHighCutFilter(sampleIntervalNs, m_lfCutFrq, GetRollOffDb());
}

unsigned CLowPassFilter::AppliedFlag() const
{
    return Applied::kHighCut;
}

CStopBandFilter::CStopBandFilter()
{
    m_iRollOffNdx = -1;
    m_iCutOrderNdx = 2;
}

std::string CStopBandFilter::GetDescription() const
{
    return DescribedOnChannels(fmt::sprintf(" (Notch Frq=%g)", m_lfCutFrq));
}

RecursiveFilter CStopBandFilter::Design(int sampleIntervalNs) const
{
    return DesignNotchFilter(sampleIntervalNs, m_lfCutFrq);
}

unsigned CStopBandFilter::AppliedFlag() const
{
    return Applied::kNotch;
}
