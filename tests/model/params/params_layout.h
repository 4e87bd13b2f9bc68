#pragma once

// The parameter file's fields in order, written down apart from the code that reads and writes them.
//   "817-", "0-820"  the schemas that have the fields that follow; "name@823" is one that came later than its record
//   "=3"             a word that always has this value
//   "name:type"      without a type, a name tells by its prefix whether it is a switch, a float or an integer
// Fields of one name have one value.
inline constexpr const char* kParamsLayout = R"(
0- m_nBaseLen m_nChannels m_nSRateNdx m_nRecordLen m_nAcqLen m_nPilotLen m_nFilt1Ndx m_nFilt2Ndx m_nDelay m_nClateMode
    m_nStackLim m_StartChanl m_EndChanl m_NumDeadChanls m_GainStyle m_AuxGainStyle m_Radius_0 m_Radius_12 m_Radius_24
    m_Radius_36 m_SpreadCenter m_CenterIncr m_nNextFileNum m_bSaveToTape m_bSaveToDisk m_nFileIncr m_nTapeLabel
    m_SurveyType m_nStyle m_bClip m_fStartTime m_fEndTime m_uiMinChannel m_uiMaxChannel m_bAgcOn m_bNormalizeOn
    m_nAgcWndSz m_nTraceOverlap m_nPrintInterval m_fGatherStartTime[0] m_fGatherEndTime[0] m_OffsetChanl[0]
    m_GatherGainStyle[0] m_GatherTraceStyle[0] m_GatherAgcWindow[0] m_GatherAgcThreshold[0] m_GatherManualStartTrace[0]
    m_GatherManualNumTraces[0] m_GatherAutoPrintInterval[0] m_GatherTracesPerInch[0] m_GatherGain[0]
    m_GatherNormalizeOverlap[0] m_GatherTraceWidth[0] m_fHydroPhoneSensitivityMilliVoltPerMicroBar
    m_fNoisePeakThresholdInMicroBar m_fNoiseAverageThresholdInMicroBar m_fNoiseScale m_nNoisePrintInterval m_fNoiseScale
    m_uiNoiseMinChannel m_uiNoiseMaxChannel m_DiskPath:text m_nTriggerSensitivity m_fShotToShotScale m_fGunAmpScale
    m_fGunWindow m_iTriggerTraceWidth m_fShotToShotThres m_fGunAmpThres m_iTriggerManualStartTrace
    m_iTriggerManualNumTraces m_iTriggerTracesPerInch m_iTriggerPrintInterval m_iSegDFormat m_iSegDRevision m_bAuxAsData
    m_bAutoPrintLog m_bReportNoisyChanl m_bReportErrorMsg m_bPrintFromRestart m_iLineNumber
    m_nNumChanAbovePeakNoiseThres m_bPeakNoiseThresVisualWarn m_bPeakNoiseThresSound m_bTriggerTimeThresVisualWarn
    m_bTriggerTimeThresSound m_bGunAmplitudeThresVisualWarn m_bGunAmplitudeThresSound m_bTapeNotReadyVisualWarn
    m_bTapeNotReadySound m_bTapeAlmostFullVisualWarn m_bTapeAlmostFullSound m_bDataNotSavedVisualWarn
    m_bDataNotSavedSound m_bHardDiskAlmostFullVisualWarn m_bHardDiskAlmostFullSound m_iMaxHardDiskFullInPercent
    m_bOverdrivenChanVisualWarn m_bOverdrivenChanSound m_bSerialStringNotDetectedVisualWarn
    m_bSerialStringNotDetectedSound m_fSpectralStartTime m_fSpectralEndTime m_fSpectralStartFreq m_fSpectralEndFreq
    m_uiSpectralMaxChannel m_uiSpectralMinChannel m_nSpectralPrintInterval m_nSpectralStyle
    m_bGatherPrintContinuously[0] m_bAudibleShot m_bAudibleAcquisition m_bAudibleShotBeingSend m_bUseSimpleSound
    m_bGatherDisplayFilter[0] m_iGatherHighCut[0] m_iGatherLowCut[0] m_iGatherNotch[0] m_GatherFilterRolloffNdx[0]
    m_bDisplayAux m_bNoiseDisplayAux m_bSpectralDisplayAux m_DevMode.dmDeviceName:printer
    m_GatherDevMode[0].dmDeviceName:printer m_NoiseDevMode.dmDeviceName:printer m_TriggerDevMode.dmDeviceName:printer
    m_LogDevMode.dmDeviceName:printer m_SpectralDevMode.dmDeviceName:printer m_bSpectralApply4TermWindow m_fileType
    m_nDiskFileSaveInterval m_fNoiseMonitorScale m_fPilotAuxWackerNoiseMonitorScale m_bBufferAlmostFullVisualWarn
    m_bBufferAlmostFullSound m_iFreeBufferLimit m_iNoiseMonitorBlueTraceFreq m_bGatherBruteStack[0]
    m_bShotAndFileIdNotMatchedVisualWarn m_bShotAndFileIdNotMatchedSound m_bSpectralHorizontalDisplay m_fShotLocation
    m_fShotIncrement m_bSendPreviewData m_PilotChanl m_bStackPilot m_nAuxStyle m_bAuxClip m_fAuxStartTime m_fAuxEndTime
    m_bAuxChanl[0] m_bAuxChanl[1] m_bAuxChanl[2] m_bAuxChanl[3] m_bAuxAgcOn m_bAuxNormalizeOn m_nAuxAgcWndSz
    m_nAuxTraceOverlap m_nAuxPrintInterval m_AuxDevMode.dmDeviceName:printer m_fStartVelocity m_fEndVelocity
    m_fVelocityIncrement m_VelocityFunction[0].VelocityTime:float m_VelocityFunction[0].Velocity:float
    m_VelocityFunction[1].VelocityTime:float m_VelocityFunction[1].Velocity:float
    m_VelocityFunction[2].VelocityTime:float m_VelocityFunction[2].Velocity:float
    m_VelocityFunction[3].VelocityTime:float m_VelocityFunction[3].Velocity:float
    m_VelocityFunction[4].VelocityTime:float m_VelocityFunction[4].Velocity:float
    m_VelocityFunction[5].VelocityTime:float m_VelocityFunction[5].Velocity:float
    m_VelocityFunction[6].VelocityTime:float m_VelocityFunction[6].Velocity:float
    m_VelocityFunction[7].VelocityTime:float m_VelocityFunction[7].Velocity:float
    m_VelocityFunction[8].VelocityTime:float m_VelocityFunction[8].Velocity:float
    m_VelocityFunction[9].VelocityTime:float m_VelocityFunction[9].Velocity:float location.fInterval m_bCrosswellSurvey
    m_nProfiles m_iSystemChanls[0] m_iSystemChanls[1] m_iSystemChanls[2] m_iSystemChanls[3] m_iSystemChanls[4]
    m_iSystemChanls[5] m_iSystemGain[0] m_iSystemGain[1] m_iSystemGain[2] m_iSystemGain[3] m_iSystemGain[4]
    m_iSystemGain[5] m_fReceiverDepth[0] m_fReceiverDepth[1] m_fReceiverDepth[2] m_fReceiverDepth[3] m_fReceiverDepth[4]
    m_fReceiverDepth[5] m_fReceiverSpacing m_fSourceDepth m_fSourceSpacing m_bSelfTrigger m_iSelfTriggerChanl
    m_iSelfTriggerWindow1 m_iSelfTriggerWindow2 m_fSelfTriggerRatio m_fFirstPhoneLocation m_fPhoneIncrement
    m_bNoiseSuppression m_iNoiseSuppressionMuteWindow m_iNoiseSuppressionThreshold m_iNoiseSuppressionTaperWindow =0
    m_SurveyMode m_bAutoArm m_iTriggerHoldoff
