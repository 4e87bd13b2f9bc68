// Fits the noise suppression filter's threshold to the levels of a recorded shot, and prepares their graph.

#include "core/operator/frame_messages.h"
#include "numeric/l1_fit.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/processing_block.h"

#include <algorithm>
#include <cmath>

namespace {

enum Orientation { kSourceBeforeSpread = 0, kSourceInsideSpread = 1, kSourceAfterSpread = 2 };

// The largest mean fourth power over the windows that end before the last sample.
double LoudestWindow(std::span<const float> samples, int windowSamples)
{
    const std::size_t window = std::min<std::size_t>(std::max(windowSamples, 1), samples.size());
    const auto fourthPower = [&](std::size_t i) {
        return (double{samples[i]} * samples[i]) * (double{samples[i]} * samples[i]);
    };
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i)
        sum += fourthPower(i);
    double largest = sum;
    for (std::size_t i = window; i + 1 < samples.size(); ++i) {
        sum += fourthPower(i) - fourthPower(i - window);
        largest = std::max(largest, sum);
    }
    return window > 0 ? largest / static_cast<double>(window) : 0;
}

} // namespace

// The seismic channels of a block and where the source lies among them.
struct CNoiseSuppressionFilter::Spread {
    explicit Spread(const ProcessingBlock& ofBlock) : block(ofBlock), source(ofBlock.sourcePosition)
    {
        for (int trace = 0; trace < block.GetTraceCount(); ++trace)
            if (block.IsUsableChannel(trace))
                traces.push_back(trace);
    }

    float Position(int trace) const { return block.GetReceiverPosition(trace); }

    // Both exist when the source is inside the spread.
    auto FirstAfterShot() const
    {
        return std::find_if(traces.begin(), traces.end(), [this](int trace) { return Position(trace) > source; });
    }
    auto LastBeforeShot() const
    {
        return std::find_if(traces.rbegin(), traces.rend(), [this](int trace) { return Position(trace) < source; });
    }

    const ProcessingBlock& block;
    float source;
    std::vector<int> traces;
};

bool CNoiseSuppressionFilter::RecomputeThresholdGraph(const ProcessingBlock& block, bool force)
{
    if (force || !m_bDataPointThresholdComputed || std::ssize(m_ChannelLogRms) != block.GetTraceCount())
        ComputeAllChannelRms(block);
    if (!ComputeThresholdFunction(Spread(block)))
        return false;
    UpdateGraphRange();
    RequestGraphRedraw();
    return true;
}

bool CNoiseSuppressionFilter::ShowThresholdGraph(const ProcessingBlock& block)
{
    const Spread spread(block);
    if (!FindSlopeChannelRange(spread))
        return false;
    if (!m_bDataPointThresholdComputed)
        ComputeAllChannelRms(block);
    ComputeThresholdCurveRange(spread);
    UpdateGraphRange();
    RequestGraphRedraw();
    return true;
}

void CNoiseSuppressionFilter::HideThresholdGraph()
{
    m_bPlotOnce = false;
    PostFrameCommand(CommandId::RedrawGeometry);
}

void CNoiseSuppressionFilter::RequestGraphRedraw()
{
    m_bPlotOnce = true;
    PostFrameCommand(CommandId::RedrawGeometry);
}

bool CNoiseSuppressionFilter::PlotRmsValues(const ProcessingBlock& block)
{
    return PlotAfterShot(block, true);
}

bool CNoiseSuppressionFilter::ClearRmsValues(const ProcessingBlock& block)
{
    return PlotAfterShot(block, false);
}

