#pragma once

// The settings of the display windows. Times are in seconds and frequencies in Hz; channels count from 1; a print
// interval of 0 prints nothing by itself; "blue trace frequency" n draws every n-th trace in blue.

#include "model/limits.h"
#include "model/params/records/disp_params.h"
#include "model/params/records/printer_setup.h"
#include "model/record/trace_type_disp.h"

#include <array>
#include <limits>

inline constexpr int kNoBlueTraces = 1000000;

struct ShotWindowParams {
    int m_nStyle = 0;
    bool m_bClip = false;
    float m_fStartTime = -10;
    float m_fEndTime = 65.536f;
    int m_uiMinChannel = 1;
    int m_uiMaxChannel = kMaxChannels;
    bool m_bAgcOn = false;
    bool m_bNormalizeOn = true;
    int m_nAgcWndSz = 100;
    int m_nTraceOverlap = 0;
    bool m_bDisplayAux = true;
    bool m_bShotDisplayFilter = false;
    int m_iShotHighCut = 0;
    int m_iShotLowCut = 0;
    int m_iShotNotch = 0;
    int m_ShotFilterRolloffNdx = 0;
    int m_iShotWindowBlueTraceFreq = 10;
    float m_fShotGridLineInterval = 0.01f;
    bool m_bShotWndToolTipsEnable = true;
    CTraceTypeDisp m_TraceTypeShotDisp;
    int m_nPrintInterval = 0;
    float m_fPrintScale = -1; // pixels per sample; -1 chooses by itself
    PrinterSetup m_ShotPrinter;
};

struct PilotWindowParams {
    DispParams m_PilotDispParams;
    bool m_bPilotWndToolTipsEnable = true;
    int m_nPilotPrintInterval = 0;
    PrinterSetup m_PilotPrinter;
};

struct AuxWindowParams {
    int m_nAuxStyle = 0;
    bool m_bAuxClip = false;
    float m_fAuxStartTime = 0;
    float m_fAuxEndTime = 2.048f;
    std::array<bool, 4> m_bAuxChanl{true, true, true, true};
    bool m_bAuxAgcOn = false;
    bool m_bAuxNormalizeOn = true;
    int m_nAuxAgcWndSz = 100;
    int m_nAuxTraceOverlap = 0;
    CTraceTypeDisp m_TraceTypeAuxDisp;
    int m_nAuxPrintInterval = 0;
    PrinterSetup m_AuxShotPrinter;
};

inline constexpr int kMaxGatherWindows = 3;

template <class T>
using PerGather = std::array<T, kMaxGatherWindows>;

struct GatherWindowParams {
    int m_nGatherWindow = 1;                   // how many are in use
    PerGather<int> m_GatherWindowNdx{0, 1, 2}; // which they are
    int m_iGatherFileOverwrite = 2;
    PerGather<float> m_fGatherStartTime{};
    PerGather<float> m_fGatherEndTime{2.048f, 2.048f, 2.048f};
    PerGather<int> m_OffsetChanl{2, 2, 2};
    PerGather<bool> m_bGatherBruteStack{};
    PerGather<int> m_GatherGainStyle{};
    PerGather<int> m_GatherTraceStyle{};
    PerGather<int> m_GatherAgcWindow{100, 100, 100};
    PerGather<int> m_GatherAgcThreshold{};
    PerGather<int> m_GatherGain{60, 60, 60};
    PerGather<int> m_GatherNormalizeOverlap{};
    PerGather<int> m_GatherTraceWidth{8, 8, 8};
    PerGather<bool> m_bGatherDisplayFilter{};
    PerGather<int> m_iGatherHighCut{};
    PerGather<int> m_iGatherLowCut{};
    PerGather<int> m_iGatherNotch{};
    PerGather<int> m_GatherFilterRolloffNdx{};
    PerGather<int> m_GatherManualStartTrace{};
    PerGather<int> m_GatherManualNumTraces{};
    PerGather<int> m_GatherAutoPrintInterval{};
    PerGather<int> m_GatherTracesPerInch{10, 10, 10};
    PerGather<bool> m_bGatherPrintContinuously{};
    PerGather<PrinterSetup> m_GatherPrinter;
};

// The noise window and the noise monitor.
struct NoiseWindowParams {
    float m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 0.0316f;
    int m_iHydroPhoneSensitivitySel = 0;      // 0: the streamer's 31.6 V/bar; 1: the other value
    float m_fOtherHydroPhoneSensitivity = 10; // V/bar
    float m_fNoisePeakThresholdInMicroBar = 9;
    float m_fNoiseAverageThresholdInMicroBar = std::numeric_limits<float>::max();
    float m_fNoiseScale = 10;
    float m_fNoiseLowCutFilter = 0;
    int m_uiNoiseMinChannel = 1;
    int m_uiNoiseMaxChannel = kMaxChannels;
    bool m_bNoiseDisplayAux = true;
    float m_fNoiseRmsStartTime = 0;
    float m_fNoiseRmsEndTime = 0.1f;
    bool m_bDisplayNoiseToLogFile = false;
    CTraceTypeDisp m_TraceTypeNoiseDisp;
    int m_nNoisePrintInterval = 0;
    PrinterSetup m_NoisePrinter;

    float m_fNoiseMonitorScale = 10; // both in mV
    float m_fPilotAuxWackerNoiseMonitorScale = 10;
    int m_iNoiseMonitorBlueTraceFreq = 10;
    CTraceTypeDisp m_TraceTypeNoiseMonitorDisp;
};

struct TriggerWindowParams {
    int m_iGunChanl = 1;
    float m_fGunWindow = 100; // ms
    float m_fShotToShotScale = 10;
    float m_fGunAmpScale = 10;
    float m_fShotToShotThres = 100;
    float m_fGunAmpThres = 100;
    int m_iTriggerTraceWidth = 8;
    int m_iTriggerManualStartTrace = 0;
    int m_iTriggerManualNumTraces = 0;
    int m_iTriggerTracesPerInch = 10;
    int m_iTriggerPrintInterval = 0;
    PrinterSetup m_TriggerPrinter;
};

struct SpectralWindowParams {
    int m_nSpectralStyle = 0;
    float m_fSpectralStartTime = 0;
    float m_fSpectralEndTime = 2.048f;
    float m_fSpectralStartFreq = 0;
    float m_fSpectralEndFreq = 1000;
    int m_uiSpectralMinChannel = 1;
    int m_uiSpectralMaxChannel = 1;
    bool m_bSpectralDisplayAux = true;
    bool m_bSpectralApply4TermWindow = false;
    bool m_bSpectralHorizontalDisplay = true;
    int m_iSpectraWindowBlueTraceFreq = 10;
    float m_fSpectraGridLineInterval = 25;
    bool m_bSpectralWndToolTipsEnable = true;
    CTraceTypeDisp m_TraceTypeSpectraDisp;
    int m_nSpectralPrintInterval = 0;
    PrinterSetup m_SpectralPrinter;
};

struct LogWindowParams {
    bool m_bReportNoisyChanl = true;
    bool m_bReportErrorMsg = true;
    bool m_bAutoPrintLog = false;
    bool m_bPrintFromRestart = true;
    PrinterSetup m_LogPrinter;
};

struct WindowParams : ShotWindowParams,
                      PilotWindowParams,
                      AuxWindowParams,
                      GatherWindowParams,
                      NoiseWindowParams,
                      TriggerWindowParams,
                      SpectralWindowParams,
                      LogWindowParams {};