0-820 spikeC.bOn spikeC.fThreshold0 spikeC.fHoldoff0
0- m_fHighGap m_fLowGap m_nTapeSkip m_iPhoneLocation:channels m_iGainNdx:channels m_iChanlMode:channels
    m_iFreeze:channels m_bShotDisplayFilter m_iShotHighCut m_iShotLowCut m_iShotNotch m_ShotFilterRolloffNdx m_bAutoSave
    m_NumSelfTriggerChanls m_iSelfTriggerTriggerOption m_SelfTriggerChanls:list =3 m_fGatherStartTime[1]
    m_fGatherEndTime[1] m_OffsetChanl[1] m_GatherGainStyle[1] m_GatherTraceStyle[1] m_GatherAgcWindow[1]
    m_GatherAgcThreshold[1] m_GatherManualStartTrace[1] m_GatherManualNumTraces[1] m_GatherAutoPrintInterval[1]
    m_GatherTracesPerInch[1] m_GatherGain[1] m_GatherNormalizeOverlap[1] m_GatherTraceWidth[1]
    m_bGatherPrintContinuously[1] m_bGatherBruteStack[1] m_bGatherDisplayFilter[1] m_iGatherHighCut[1]
    m_iGatherLowCut[1] m_iGatherNotch[1] m_GatherFilterRolloffNdx[1] m_GatherDevMode[1].dmDeviceName:printer
    m_fGatherStartTime[2] m_fGatherEndTime[2] m_OffsetChanl[2] m_GatherGainStyle[2] m_GatherTraceStyle[2]
    m_GatherAgcWindow[2] m_GatherAgcThreshold[2] m_GatherManualStartTrace[2] m_GatherManualNumTraces[2]
    m_GatherAutoPrintInterval[2] m_GatherTracesPerInch[2] m_GatherGain[2] m_GatherNormalizeOverlap[2]
    m_GatherTraceWidth[2] m_bGatherPrintContinuously[2] m_bGatherBruteStack[2] m_bGatherDisplayFilter[2]
    m_iGatherHighCut[2] m_iGatherLowCut[2] m_iGatherNotch[2] m_GatherFilterRolloffNdx[2]
    m_GatherDevMode[2].dmDeviceName:printer m_fPrintScale m_iSelfTriggerVotingOption m_nSelfTriggerMinimumAndChanls
    m_bDiskDriveSwitching m_DiskDrive[0].bEnabled m_DiskDrive[0].bIsLastDrive m_DiskDrive[0].DiskPath:text
    m_DiskDrive[0].nDiskSize m_DiskDrive[1].bEnabled m_DiskDrive[1].bIsLastDrive m_DiskDrive[1].DiskPath:text
    m_DiskDrive[1].nDiskSize m_DiskDrive[2].bEnabled m_DiskDrive[2].bIsLastDrive m_DiskDrive[2].DiskPath:text
    m_DiskDrive[2].nDiskSize m_iMasterTriggerQuarvelLine m_iMasterTriggerBrenloId m_bBackLight
    m_bSelfTriggerSendEthernetCommand[0] m_SelfTriggerEthernetIPAddress[0]:text m_bSelfTriggerSendEthernetCommand[1]
    m_SelfTriggerEthernetIPAddress[1]:text m_bSelfTriggerSendEthernetCommand[2] m_SelfTriggerEthernetIPAddress[2]:text
    m_bSelfTriggerSendEthernetCommand[3] m_SelfTriggerEthernetIPAddress[3]:text m_bSelfTriggerSendEthernetCommand[4]
    m_SelfTriggerEthernetIPAddress[4]:text m_bSelfTriggerSendEthernetCommand[5] m_SelfTriggerEthernetIPAddress[5]:text
    m_iUnstackDelay m_ShotPrinterDriver:text m_ShotPrinterDevice:text m_ShotPrinterPort:text m_AuxShotPrinterDriver:text
    m_AuxShotPrinterDevice:text m_AuxShotPrinterPort:text m_GatherPrinterDriver[0]:text m_GatherPrinterDevice[0]:text
    m_GatherPrinterPort[0]:text m_GatherPrinterDriver[1]:text m_GatherPrinterDevice[1]:text m_GatherPrinterPort[1]:text
    m_GatherPrinterDriver[2]:text m_GatherPrinterDevice[2]:text m_GatherPrinterPort[2]:text m_NoisePrinterDriver:text
    m_NoisePrinterDevice:text m_NoisePrinterPort:text m_TriggerPrinterDriver:text m_TriggerPrinterDevice:text
    m_TriggerPrinterPort:text m_LogPrinterDriver:text m_LogPrinterDevice:text m_LogPrinterPort:text
    m_SpectralPrinterDriver:text m_SpectralPrinterDevice:text m_SpectralPrinterPort:text m_bPeakNoiseThresPhone
    m_bTriggerTimeThresPhone m_bGunAmplitudeThresPhone m_bTapeNotReadyPhone m_bTapeAlmostFullPhone m_bDataNotSavedPhone
    m_bHardDiskAlmostFullPhone m_bOverdrivenChanPhone m_bSerialStringNotDetectedPhone m_bShotAndFileIdNotMatchedPhone
    m_bBufferAlmostFullPhone m_bMaxBadShotVisualWarn m_bMaxConsecutiveBadShotVisualWarn m_bMaxErrorStatusVisualWarn
    m_bMaxConsecutiveErrorStatusVisualWarn m_bMaxFileBehindVisualWarn m_bMaxBadShotSound m_bMaxConsecutiveBadShotSound
    m_bMaxErrorStatusSound m_bMaxConsecutiveErrorStatusSound m_bMaxFileBehindSound m_bMaxBadShotPhone
    m_bMaxConsecutiveBadShotPhone m_bMaxErrorStatusPhone m_bMaxConsecutiveErrorStatusPhone m_bMaxFileBehindPhone
    m_iMaxMissedSerialString m_iMaxBadShotCounter m_iMaxConsecutiveBadShotCounter m_iMaxErrorStatusCounter
    m_iMaxConsecutiveErrorStatusCounter m_iMaxFileBehind m_iTriggerIntervalInSec m_bSendEveryShots
    m_bStackPolarityPositive
