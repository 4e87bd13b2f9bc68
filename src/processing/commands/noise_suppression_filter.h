#pragma once

#include "processing/generic_filter.h"

#include <limits>

// Mutes bursts of noise above a threshold that falls with the distance from the source, in millivolts:
// T(X) = (D / 100 + 1) C A |X - Xs|^B. A new filter is disabled.
class CNoiseSuppressionFilter : public CGenericFilter {
public:
    static constexpr double kNoThreshold = 2147483647.0;
    static constexpr double kLowest = std::numeric_limits<double>::lowest(); // also the level of a trace that has none
    static constexpr double kHighest = std::numeric_limits<double>::max();

    CNoiseSuppressionFilter() { m_bCmdEnable = false; }

    bool SetTaperWindowInSample(int samples) { return Change(m_iTaperWindowInSample, samples); }
    float GetThresholdUserOffsetInPercent() const { return m_fThresholdUserOffsetInPercent; }
    bool SetThresholdUserOffsetInPercent(float percent) { return Change(m_fThresholdUserOffsetInPercent, percent); }
    bool GetAutoPlotRmsValue() const { return m_bAutoPlotRmsValue; }
    bool SetAutoPlotRmsValue(bool on) { return Change(m_bAutoPlotRmsValue, on); }
    int GetGraphYScaleInPixel() const { return m_iGraphYScaleInPixel; }
    bool SetGraphYScaleInPixel(int pixels) { return Change(m_iGraphYScaleInPixel, pixels); }

    // T at a receiver position; infinite at the source when B is negative.
    double GetAdjustedThreshold(float receiver, float source) const;
    // Base-10 logarithms for the graph, finite at the source: of A |X - Xs|^B, of C times that, and of T.
    double GetLogFittedThreshold(float receiver, float source) const;
    double GetLogShiftedThreshold(float receiver, float source) const;
    double GetLogAdjustedThreshold(float receiver, float source) const;
    // The level measured on a trace, as a logarithm (0 outside the table) and in millivolts.
    double GetChannelLogRms(int trace) const;
    double GetChannelRms(int trace) const;

    // The threshold fit and its graph, from the block of the current record. Each is false when it had nothing to show.
    // Computes A, B and C. Without a usable fit the threshold is infinite, so nothing is muted.
    bool RecomputeThresholdGraph(const ProcessingBlock& block, bool force);
    bool ShowThresholdGraph(const ProcessingBlock& block);
    void HideThresholdGraph();
    void RequestGraphRedraw();
    // After a shot: the first when the filter is disabled, the second when it is enabled and the traces are muted.
    bool PlotRmsValues(const ProcessingBlock& block);
    bool ClearRmsValues(const ProcessingBlock& block);
    // False when a shot leaves the graph as it is: it is neither plotted each shot nor shown.
    bool FollowsShots() const { return m_bAutoPlotRmsValue || m_bPlotOnce || m_bDataPointThresholdComputed; }
    // What a shot changed in another copy: the levels, the channel range and the graph; not the fit or the settings.
    void TakeGraphFrom(const CNoiseSuppressionFilter& other);

    std::string GetDisplayName() const override { return "Noise Suppression Filter"; }
    std::string GetDescription() const override;
    std::optional<std::string> GetParam1Text() const override;
    std::optional<std::string> GetParam2Text() const override;

    // Settings.
    int m_iMuteWindowInSample = 100;
    int m_iTaperWindowInSample = 100;
    double m_lfThresholdFunctionCoefA = kNoThreshold;
    double m_lfThresholdFunctionCoefB = 0;
    double m_lfAutoAdjustTresholdOffset = 1;   // C. Spelt as its stored key is.
    float m_fThresholdUserOffsetInPercent = 0; // D
    bool m_bAutoPlotRmsValue = false;
    int m_iGraphYScaleInPixel = 200;
    float m_fThresholdCenter = 0; // the source position of the last fit

    // What the threshold fit computes and its graph shows. Levels are base-10 logarithms of millivolts.
    std::vector<double> m_ChannelLogRms; // by trace index
    float m_fThresholdSlopeA = 0;
    float m_fThresholdSlopeB = static_cast<float>(kNoThreshold);
    double m_lfMaxRmsOfMuteWndForAllChannel = kLowest;
    double m_lfMinRmsOfMuteWndForAllChannel = kHighest;
    double m_lfMaxRmsOfMuteWndForAllChannelFromSlope = kLowest;
    double m_lfMinRmsOfMuteWndForAllChannelFromSlope = kHighest;
    double m_lfMaxRmsOfMuteWnd = kLowest;
    double m_lfMinRmsOfMuteWnd = kHighest;
    int m_iShotLocationOrientation = 0; // the source lies 0 before, 1 inside, 2 after the spread
    double m_lfLastValidThresholdInMV = kNoThreshold;
    int m_iFirstChannelNdxUsedForSlopeComputation = -1;
    int m_iLastChannelNdxUsedForSlopeComputation = -1;
    bool m_bDataPointThresholdComputed = false;
    bool m_bPlotOnce = false;

protected:
    void ApplyToChannel(const ProcessingBlock& block, int trace, std::span<float> samples) const override;
    unsigned AppliedFlag() const override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 3; }
    std::vector<std::string> DumpLines() const override;
    bool StepParam1(int steps) override;
    bool StepParam2(int steps) override;

private:
    struct Spread;
    bool PlotAfterShot(const ProcessingBlock& block, bool withLevels);
    void ResetChannelRms(const ProcessingBlock& block);
    void ComputeChannelRms(const ProcessingBlock& block, int trace);
    void ComputeAllChannelRms(const ProcessingBlock& block);
    bool FindSlopeChannelRange(const Spread& spread);
    bool ComputeThresholdFunction(const Spread& spread);
    bool FitThresholdLine(const Spread& spread);
    void ComputeShiftConstant(const Spread& spread);
    void ComputeThresholdCurveRange(const Spread& spread);
    void UpdateGraphRange();

    double UserFactor() const;
    double ShiftedCoefficient() const;
    double LogThreshold(double coefficient, float receiver, float source) const;
};
