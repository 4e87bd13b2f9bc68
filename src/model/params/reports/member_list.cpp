// Every member of the parameter set by its name, for the diagnostic logs and the problem report.

#include "core/logging/line_writer.h"
#include "model/params/params.h"
#include "platform/text.h"

namespace {

// What stands between a name and its value. Reports are compared with earlier ones, so the odd forms stay.
std::string_view SeparatorAfter(std::string_view name)
{
    static const std::pair<std::string_view, std::vector<std::string_view>> kOddForms[] = {
        {"=  ",
         {"m_nBaseLen", "m_GatherManualNumTraces", "m_PilotDispParams.fEndTime", "m_PilotDispParams.fStartTime",
          "m_PilotDispParams.iHighCut", "m_PilotDispParams.iLowCut", "m_PilotDispParams.iNotch",
          "m_PilotDispParams.m_bEnablePilotFrqFilter", "m_PilotDispParams.m_bFrequencyFilterOn",
          "m_PilotDispParams.nAgcWndSz", "m_PilotDispParams.nRolloffNdx", "m_PilotDispParams.nStyle",
          "m_PilotDispParams.nTraceOverlap", "m_PilotDispParams.uiMaxChannel", "m_PilotDispParams.uiMinChannel"}},
        {"=   ", {"m_nAcqLen"}},
        {" = ",
         {"m_bParamsCreated",
          "m_nAuxTraceOverlap",
          "m_nAuxPrintInterval",
          "m_AuxDevMode.dmDeviceName",
          "m_iGatherHighCut",
          "m_GatherFilterRolloffNdx",
          "m_GatherDevMode.dmDeviceName",
          "m_fNoisePeakThresholdInMicroBar",
          "m_fNoiseScale",
          "m_fShotToShotScale",
          "m_fGunAmpScale",
          "m_fGunWindow",
          "m_fShotToShotThres",
          "m_fGunAmpThres",
          "m_fSpectralStartTime",
          "m_fSpectralEndTime",
          "m_fSpectralStartFreq",
          "m_fSpectralEndFreq",
          "m_fNoiseMonitorScale",
          "m_fHydroPhoneSensitivityMilliVoltPerMicroBar",
          "m_NoiseDevMode.dmDeviceName",
          "m_TriggerDevMode.dmDeviceName",
          "m_LogDevMode.dmDeviceName",
          "m_SpectralDevMode.dmDeviceName"}},
        {"= ",
         {"m_GatherWindowNdx", "m_fGatherStartTime", "m_fGatherEndTime", "m_OffsetChanl", "m_GatherGainStyle",
          "m_GatherTraceStyle", "m_GatherAgcWindow", "m_GatherManualStartTrace", "m_GatherAutoPrintInterval",
          "m_GatherGain", "m_GatherNormalizeOverlap", "m_GatherTraceWidth", "m_GatherTracesPerInch",
          "m_GatherAgcThreshold", "m_fPilotAuxWackerNoiseMonitorScale"}},
        {"= =  ", {"m_bMaxBadShotVisualWarn", "m_bMaxBadShotPhone"}},
    };
    for (const auto& [separator, names] : kOddForms)
        if (std::ranges::find(names, name) != names.end())
            return separator;
    return " =  ";
}

const char* FloatFormatOf(std::string_view name)
{
    if (name == "m_fHydroPhoneSensitivityMilliVoltPerMicroBar")
        return "%.3f";
    const bool fixed = name.starts_with("m_PilotDispParams.") || name.ends_with("GridLineInterval") ||
                       name == "m_fBasicSelfTriggerThresholdInMilliVolt";
    return fixed ? "%f" : "%g";
}

class MemberList {
public:
    MemberList(const LineWriter& write, std::string_view end) : m_write(write), m_end(end) {}

    // `names` has one name for each value, with commas between. The index takes the place of "[i]" in a name.
    template <class... T>
    void Members(std::string_view names, int index, const T&... values) const
    {
        const std::vector<std::string_view> split = Tokens(names, ", ");
        auto name = split.begin();
        (Member(*name++, values, index), ...);
    }