0-820 correlationB.bOn correlationB.pilot correlationB.fLength
715- m_iCalibrationMode m_uiCalibrateEveryNSave
717- m_iChannelAutoRollOnAutoSave m_fNoiseRmsStartTime m_fNoiseRmsEndTime m_iGatherFileOverwrite m_iChannelRollIncrement
    m_SampleIntervals:list m_DeadChanls:channels
801- m_iShotWindowBlueTraceFreq m_iSpectraWindowBlueTraceFreq
802- m_bSelfTriggerVisualWarn m_bSelfTriggerSound m_bSelfTriggerPhone
812- m_bRipple:byte m_bContinuousAcquisition:byte m_bSubSampleTiming:byte m_bUseADC_HPFilter:byte
817- =1@1100 drawing.bOption0 drawing.bOption1 drawing.bOption2 drawing.bOption3 drawing.bOption4 drawing.bOption5
    drawing.bOption6 drawing.bOption7 drawing.bOption8 drawing.bOption9 drawing.bOption10 drawing.bOption11
    drawing.bOption12 drawing.bOption13 drawing.bOption14 drawing.bOption15 =0 =0 drawing.cable drawing.flag
    drawing.shot drawing.pc drawing.fPCLocation drawing.bTaper@823 drawing.taper@823
821- spikeA.bOn spikeA.pilot spikeA.bMaximize spikeA.bAddOnly@823 spikeA.fThreshold0 spikeA.fHoldoff0 spikeC.channel0
    spikeA.bMaximize0 spikeA.fThreshold1 spikeA.fHoldoff1 spikeC.channel1 spikeA.bMaximize1 spikeA.fThreshold2
    spikeA.fHoldoff2 spikeC.channel2 spikeA.bMaximize2 spikeA.fThreshold3 spikeA.fHoldoff3 spikeC.channel3
    spikeA.bMaximize3 correlationA.bOn m_PilotChanl correlationA.fLength correlationA.symmetry correlationA.fQuality
    spikeB.bOn spikeB.pilot spikeB.bMaximize spikeB.bAddOnly@823 spikeB.fThreshold0 spikeB.fHoldoff0 spikeB.channel0
    spikeB.bMaximize0 spikeB.fThreshold1 spikeB.fHoldoff1 spikeB.channel1 spikeB.bMaximize1 spikeB.fThreshold2
    spikeB.fHoldoff2 spikeB.channel2 spikeB.bMaximize2 spikeB.fThreshold3 spikeB.fHoldoff3 spikeB.channel3
    spikeB.bMaximize3 correlationB.bOn correlationB.pilot correlationB.fLength correlationB.symmetry
    correlationB.fQuality spikeC.bOn spikeC.pilot spikeC.bMaximize spikeC.bAddOnly@823 spikeC.fThreshold0
    spikeC.fHoldoff0 spikeC.channel0 spikeC.bMaximize0 spikeC.fThreshold1 spikeC.fHoldoff1 spikeC.channel1
    spikeC.bMaximize1 spikeC.fThreshold2 spikeC.fHoldoff2 spikeC.channel2 spikeC.bMaximize2 spikeC.fThreshold3
    spikeC.fHoldoff3 spikeC.channel3 spikeC.bMaximize3 correlationC.bOn correlationC.pilot correlationC.fLength
    correlationC.symmetry correlationC.fQuality m_bReverseRoll m_bChannelAutoRollOnAutoSave m_iRollType
