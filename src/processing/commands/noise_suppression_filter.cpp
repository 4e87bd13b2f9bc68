#include "processing/commands/noise_suppression_filter.h"

#include "processing/processing_block.h"
#include "processing/step_size.h"
#include "processing/trace_operations.h"

#include <fmt/printf.h>

#include <cmath>

double CNoiseSuppressionFilter::UserFactor() const
{
    return std::abs(m_fThresholdUserOffsetInPercent / 100.0 + 1);
}

double CNoiseSuppressionFilter::ShiftedCoefficient() const
{
    return std::abs(m_lfAutoAdjustTresholdOffset * m_lfThresholdFunctionCoefA);
}

double CNoiseSuppressionFilter::LogThreshold(double coefficient, float receiver, float source) const
{
    const double distance = std::abs(receiver - source);
    if (distance == 0 && m_lfThresholdFunctionCoefB < 0)
        return std::log10(double{std::numeric_limits<float>::max()});
    return std::log10(coefficient * std::pow(distance, m_lfThresholdFunctionCoefB));
}

double CNoiseSuppressionFilter::GetAdjustedThreshold(float receiver, float source) const
{
    return std::pow(std::abs(receiver - source), m_lfThresholdFunctionCoefB) * ShiftedCoefficient() * UserFactor();
}

double CNoiseSuppressionFilter::GetLogFittedThreshold(float receiver, float source) const
{
    return LogThreshold(std::abs(m_lfThresholdFunctionCoefA), receiver, source);
}

double CNoiseSuppressionFilter::GetLogShiftedThreshold(float receiver, float source) const
{
    return LogThreshold(ShiftedCoefficient(), receiver, source);
}

double CNoiseSuppressionFilter::GetLogAdjustedThreshold(float receiver, float source) const
{
    return std::log10(UserFactor()) + GetLogShiftedThreshold(receiver, source);
}

double CNoiseSuppressionFilter::GetChannelLogRms(int trace) const
{
    return trace >= 0 && trace < std::ssize(m_ChannelLogRms) ? m_ChannelLogRms[trace] : 0;
}

double CNoiseSuppressionFilter::GetChannelRms(int trace) const
{
    return std::pow(10.0, GetChannelLogRms(trace));
}

void CNoiseSuppressionFilter::ApplyToChannel(const ProcessingBlock& block, int trace, std::span<float> samples) const
{
    const double millivolts = GetAdjustedThreshold(block.GetReceiverPosition(trace), block.sourcePosition);
    const std::vector<float> unmuted(samples.begin(), samples.end());
    MuteNoiseBursts(samples, unmuted, m_iMuteWindowInSample, millivolts / block.GetMvPerCount(trace),
                    m_iTaperWindowInSample);
}

unsigned CNoiseSuppressionFilter::AppliedFlag() const
{
    return Applied::kNoiseSuppression;
}

ParameterList CNoiseSuppressionFilter::Parameters()
{
    return Joined(CGenericFilter::Parameters(), {{"m_iMuteWindowInSample", &m_iMuteWindowInSample},
                                                 {"m_iTaperWindowInSample", &m_iTaperWindowInSample},
                                                 {"m_lfThresholdFunctionCoefA", &m_lfThresholdFunctionCoefA},
                                                 {"m_lfThresholdFunctionCoefB", &m_lfThresholdFunctionCoefB},
                                                 {"m_lfAutoAdjustTresholdOffset", &m_lfAutoAdjustTresholdOffset},
                                                 {"m_fThresholdCenter", &m_fThresholdCenter},
                                                 {"m_fThresholdUserOffsetInPercent", &m_fThresholdUserOffsetInPercent},
                                                 {"m_bAutoPlotRmsValue", &m_bAutoPlotRmsValue},
                                                 {"m_iGraphYScaleInPixel", &m_iGraphYScaleInPixel}});
}

