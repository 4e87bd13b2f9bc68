#pragma once

#include "core/util/set_if_changed.h"
#include "model/record/record_types.h"
#include "numeric/recursive_filter.h"
#include "processing/cmd_script.h"
#include "processing/commands/frequency_filters.h"
#include "processing/correlation.h"
#include "processing/spike.h"

#include <array>
#include <vector>

class CPlotDisp;
class CSeisData;

// A window's display processing and display gains. It never changes the record it is given: the processing goes into
// a display copy and AGC into an output record, both owned by the renderer, and SelectDisplayRecord says which of the
// three to draw. The flags cache the work, so a repaint of unchanged data processes nothing.
//
// Gains: the renderer multiplies each sample by gain x amplitude scale / 10^9.5, so a gain of 10^7.5 / peak makes the
// peak swing one full trace band.
class CPlotParam {
public:
    static constexpr int kMaxGainChannel = 1056;
    static constexpr double kFullSwingGain = 31622776.6;
    static constexpr int kMaxGainDb = 999;

    enum class Selector { Record = 1, Agc = 2, Processed = 3 };

    // Gains are kept for the channels up to `maxGainChannel`.
    explicit CPlotParam(int maxGainChannel = kMaxGainChannel);
    int GetMaxGainChannel() const { return static_cast<int>(m_Gains.size()) - 1; }

    // AGC.
    bool SetAgcOn(bool on);
    bool IsAgcOn() const { return m_bAgcOn; }
    bool SetAgcWindowSize(int samples);
    int GetAgcWindowSize() const { return m_nAgcWindow; }
    bool SetTraceOverlap(int overlap) { return SetIfChanged(m_nTraceOverlap, overlap); }
    int GetTraceOverlap() const { return m_nTraceOverlap; }

    static bool IsValidTraceOverlap(int value, const CSeisData& record);
    static bool IsValidAgcWindowSize(int value, const CSeisData& record);
    static bool IsValidChannelNumber(int value, const CSeisData& record);

    bool IsRelayoutRequested() const { return m_bRelayout; }
    void SetRelayoutRequested(bool requested) { m_bRelayout = requested; }

    // Processing settings; each change drops what was processed.
    bool SetSpike(const CSpike& spike) { return Reprocess(m_Spike.CopyFromIfDifferent(spike)); }
    bool SetCorrelation(const CCorrelation& correlation) { return Reprocess(m_Correlation.CopyFrom(correlation)); }
    bool SetScript(const CCmdScript& script);
    bool SetCorrelationType(CorrelationType type) { return Reprocess(SetIfChanged(m_CorrelationType, type)); }
    bool SetPilotFilterEnable(bool enable) { return Reprocess(SetIfChanged(m_bPilotFilterEnable, enable)); }
    bool SetPilotLowPassFilter(const CLowPassFilter& filter);
    bool SetPilotHighPassFilter(const CHighPassFilter& filter);
    bool SetPilotStopBandFilter(const CStopBandFilter& filter);
    const CSpike& GetSpike() const { return m_Spike; }
    const CCorrelation& GetCorrelation() const { return m_Correlation; }
    const CCmdScript& GetScript() const { return m_Script; }
    bool IsScriptEnabled() const { return m_Script.GetUserValue() != 0; }

    // Display frequency filter; a cut of 0 is no cut.
    bool IsFrequencyFilterOn() const { return m_bFilterOn; }
    bool SetFrequencyFilterOn(bool on) { return Reprocess(SetIfChanged(m_bFilterOn, on)); }
    int GetHighCut() const { return m_nHighCut; }
    bool SetHighCut(int hz) { return Reprocess(SetIfChanged(m_nHighCut, hz)); }
    int GetLowCut() const { return m_nLowCut; }
    bool SetLowCut(int hz) { return Reprocess(SetIfChanged(m_nLowCut, hz)); }
    int GetNotch() const { return m_nNotch; }
    bool SetNotch(int hz) { return Reprocess(SetIfChanged(m_nNotch, hz)); }
    int GetRolloff() const { return m_nRolloffDb; } // dB an octave: 24 or 48
    bool SetRolloff(int db) { return Reprocess(SetIfChanged(m_nRolloffDb, db)); }