    template <class T>
    void Member(std::string_view name, const T& value, int index = 0) const
    {
        if constexpr (requires { value.Get(); })
            Member(name, value.Get(), index);
        else if constexpr (std::derived_from<T, CGenericCmd> || std::same_as<T, CTraceTypeDisp>)
            value.Dump(std::string(name) + '.', m_write, std::string(m_end));
        else if constexpr (std::same_as<T, std::string>)
            Line(name, index, value);
        else if constexpr (std::floating_point<T>)
            Line(name, index, fmt::sprintf(FloatFormatOf(name), value));
        else
            Line(name, index, std::to_string(static_cast<int>(value)));
    }

    void Printer(const std::string& window, const PrinterSetup& printer, std::optional<int> index = {}) const
    {
        const std::string element = index ? "[i]" : "";
        Line("m_" + window + "PrinterDriver" + element, index.value_or(0), printer.driver);
        Line("m_" + window + "PrinterDevice" + element, index.value_or(0), printer.device);
        Line("m_" + window + "PrinterPort" + element, index.value_or(0), printer.port);
    }

private:
    void Line(std::string_view name, int index, std::string_view value) const
    {
        m_write("%s%s%s%s", ReplaceAll(name, "[i]", fmt::sprintf("[%d]", index)),
                SeparatorAfter(ReplaceAll(name, "[i]", "")), value, m_end);
    }

    const LineWriter& m_write;
    std::string_view m_end;
};

#define LIST_AT(index, ...) list.Members(#__VA_ARGS__, index, __VA_ARGS__)
#define LIST(...) list.Members(#__VA_ARGS__, 0, __VA_ARGS__)

void ListAlarmSwitches(const CParams& params, const MemberList& list)
{
    const std::pair<std::string, AlarmCode> alarms[] = {
        {"m_bTapeNotReady", AlarmCode::TapeNotReady},
        {"m_bTapeAlmostFull", AlarmCode::TapeAlmostFull},
        {"m_bPeakNoiseThres", AlarmCode::PeakNoise},
        {"m_bTriggerTimeThres", AlarmCode::TriggerTime},
        {"m_bGunAmplitudeThres", AlarmCode::GunAmplitude},
        {"m_bMaxBadShot", AlarmCode::TotalBadShots},
        {"m_bMaxConsecutiveBadShot", AlarmCode::ConsecutiveBadShots},
        {"m_bMaxErrorStatus", AlarmCode::TotalErrorStatus},
        {"m_bMaxConsecutiveErrorStatus", AlarmCode::ConsecutiveErrorStatus},
        {"m_bMaxFileBehind", AlarmCode::TapeBacklog},
        {"m_bDataNotSaved", AlarmCode::DataNotSaved},
        {"m_bHardDiskAlmostFull", AlarmCode::DiskFull},
        {"m_bSelfTrigger", AlarmCode::EventTrigger},
        {"m_bOverdrivenChan", AlarmCode::OverdrivenChannels},
        {"m_bSerialStringNotDetected", AlarmCode::SerialStringMissing},
        {"m_bShotAndFileIdNotMatched", AlarmCode::ShotNumberMismatch},
        {"m_bBufferAlmostFull", AlarmCode::BufferAlmostFull},
    };
    for (const auto& [name, code] : alarms) {
        const AlarmSwitches& switches = params.Alarm(code);
        std::array<std::pair<const char*, bool>, 3> lines{
            {{"VisualWarn", switches.visualWarn}, {"Sound", switches.sound}, {"Phone", switches.phone}}};
        if (code == AlarmCode::TotalBadShots)
            std::swap(lines[1], lines[2]);
        for (const auto& [ending, on] : lines)
            list.Member(name + ending, on);
    }
}

void ListPrinters(const CParams& params, const MemberList& list)
{
    list.Printer("Shot", params.m_ShotPrinter);
    list.Printer("AuxShot", params.m_AuxShotPrinter);
    for (int i = 0; i < kMaxGatherWindows; ++i)
        list.Printer("Gather", params.m_GatherPrinter[i], i);
    list.Printer("Noise", params.m_NoisePrinter);
    list.Printer("Trigger", params.m_TriggerPrinter);
    list.Printer("Log", params.m_LogPrinter);
    list.Printer("Spectral", params.m_SpectralPrinter);
    list.Printer("Pilot", params.m_PilotPrinter);
}

} // namespace