std::vector<std::string> CNoiseSuppressionFilter::DumpLines() const
{
    return Joined(
        CGenericFilter::DumpLines(),
        {fmt::sprintf("m_bAutoPlotRmsValue =  %d", m_bAutoPlotRmsValue),
         fmt::sprintf("m_bDataPointThresholdComputed =  %d", m_bDataPointThresholdComputed),
         fmt::sprintf("m_bPlotOnce =  %d", m_bPlotOnce),
         fmt::sprintf("m_fThresholdCenter =  %f", m_fThresholdCenter),
         fmt::sprintf("m_fThresholdSlopeA =  %f", m_fThresholdSlopeA),
         fmt::sprintf("m_fThresholdSlopeB =  %f", m_fThresholdSlopeB),
         fmt::sprintf("m_fThresholdUserOffsetInPercent =  %f", m_fThresholdUserOffsetInPercent),
         fmt::sprintf("m_iMuteWindowInSample =  %d", m_iMuteWindowInSample),
         fmt::sprintf("m_iFirstChannelNdxUsedForSlopeComputation =  %d", m_iFirstChannelNdxUsedForSlopeComputation),
         fmt::sprintf("m_iGraphYScaleInPixel=  %d", m_iGraphYScaleInPixel),
         fmt::sprintf("m_iLastChannelNdxUsedForSlopeComputation=  %d", m_iLastChannelNdxUsedForSlopeComputation),
         fmt::sprintf("m_iShotLocationOrientation=  %d", m_iShotLocationOrientation),
         fmt::sprintf("m_iTaperWindowInSample=  %d", m_iTaperWindowInSample),
         fmt::sprintf("m_lfAutoAdjustTresholdOffset=  %f", m_lfAutoAdjustTresholdOffset),
         fmt::sprintf("m_lfLastValidThresholdInMV=  %f", m_lfLastValidThresholdInMV),
         fmt::sprintf("m_lfMaxRmsOfMuteWnd=  %f", m_lfMaxRmsOfMuteWnd),
         fmt::sprintf("m_lfMaxRmsOfMuteWndForAllChannel=  %f", m_lfMaxRmsOfMuteWndForAllChannel),
         fmt::sprintf("m_lfMaxRmsOfMuteWndForAllChannelFromSlope=  %f", m_lfMaxRmsOfMuteWndForAllChannelFromSlope),
         fmt::sprintf("m_lfMinRmsOfMuteWnd=  %f", m_lfMinRmsOfMuteWnd),
         fmt::sprintf("m_lfMinRmsOfMuteWndForAllChannel=  %f", m_lfMinRmsOfMuteWndForAllChannel),
         fmt::sprintf("m_lfMinRmsOfMuteWndForAllChannelFromSlope=  %f", m_lfMinRmsOfMuteWndForAllChannelFromSlope),
         fmt::sprintf("m_lfThresholdFunctionCoefA=  %f", m_lfThresholdFunctionCoefA),
         fmt::sprintf("m_lfThresholdFunctionCoefB  %f", m_lfThresholdFunctionCoefB)});
}

std::string CNoiseSuppressionFilter::GetDescription() const
{
    return fmt::sprintf("%s  -Noise Suppression  (Factor D=%2.f%%, Wnd %d Pixels, Mute %d, Taper %d,"
                        "T(X)=(%g/100 +1)(%g*%g|X-Xs|^(%g))  =  %g|X-Xs|^(%g)",
                        m_bCmdEnable ? "Enable" : "Disable", m_fThresholdUserOffsetInPercent, m_iGraphYScaleInPixel,
                        m_iMuteWindowInSample, m_iTaperWindowInSample, m_fThresholdUserOffsetInPercent,
                        m_lfAutoAdjustTresholdOffset, m_lfThresholdFunctionCoefA, m_lfThresholdFunctionCoefB,
                        UserFactor() * ShiftedCoefficient(), m_lfThresholdFunctionCoefB);
}

std::optional<std::string> CNoiseSuppressionFilter::GetParam1Text() const
{
    return fmt::sprintf("User Threshold Offset= %f%%", m_fThresholdUserOffsetInPercent);
}

std::optional<std::string> CNoiseSuppressionFilter::GetParam2Text() const
{
    return fmt::sprintf("Graph Height = %d Pixels ", m_iGraphYScaleInPixel);
}

bool CNoiseSuppressionFilter::StepParam1(int steps)
{
    return SetThresholdUserOffsetInPercent(SteppedNotBelowZero(m_fThresholdUserOffsetInPercent, steps));
}

bool CNoiseSuppressionFilter::StepParam2(int steps)
{
    const std::int64_t height = std::int64_t{m_iGraphYScaleInPixel} + steps;
    return SetGraphYScaleInPixel(
        static_cast<int>(std::clamp<std::int64_t>(height, 0, std::numeric_limits<int>::max())));
}