    // Normalisation.
    bool SetNormalizeOn(bool on);
    bool IsNormalizeOn() const { return m_bNormalizeOn; }
    void SetGainsDirty(bool dirty) { m_bGainsDirty = dirty; }
    bool AreGainsDirty() const { return m_bGainsDirty; }
    // Only the samples from 5 to 50 ms decide a normalised gain, so that the first break sets the scale.
    bool SetNormalizeSkipStart(bool skip) { return SetIfChanged(m_bSkipStart, skip); }

    // Gains by channel number, 1.0 until set. A channel above the highest kept is refused, and reads as -2.
    bool SetChannelGain(int channel, double gain);
    double GetChannelGain(int channel) const;
    bool SetChannelGainFromPeak(int channel, double peak);
    bool SetChannelGainDb(int channel, int db);
    int GetChannelGainDb(int channel) const;
    int GetLastGainChannel() const { return m_nLastGainChannel; }
    static int GainToDb(double gain);
    static double DbToGain(int db);

    // Each runs only while normalisation is on or the gains are dirty, and leaves them clean.
    void ComputeNormalizeGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace);
    void ComputeSpectrumEqualGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace, bool single);
    void ComputeTraceEqualGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace, bool single);

    // The owner says when the data it shows is new or has changed; a window keeps its own account, so two windows
    // showing one record each process it. True when the record has to be processed again.
    void NoteDataChanged();
    bool PrepareForNewRecord(const CSeisData& record);

    // Processes `record` into the display copy and the AGC output as the settings ask. False when the processing could
    // not be done; the selector then still names a record that can be drawn.
    bool ProcessForDisplay(const CSeisData& record, CSeisData& agcOutput, CSeisData* displayCopy);
    const CSeisData& SelectDisplayRecord(const CSeisData& record, const CSeisData& agcOutput,
                                         const CSeisData* displayCopy) const;
    Selector GetSelector() const { return m_Selector; }
    // Whether anything but AGC is asked of the display copy.
    bool IsProcessingWanted() const;

    // A trace of n samples: out[k] = x[k] 65536 / (mean |x| over k - h .. k + h + 1), h = min(window / 2, n / 2).
    static void ApplyAgc(std::span<const float> in, std::span<float> out, int window);

private:
    bool Reprocess(bool changed);
    void ComputeEqualGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace, bool single, bool spectrum);
    bool RunProcessing(const CSeisData& record, CSeisData& copy);
    void FilterTraces(const CSeisData& record, CSeisData& copy);

    bool m_bAgcOn = false;
    int m_nAgcWindow = 100;

    std::vector<double> m_Gains;
    int m_nLastGainChannel = kMaxGainChannel;
    bool m_bSkipStart = false;

    bool m_bFilterOn = false;
    int m_nHighCut = 0;
    int m_nLowCut = 0;
    int m_nNotch = 0;
    int m_nRolloffDb = 24;

    bool m_bNormalizeOn = false;
    bool m_bGainsDirty = true;

    int m_nTraceOverlap = 0;
    Selector m_Selector = Selector::Record;
    bool m_bRecompute = true;
    bool m_bRelayout = true;
    bool m_bAgcApplied = false;
    bool m_bProcessed = false;
    bool m_bDataChanged = true;
    const CSeisData* m_pLastRecord = nullptr;

    CSpike m_Spike;
    CCorrelation m_Correlation;
    CCmdScript m_Script;
    CHighPassFilter m_PilotLowCut;
    CLowPassFilter m_PilotHighCut;
    CStopBandFilter m_PilotNotch;
    bool m_bPilotFilterEnable = false;
    CorrelationType m_CorrelationType = CorrelationType::None;
};
