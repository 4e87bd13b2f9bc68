#include "diagnostics/instrument_tests/run_settings.h"

#include "model/params/params.h"

void SetTestValues(CParams& params, int stackLimit)
{
    params.m_bReportNoisyChanl = false;
    params.m_bReportErrorMsg = true;
    params.m_nPrintInterval = params.m_nAuxPrintInterval = params.m_nPilotPrintInterval = 0;
    params.m_nSpectralPrintInterval = 0;
    params.m_bAutoSave = true;
    params.m_nStackLim = stackLimit;
    params.m_nClateMode = StackMode::StackOnly;
    params.m_iUnstackDelay = 0;
    params.m_bAutoUnstack = false;
    params.m_bSendEveryShots = false;
    params.m_bStackPolarityPositive = true;
    params.m_triggerMode = TriggerMode::Standard;
    params.m_bNoiseSuppression = false;
    params.m_iAcqCorrelationType = CorrelationType::None;
    params.m_SurveyMode = SurveyMode{};
    params.m_bAutoArm = true;
    params.m_iTriggerHoldoff = 20;
    params.m_nTriggerSensitivity = 50;
    params.m_bAutoPrintLog = false;
    params.m_bContinuousAcquisition = false;
    params.m_bSubSampleTiming = true;
    params.m_bUseADC_HPFilter = true;
    for (int channel = 0; channel < params.m_nChannels; ++channel) {
        params.m_iGainNdx[channel] = kLowGainNdx;
        params.m_iFreeze[channel] = false;
    }
    params.m_bAgcOn = false;
    params.m_bNormalizeOn = true;
    params.m_bSendPreviewData = false;
}

void RestoreRunSettings(CParams& params, const CParams& saved)
{
    params.m_nNextFileNum = saved.m_nNextFileNum.Get();
    params.m_nSRateNdx = saved.m_nSRateNdx;
    params.m_nAcqLen = saved.m_nAcqLen;
    params.m_nPilotLen = saved.m_nPilotLen;
    params.m_nRecordLen = saved.m_nRecordLen;
    params.m_nDelay = saved.m_nDelay;
    params.m_nFilt1Ndx = saved.m_nFilt1Ndx;
    params.m_nFilt2Ndx = saved.m_nFilt2Ndx;
    params.m_Filt1 = saved.m_Filt1;
    params.m_Filt2 = saved.m_Filt2;
    params.m_bAutoSave = saved.m_bAutoSave;
    params.m_bSaveToDisk = saved.m_bSaveToDisk;
    params.m_bSaveToTape = saved.m_bSaveToTape;
    params.m_DiskPath = saved.m_DiskPath;
    params.m_nStackLim = saved.m_nStackLim;
    params.m_nClateMode = saved.m_nClateMode;
    params.m_iUnstackDelay = saved.m_iUnstackDelay;
    params.m_bAutoUnstack = saved.m_bAutoUnstack;
    params.m_bSendPreviewData = saved.m_bSendPreviewData;
    params.m_bSendEveryShots = saved.m_bSendEveryShots;
    params.m_bStackPolarityPositive = saved.m_bStackPolarityPositive;
    params.m_SurveyMode = saved.m_SurveyMode;
    params.m_bReportNoisyChanl = saved.m_bReportNoisyChanl;
    params.m_bReportErrorMsg = saved.m_bReportErrorMsg;
    params.m_nPrintInterval = saved.m_nPrintInterval;
    params.m_nAuxPrintInterval = saved.m_nAuxPrintInterval;
    params.m_nPilotPrintInterval = saved.m_nPilotPrintInterval;
    params.m_nSpectralPrintInterval = saved.m_nSpectralPrintInterval;
    params.m_GainStyle = saved.m_GainStyle;
    params.m_AuxGainStyle = saved.m_AuxGainStyle;
    params.m_bAgcOn = saved.m_bAgcOn;
    params.m_bNormalizeOn = saved.m_bNormalizeOn;
    params.m_triggerMode = saved.m_triggerMode;
    params.m_bAutoArm = saved.m_bAutoArm;
    params.m_iTriggerHoldoff = saved.m_iTriggerHoldoff;
    params.m_nTriggerSensitivity = saved.m_nTriggerSensitivity;
    params.m_iAcqCorrelationType = saved.m_iAcqCorrelationType;
    params.m_bAutoPrintLog = saved.m_bAutoPrintLog;
    params.m_bNoiseSuppression = saved.m_bNoiseSuppression;
    params.m_bContinuousAcquisition = saved.m_bContinuousAcquisition;
    params.m_bSubSampleTiming = saved.m_bSubSampleTiming;
    params.m_bUseADC_HPFilter = saved.m_bUseADC_HPFilter;
    params.m_PilotChanl = saved.m_PilotChanl;
    params.m_iChanlMode = saved.m_iChanlMode;
    params.m_iGainNdx = saved.m_iGainNdx;
    params.m_iFreeze = saved.m_iFreeze;
    params.m_bDoSegYReelHeader = true;
    params.BuildDeadChannelList();
}