823- location.displayUnit =1 location.fInterval location.station location.fCoordinate location.fDistance
    m_iGainRadiusInGeophone :highpass :lowpass :stopband :script :script :scripts :scripts
905- :suppression m_bDisplayNoiseToLogFile m_iAcqCorrelationType m_bAcqEnablePilotFrqFilter :highpass :lowpass :stopband
    m_iDisplayCorrelationType m_bDisplayEnablePilotFrqFilter :highpass :lowpass :stopband =1 m_PilotDispParams.nStyle
    m_PilotDispParams.bClip m_PilotDispParams.fStartTime m_PilotDispParams.fEndTime m_PilotDispParams.uiMinChannel
    m_PilotDispParams.uiMaxChannel m_PilotDispParams.bAgcOn m_PilotDispParams.bNormalizeOn m_PilotDispParams.nAgcWndSz
    m_PilotDispParams.nTraceOverlap m_PilotDispParams.m_bFrequencyFilterOn m_PilotDispParams.iHighCut
    m_PilotDispParams.iLowCut m_PilotDispParams.iNotch m_PilotDispParams.nRolloffNdx :script :highpass :lowpass
    :stopband m_PilotDispParams.m_bEnablePilotFrqFilter m_PilotDispParams.m_iCorrelationType
    m_PilotDispParams.bFirstBreakPick m_PilotDispParams.nPickChanl m_PilotDispParams.fTopLimit
    m_PilotDispParams.fBottomLimit m_PilotDispParams.bTop m_PilotDispParams.m_iBlueTraceFreq
    m_PilotDispParams.m_TraceTypeDisp:traces m_PilotDispParams.m_fGridLineInterval m_PilotPrinterDriver:text
    m_PilotPrinterDevice:text m_PilotPrinterPort:text m_nPilotPrintInterval m_PilotDevMode.dmDeviceName:printer
    m_TraceTypeShotDisp:traces m_TraceTypeSpectraDisp:traces m_TraceTypeAuxDisp:traces m_TraceTypeNoiseDisp:traces
    m_TraceTypeNoiseMonitorDisp:traces m_bShotWndToolTipsEnable m_bPilotWndToolTipsEnable m_bSpectralWndToolTipsEnable
    m_bRollPilot m_bRollAux m_bRollWacker m_bKeepChannelState m_fShotGridLineInterval m_fSpectraGridLineInterval
    m_bExternalTriggerBox
