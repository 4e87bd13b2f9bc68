#pragma once

#include "model/record/record_types.h"
#include "model/record/trace_type_disp.h"
#include "processing/cmd_script.h"
#include "processing/commands/frequency_filters.h"
#include "processing/correlation.h"
#include "processing/spike.h"

#include <cstdint>
#include <memory>
#include <vector>

// All that a trace window needs to know to process and draw a record.
struct DispParams {
    DispParams& CopyFrom(const DispParams& other);

    // The archive leaves out the colour, the pick times, the spike and the correlation.
    void Serialize(Archive& ar);
    [[nodiscard]] bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    [[nodiscard]] bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);

    int nStyle = 0;                    // 0: variable area, 1: wiggle, 2: both
    std::uint32_t m_ShadedColor = 255; // 0x00BBGGRR
    bool bClip = false;
    float fStartTime = -10; // seconds
    float fEndTime = 65.536f;
    int uiMinChannel = 1;
    int uiMaxChannel = 1000;
    bool bAgcOn = false;
    bool bNormalizeOn = true;
    int nAgcWndSz = 100; // samples
    int nTraceOverlap = 0;

    bool m_bFrequencyFilterOn = false;
    int iHighCut = 0; // Hz
    int iLowCut = 0;
    int iNotch = 0;
    int nRolloffNdx = 0;

    CSpike m_Spike;
    CCorrelation m_Correlation;
    CCmdScript m_CmdScript;
    CHighPassFilter m_PilotHighPassFilter;
    CLowPassFilter m_PilotLowPassFilter;
    CStopBandFilter m_PilotStopBandFilter;
    bool m_bEnablePilotFrqFilter = false;
    CorrelationType m_iCorrelationType = CorrelationType::None;

    bool bFirstBreakPick = false;
    std::shared_ptr<const std::vector<float>> pickTimesMs; // by channel; null for none
    int nPickChanl = -1;
    float fTopLimit = 0;
    float fBottomLimit = 0;
    bool bTop = true;

    int m_iBlueTraceFreq = 10;
    float m_fGridLineInterval = 0.01f; // seconds
    CTraceTypeDisp m_TraceTypeDisp;
};
