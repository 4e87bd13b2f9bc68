#pragma once

#include "model/record/record_types.h"
#include "processing/cmd_script.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/correlation.h"
#include "processing/spike.h"

// There are three sets of spike, correlation and pilot filter settings: A for the display, B for the quality check of
// the last shot, and C for the acquisition.
struct ProcessingParams {
    CSpike m_SpikeA;
    CCorrelation m_CorrelationA;
    CorrelationType m_iDisplayCorrelationType = CorrelationType::None;
    bool m_bDisplayEnablePilotFrqFilter = false;
    CHighPassFilter m_DisplayPilotHighPassFilter;
    CLowPassFilter m_DisplayPilotLowPassFilter;
    CStopBandFilter m_DisplayPilotStopBandFilter;

    CSpike m_SpikeB;
    CCorrelation m_CorrelationB;
    CHighPassFilter m_ThirdHighPassFilter;
    CLowPassFilter m_ThirdLowPassFilter;
    CStopBandFilter m_ThirdStopBandFilter;

    CSpike m_SpikeC;
    CCorrelation m_CorrelationC;
    CorrelationType m_iAcqCorrelationType = CorrelationType::None;
    bool m_bAcqEnablePilotFrqFilter = false;
    CHighPassFilter m_AcqPilotHighPassFilter;
    CLowPassFilter m_AcqPilotLowPassFilter;
    CStopBandFilter m_AcqPilotStopBandFilter;

    // The script in force and the list that it is chosen from: 1 for the recorded data, 2 for the display.
    CCmdScript m_CmdScript1;
    CCmdScript m_CmdScript2;
    CCmdScriptArray m_CmdScriptArray1;
    CCmdScriptArray m_CmdScriptArray2;

    bool m_bNoiseSuppression = false;
    int m_iNoiseSuppressionMuteWindow = 400; // samples
    int m_iNoiseSuppressionThreshold = 500;
    int m_iNoiseSuppressionTaperWindow = 100; // samples
    CNoiseSuppressionFilter m_NoiseSuppressionFilter;
};