void CNoiseSuppressionFilter::TakeGraphFrom(const CNoiseSuppressionFilter& other)
{
    m_ChannelLogRms = other.m_ChannelLogRms;
    m_lfMaxRmsOfMuteWndForAllChannel = other.m_lfMaxRmsOfMuteWndForAllChannel;
    m_lfMinRmsOfMuteWndForAllChannel = other.m_lfMinRmsOfMuteWndForAllChannel;
    m_lfMaxRmsOfMuteWndForAllChannelFromSlope = other.m_lfMaxRmsOfMuteWndForAllChannelFromSlope;
    m_lfMinRmsOfMuteWndForAllChannelFromSlope = other.m_lfMinRmsOfMuteWndForAllChannelFromSlope;
    m_lfMaxRmsOfMuteWnd = other.m_lfMaxRmsOfMuteWnd;
    m_lfMinRmsOfMuteWnd = other.m_lfMinRmsOfMuteWnd;
    m_iShotLocationOrientation = other.m_iShotLocationOrientation;
    m_lfLastValidThresholdInMV = other.m_lfLastValidThresholdInMV;
    m_iFirstChannelNdxUsedForSlopeComputation = other.m_iFirstChannelNdxUsedForSlopeComputation;
    m_iLastChannelNdxUsedForSlopeComputation = other.m_iLastChannelNdxUsedForSlopeComputation;
    m_bDataPointThresholdComputed = other.m_bDataPointThresholdComputed;
    m_bPlotOnce = other.m_bPlotOnce;
}

bool CNoiseSuppressionFilter::PlotAfterShot(const ProcessingBlock& block, bool withLevels)
{
    m_bDataPointThresholdComputed = false;
    if (!m_bAutoPlotRmsValue) {
        if (m_bPlotOnce)
            HideThresholdGraph();
        return false;
    }

    const Spread spread(block);
    if (!FindSlopeChannelRange(spread))
        return false;
    m_bPlotOnce = false;
    if (withLevels)
        ComputeAllChannelRms(block);
    else
        ResetChannelRms(block);
    ComputeThresholdCurveRange(spread);
    UpdateGraphRange();
    return true;
}

void CNoiseSuppressionFilter::ResetChannelRms(const ProcessingBlock& block)
{
    m_ChannelLogRms.assign(block.GetTraceCount(), kLowest);
    m_lfLastValidThresholdInMV = kNoThreshold;
    m_lfMaxRmsOfMuteWndForAllChannel = kLowest;
    m_lfMinRmsOfMuteWndForAllChannel = kHighest;
}

// A dead channel gets no level.
void CNoiseSuppressionFilter::ComputeChannelRms(const ProcessingBlock& block, int trace)
{
    const double loudest = LoudestWindow(block.InputAt(trace), m_iMuteWindowInSample);
    const double level = std::log10(block.GetMvPerCount(trace) * std::pow(loudest, 0.25));
    if (!std::isfinite(level))
        return;
    m_ChannelLogRms[trace] = m_lfLastValidThresholdInMV = level;
    m_lfMaxRmsOfMuteWndForAllChannel = std::max(m_lfMaxRmsOfMuteWndForAllChannel, level);
    m_lfMinRmsOfMuteWndForAllChannel = std::min(m_lfMinRmsOfMuteWndForAllChannel, level);
}

void CNoiseSuppressionFilter::ComputeAllChannelRms(const ProcessingBlock& block)
{
    ResetChannelRms(block);
    for (int trace = 0; trace < block.GetTraceCount(); ++trace)
        if (block.IsUsableChannel(trace))
            ComputeChannelRms(block, trace);
    m_bDataPointThresholdComputed = true;
}

// The fit uses the longer side of the spread.
bool CNoiseSuppressionFilter::FindSlopeChannelRange(const Spread& spread)
{
    int& first = m_iFirstChannelNdxUsedForSlopeComputation;
    int& last = m_iLastChannelNdxUsedForSlopeComputation;
    m_iShotLocationOrientation = kSourceBeforeSpread;
    first = last = -1;
    if (spread.traces.empty())
        return false;

    first = spread.traces.front();
    last = spread.traces.back();
    if (spread.Position(first) < spread.source && spread.source < spread.Position(last)) {
        m_iShotLocationOrientation = kSourceInsideSpread;
        const auto atOrBefore = spread.FirstAfterShot() - spread.traces.begin();
        const auto atOrAfter = spread.LastBeforeShot() - spread.traces.rbegin();
        if (atOrBefore < atOrAfter)
            first = *spread.FirstAfterShot();
        else
            last = *spread.LastBeforeShot();
    } else if (spread.Position(first) < spread.source) {
        m_iShotLocationOrientation = kSourceAfterSpread;
    }
    return true;
}