void CParams::DumpParameterValues(const LineWriter& write, std::string_view end) const
{
    for (const char* line : {"", "PARAMETERS VALUE:", "-----------------"})
        write("%s%s", line, end);
    if (!m_bParamsCreated) {
        write("Acquisition Parameters Were Not Created Yet%s", end);
        write("%s", end);
        return;
    }
    const MemberList list(write, end);

    // Acquisition and storage.
    LIST(m_nBaseLen, m_nChannels, m_nSRateNdx, m_nRecordLen, m_nAcqLen, m_nPilotLen, m_nFilt1Ndx, m_nFilt2Ndx, m_nDelay,
         m_nClateMode, m_nStackLim, m_nTriggerSensitivity, m_StartChanl, m_EndChanl, m_NumDeadChanls, m_FirstAuxChanl,
         m_PilotChanl, m_GainStyle, m_AuxGainStyle, m_Radius_0, m_Radius_12, m_Radius_24, m_Radius_36, m_SpreadCenter,
         m_CenterIncr, m_nNextFileNum, m_bSaveToTape, m_bSaveToDisk, m_nFileIncr, m_nTapeLabel, m_SurveyType,
         m_DiskPath, m_nTriggerSensitivity, m_iSegDFormat, m_fileType, m_bAutoSave, m_iStackCount, m_bSendEveryShots,
         m_bStackPolarityPositive, m_iCalibrationMode, m_uiCalibrateEveryNSave, m_bParamsCreated, m_iSegDRevision,
         m_bAuxAsData, m_nDiskFileSaveInterval, m_bSendPreviewData, m_iFileCounter, m_iPreviousStackedDataNdx,
         m_bStackPilot);

    // The windows.
    LIST(m_nStyle, m_bClip, m_fStartTime, m_fEndTime, m_uiMinChannel, m_uiMaxChannel, m_bAgcOn, m_bNormalizeOn,
         m_nAgcWndSz, m_nTraceOverlap, m_nPrintInterval, m_bDisplayAux);
    list.Member("m_DevMode.dmDeviceName", m_ShotPrinter.DeviceName());
    LIST(m_bShotDisplayFilter, m_ShotFilterRolloffNdx, m_iShotHighCut, m_iShotLowCut, m_iShotNotch, m_nAuxStyle,
         m_bAuxClip, m_fAuxStartTime, m_fAuxEndTime, m_bAuxChanl[0], m_bAuxChanl[1], m_bAuxChanl[2], m_bAuxChanl[3],
         m_bAuxAgcOn, m_bAuxNormalizeOn, m_nAuxAgcWndSz, m_nAuxTraceOverlap, m_nAuxPrintInterval);
    list.Member("m_AuxDevMode.dmDeviceName", m_AuxShotPrinter.DeviceName());
    for (int i = 0; i < kMaxGatherWindows; ++i) {
        LIST_AT(i, m_GatherWindowNdx[i], m_fGatherStartTime[i], m_fGatherEndTime[i], m_OffsetChanl[i],
                m_GatherGainStyle[i], m_GatherTraceStyle[i], m_GatherAgcWindow[i], m_GatherManualStartTrace[i],
                m_GatherManualNumTraces[i], m_GatherAutoPrintInterval[i], m_GatherGain[i], m_GatherNormalizeOverlap[i],
                m_GatherTraceWidth[i], m_GatherTracesPerInch[i], m_GatherAgcThreshold[i], m_bGatherPrintContinuously[i],
                m_bGatherDisplayFilter[i], m_iGatherHighCut[i], m_iGatherLowCut[i], m_iGatherNotch[i],
                m_GatherFilterRolloffNdx[i]);
        list.Member("m_GatherDevMode[i].dmDeviceName", m_GatherPrinter[i].DeviceName(), i);
        LIST_AT(i, m_bGatherBruteStack[i]);
    }
    LIST(m_nGatherWindow, m_fHydroPhoneSensitivityMilliVoltPerMicroBar, m_fNoisePeakThresholdInMicroBar,
         m_nNoisePrintInterval, m_fNoiseScale, m_uiNoiseMinChannel, m_uiNoiseMaxChannel, m_bNoiseDisplayAux);
    list.Member("m_NoiseDevMode.dmDeviceName", m_NoisePrinter.DeviceName());
    LIST(m_fShotToShotScale, m_fGunAmpScale, m_fGunWindow, m_fShotToShotThres, m_fGunAmpThres, m_iTriggerTraceWidth,
         m_iTriggerManualStartTrace, m_iTriggerManualNumTraces, m_iTriggerTracesPerInch, m_iTriggerPrintInterval,
         m_iGunChanl);
    list.Member("m_TriggerDevMode.dmDeviceName", m_TriggerPrinter.DeviceName());
    LIST(m_bAutoPrintLog, m_bPrintFromRestart, m_bReportNoisyChanl, m_bReportErrorMsg);
    list.Member("m_LogDevMode.dmDeviceName", m_LogPrinter.DeviceName());
    LIST(m_fSpectralStartTime, m_fSpectralEndTime, m_fSpectralStartFreq, m_fSpectralEndFreq, m_uiSpectralMinChannel,
         m_uiSpectralMaxChannel, m_nSpectralPrintInterval, m_nSpectralStyle, m_bSpectralDisplayAux,
         m_bSpectralApply4TermWindow);
    list.Member("m_SpectralDevMode.dmDeviceName", m_SpectralPrinter.DeviceName());
    LIST(m_bSpectralHorizontalDisplay, m_fNoiseMonitorScale, m_iNoiseMonitorBlueTraceFreq,
         m_fPilotAuxWackerNoiseMonitorScale);

    // Alarms and sounds.
    ListAlarmSwitches(*this, list);
    LIST(m_nNumChanAbovePeakNoiseThres, m_iMaxMissedSerialString, m_iMaxBadShotCounter, m_iMaxConsecutiveBadShotCounter,
         m_iMaxFileBehind, m_iMaxErrorStatusCounter, m_iMaxConsecutiveErrorStatusCounter, m_iTriggerIntervalInSec,
         m_iFreeBufferLimit, m_iMaxHardDiskFullInPercent, m_iCurrentHardDiskFullInPercent, m_iLineNumber,
         m_bIsNoiseTest, m_bAudibleShot, m_bAudibleAcquisition, m_bAudibleShotBeingSend, m_bUseSimpleSound);

    // Geometry, self-trigger and channels.
    LIST(m_fShotLocation, m_fFirstPhoneLocation, m_fPhoneIncrement, m_fShotIncrement, m_fStartVelocity, m_fEndVelocity,
         m_fVelocityIncrement);
    for (int i = 0; i < kVelocityPoints; ++i)
        LIST_AT(i, m_VelocityFunction[i].VelocityTime, m_VelocityFunction[i].Velocity);
    LIST(m_bDoSegYReelHeader, m_iTraceSeqenceNum, m_iShotNum, m_bCrosswellSurvey, m_nProfiles);
    for (int i = 0; i < kCrosswellSystems; ++i)
        LIST_AT(i, m_iSystemChanls[i], m_iSystemGain[i], m_fReceiverDepth[i]);
    LIST(m_fReceiverSpacing, m_fSourceDepth, m_fSourceSpacing, m_triggerMode, m_iAutoTriggerLimit,
         m_fBasicSelfTriggerThresholdInMilliVolt, m_iSelfTriggerChanl, m_iSelfTriggerWindow1, m_iSelfTriggerWindow2,
         m_fSelfTriggerRatio, m_NumSelfTriggerChanls);
    for (int i = 0; i < std::ssize(m_SelfTriggerChanls); ++i)
        LIST_AT(i, m_SelfTriggerChanls[i]);
    LIST(m_iSelfTriggerTriggerOption, m_iSelfTriggerVotingOption, m_nSelfTriggerMinimumAndChanls, m_bNoiseSuppression,
         m_iNoiseSuppressionMuteWindow, m_iNoiseSuppressionThreshold, m_iNoiseSuppressionTaperWindow, m_SurveyMode,
         m_bAutoArm, m_iTriggerHoldoff, m_iCurDataNdx, m_fInitSourceDepth);
    for (int i = 0; i < m_nChannels; ++i)
        list.Member("m_iPhoneLocation[i]", GetPhoneLocation(i), i);
    LIST(m_fHighGap, m_fLowGap);
    for (int i = 0; i < m_nChannels; ++i)
        LIST_AT(i, m_iGainNdx[i], m_iChanlMode[i], m_iFreeze[i]);

    // Drives, hosts and printers.
    LIST(m_nTapeSkip, m_bIsLineTest, m_fPrintScale, m_bDiskDriveSwitching, m_iDiskDriveNdx);
    for (int i = 0; i < std::ssize(m_DiskDrive); ++i)
        LIST_AT(i, m_DiskDrive[i].bEnabled, m_DiskDrive[i].bIsLastDrive, m_DiskDrive[i].DiskPath,
                m_DiskDrive[i].nDiskSize, m_DiskDrive[i].fDiskSizeLeft);
    LIST(m_iMasterTriggerQuarvelLine, m_iMasterTriggerBrenloId, m_bBackLight);
    for (int i = 0; i < kSelfTriggerHosts; ++i)
        LIST_AT(i, m_bSelfTriggerSendEthernetCommand[i], m_SelfTriggerEthernetIPAddress[i]);
    LIST(m_iUnstackDelay);
    ListPrinters(*this, list);

    // Rolling and processing.
    LIST(m_fNoiseRmsStartTime, m_fNoiseRmsEndTime, m_iGatherFileOverwrite, m_iShotWindowBlueTraceFreq,
         m_iSpectraWindowBlueTraceFreq, m_fShotGridLineInterval, m_fSpectraGridLineInterval, m_bRipple,
         m_bContinuousAcquisition, m_bSubSampleTiming, m_bUseADC_HPFilter, m_iChannelAutoRollOnAutoSave,
         m_iChannelRollIncrement, m_iRollType, m_bChannelAutoRollOnAutoSave, m_bReverseRoll, m_iGainRadiusInGeophone,
         m_bDisplayNoiseToLogFile, m_NoiseSuppressionFilter, m_iAcqCorrelationType, m_AcqPilotHighPassFilter,
         m_AcqPilotLowPassFilter, m_AcqPilotStopBandFilter, m_iDisplayCorrelationType, m_bDisplayEnablePilotFrqFilter,
         m_DisplayPilotHighPassFilter, m_DisplayPilotLowPassFilter, m_DisplayPilotStopBandFilter,
         m_PilotDispParams.bAgcOn, m_PilotDispParams.bClip, m_PilotDispParams.bFirstBreakPick,
         m_PilotDispParams.bNormalizeOn, m_PilotDispParams.bTop, m_PilotDispParams.fBottomLimit,
         m_PilotDispParams.fEndTime, m_PilotDispParams.fStartTime, m_PilotDispParams.iHighCut,
         m_PilotDispParams.iLowCut, m_PilotDispParams.iNotch, m_PilotDispParams.m_bEnablePilotFrqFilter,
         m_PilotDispParams.m_bFrequencyFilterOn, m_PilotDispParams.nAgcWndSz, m_PilotDispParams.nRolloffNdx,
         m_PilotDispParams.nStyle, m_PilotDispParams.nTraceOverlap, m_PilotDispParams.uiMaxChannel);
    list.Printer("Pilot", m_PilotPrinter);
    LIST(m_nPilotPrintInterval, m_TraceTypeShotDisp, m_TraceTypeSpectraDisp, m_TraceTypeAuxDisp, m_TraceTypeNoiseDisp,
         m_TraceTypeNoiseMonitorDisp, m_bShotWndToolTipsEnable, m_bPilotWndToolTipsEnable, m_bSpectralWndToolTipsEnable,
         m_bRollPilot, m_bRollAux, m_bRollWacker, m_bKeepChannelState, m_bLaunchVista, m_bAutoUpdateVista,
         m_bCloseVista);
    write("%s", end);
}