915- m_iGeophoneTestSel =3 cable.name:text cable.file:text cable.acceptance:double
930- m_iNoiseMaxSamples m_iNoiseUpdateIntervalMs
917- m_bAutoUnstack m_fAutoUnstackValue
931- m_FlashUpdateFilePath:text m_fKeptFactor m_nKeptSamples
1101- m_triggerMode m_iAutoTriggerLimit m_fBasicSelfTriggerThresholdInMilliVolt
1102- marine.Slot1 marine.Slot2 marine.Slot3 marine.Slot4 marine.Slot5 marine.Slot6 marine.Slot7 marine.Slot8
    marine.Slot9 marine.fSlot10 marine.fSlot11 marine.Slot12 marine.fSlot13 marine.fSlot14 marine.fSlot15 marine.Slot16
    marine.Slot17 marine.Slot18 marine.Slot19 marine.Slot20 marine.Slot21 marine.Slot22 marine.Slot23 marine.Slot24
    m_iHydroPhoneSensitivitySel m_fOtherHydroPhoneSensitivity m_fNoiseLowCutFilter
1103- topMute.channel0 topMute.time0 topMute.channel1 topMute.time1 topMute.channel2 topMute.time2 topMute.channel3
    topMute.time3 topMute.channel4 topMute.time4 topMute.channel5 topMute.time5 topMute.channel6 topMute.time6
    topMute.channel7 topMute.time7 topMute.channel8 topMute.time8 topMute.channel9 topMute.time9 m_iVelocityExtraA
    m_iVelocityExtraB m_fVelocityTimeMin m_fVelocityTimeMax
)";