bool CNoiseSuppressionFilter::ComputeThresholdFunction(const Spread& spread)
{
    m_fThresholdSlopeA = 0;
    m_fThresholdSlopeB = static_cast<float>(kNoThreshold);
    m_lfThresholdFunctionCoefB = 0;
    m_lfThresholdFunctionCoefA = kNoThreshold;
    m_fThresholdCenter = spread.source;
    if (!FindSlopeChannelRange(spread))
        return false;

    const bool fitted = FitThresholdLine(spread);
    m_lfThresholdFunctionCoefB = m_fThresholdSlopeA;
    m_lfThresholdFunctionCoefA = std::pow(10.0f, m_fThresholdSlopeB);
    m_lfAutoAdjustTresholdOffset = 1;
    if (fitted)
        ComputeShiftConstant(spread);
    ComputeThresholdCurveRange(spread);
    return fitted;
}

// Log level against log distance. A dead channel has no level and one at the source no distance, so both stay out.
bool CNoiseSuppressionFilter::FitThresholdLine(const Spread& spread)
{
    std::vector<float> logDistances;
    std::vector<float> levels;
    for (const int trace : spread.traces) {
        const float logDistance = std::log10(std::abs(spread.Position(trace) - spread.source));
        if (trace < m_iFirstChannelNdxUsedForSlopeComputation || trace > m_iLastChannelNdxUsedForSlopeComputation ||
            GetChannelLogRms(trace) == kLowest || !std::isfinite(logDistance))
            continue;
        logDistances.push_back(logDistance);
        levels.push_back(static_cast<float>(GetChannelLogRms(trace)));
    }
    if (levels.size() == 1)
        m_fThresholdSlopeB = levels[0];
    if (levels.size() < 2)
        return !levels.empty();

    const L1Solution line = RunL1LineFit(logDistances, levels);
    if (line.status == L1Solution::Status::Failed)
        return false;
    m_fThresholdSlopeA = line.coefficients[0];
    m_fThresholdSlopeB = line.coefficients[1];
    return true;
}

// Lifts the fitted curve until it touches the channel that stands highest above it.
void CNoiseSuppressionFilter::ComputeShiftConstant(const Spread& spread)
{
    double largest = kLowest;
    for (const int trace : spread.traces)
        if (spread.Position(trace) != spread.source)
            largest = std::max(largest,
                               GetChannelLogRms(trace) - GetLogFittedThreshold(spread.Position(trace), spread.source));
    m_lfAutoAdjustTresholdOffset = std::pow(10.0, largest);
}

// The curve is monotonic on either side of the source, so its extremes lie at the ends of the sides.
void CNoiseSuppressionFilter::ComputeThresholdCurveRange(const Spread& spread)
{
    std::vector<int> ends{spread.traces.front(), spread.traces.back()};
    if (m_iShotLocationOrientation == kSourceInsideSpread)
        ends.insert(ends.end(), {*spread.LastBeforeShot(), *spread.FirstAfterShot()});

    m_lfMaxRmsOfMuteWndForAllChannelFromSlope = kLowest;
    m_lfMinRmsOfMuteWndForAllChannelFromSlope = kHighest;
    for (const int trace : ends) {
        const double level = GetLogAdjustedThreshold(spread.Position(trace), spread.source);
        m_lfMaxRmsOfMuteWndForAllChannelFromSlope = std::max(m_lfMaxRmsOfMuteWndForAllChannelFromSlope, level);
        m_lfMinRmsOfMuteWndForAllChannelFromSlope = std::min(m_lfMinRmsOfMuteWndForAllChannelFromSlope, level);
    }
}

void CNoiseSuppressionFilter::UpdateGraphRange()
{
    m_lfMaxRmsOfMuteWnd = m_lfMaxRmsOfMuteWndForAllChannelFromSlope;
    m_lfMinRmsOfMuteWnd = m_lfMinRmsOfMuteWndForAllChannelFromSlope;
    if (m_bDataPointThresholdComputed) {
        m_lfMaxRmsOfMuteWnd = std::max(m_lfMaxRmsOfMuteWnd, m_lfMaxRmsOfMuteWndForAllChannel);
        m_lfMinRmsOfMuteWnd = std::min(m_lfMinRmsOfMuteWnd, m_lfMinRmsOfMuteWndForAllChannel);
    }
}
