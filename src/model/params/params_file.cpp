#include "model/params/params_file.h"

#include "core/files/folders.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "platform/archive.h"
#include "platform/drives.h"
#include "platform/file.h"

namespace {

constexpr std::string_view kClassName = "CParams";

// The layout, once for both directions. The order of the fields is that in which they were added over the years; a
// number in a condition is the schema that brought them.
class Layout {
public:
    Layout(CParams& params, Archive& archive) : p(params), ar(archive), schema(archive.GetObjectSchema()) {}

    void Run()
    {
        if (ar.IsLoading())
            p.m_GatherWindowNdx = {0, 1, 2};
        AcquisitionAndWindows();
        AlarmsAndMoreWindows();
        SurveyAndChannels();
        GathersDrivesAndPrinters();
        AlarmBoxAndWatchdog();
        AddedUpTo823();
        if (schema >= 905)
            AddedIn905();
        AddedFrom915();
    }

private:
    using enum AlarmCode;

    template <class... T>
    void Fields(T&... fields)
    {
        (Field(fields), ...);
    }

    template <class T>
    void Field(T& field)
    {
        ar.Field(field);
    }

    // A save must not write back what a worker may have advanced meanwhile.
    template <class T>
    void Field(Shared<T>& field)
    {
        T value = field;
        ar.Field(value);
        if (ar.IsLoading())
            field = value;
    }

    // A word array of any length; entries that the file lacks keep their defaults.
    template <class T>
    void Field(PerChannel<T>& table)
    {
        const std::size_t count = ar.Count(table.size(), sizeof(std::int32_t));
        T surplus{};
        for (std::size_t i = 0; i < count; ++i)
            ar.Field(i < table.size() ? table[i] : surplus);
    }

    void Field(PrinterSetup& printer)
    {
        ar.Raw(printer.devMode);
        ar.Raw(printer.devNames);
    }

    void Field(CSpike& spike)
    {
        Fields(spike.m_bSpikeOn, spike.m_iPilotChannel, spike.m_bMaximizePilotChannel);
        if (schema >= 823)
            Fields(spike.m_bAddChannelOnly);
        for (CSpikeParam& entry : spike.m_SpikeParam)
            Fields(entry.m_fThresholdInMV, entry.m_fHoldoffTimeInMs, entry.m_iSpikeChannel,
                   entry.m_bMaximizeSpikeChannel);
    }

    void Field(CCorrelation& c)
    {
        Fields(c.m_bCorrelationOn, c.m_iPilotChannel, c.m_fPilotLenInSec, c.m_iPilotSymetry,
               c.m_fPilotQualityCalibrationFactor);
    }

    void Field(MarineGeometry& m)
    {
        Fields(m.hydrophoneChoice, m.customHydrophones, m.hydrophones, m.auxChoice, m.customAuxChannels, m.auxChannels,
               m.firstAuxRequested, m.lastAuxRequested, m.groupSpacingChoice, m.customGroupSpacing, m.groupSpacing,
               m.shotIntervalChoice, m.customShotInterval, m.shotInterval, m.shotToReceiverOffset,
               m.showDeadChannelSelection, m.hydrophonesAvailable, m.hydrophonesInUse, m.auxAvailable,
               m.firstAuxAvailable, m.lastAuxAvailable, m.previousLastAux, m.previousFirstAux, m.previousHydrophones);
    }

    void PrinterNames(std::initializer_list<PrinterSetup*> printers)
    {
        for (PrinterSetup* printer : printers)
            Fields(printer->driver, printer->device, printer->port);
    }

    // The given switches of each alarm from `first` to `last`.
    void Alarms(AlarmCode first, AlarmCode last, std::initializer_list<bool AlarmSwitches::*> switches)
    {
        for (int code = static_cast<int>(first); code <= static_cast<int>(last); ++code)
            for (const auto which : switches)
                Fields(p.Alarm(static_cast<AlarmCode>(code)).*which);
    }

    void VisualAndSound(AlarmCode first, AlarmCode last)
    {
        Alarms(first, last, {&AlarmSwitches::visualWarn, &AlarmSwitches::sound});
    }

    // The file holds the gather windows that are in use, in the order of their use.
    int GatherAt(int place) const
    {
        const int window = p.m_GatherWindowNdx[place];
        return window >= 0 && window < kMaxGatherWindows ? window : place;
    }

    void GatherView(int g)
    {
        Fields(p.m_fGatherStartTime[g], p.m_fGatherEndTime[g], p.m_OffsetChanl[g], p.m_GatherGainStyle[g],
               p.m_GatherTraceStyle[g], p.m_GatherAgcWindow[g], p.m_GatherAgcThreshold[g],
               p.m_GatherManualStartTrace[g], p.m_GatherManualNumTraces[g], p.m_GatherAutoPrintInterval[g],
               p.m_GatherTracesPerInch[g], p.m_GatherGain[g], p.m_GatherNormalizeOverlap[g], p.m_GatherTraceWidth[g]);
    }

    void GatherFilter(int g)
    {
        Fields(p.m_bGatherDisplayFilter[g], p.m_iGatherHighCut[g], p.m_iGatherLowCut[g], p.m_iGatherNotch[g],
               p.m_GatherFilterRolloffNdx[g]);
    }

    void AcquisitionAndWindows()
    {
        Fields(p.m_nBaseLen, p.m_nChannels, p.m_nSRateNdx, p.m_nRecordLen, p.m_nAcqLen, p.m_nPilotLen, p.m_nFilt1Ndx,
               p.m_nFilt2Ndx, p.m_nDelay, p.m_nClateMode, p.m_nStackLim, p.m_StartChanl, p.m_EndChanl,
               p.m_NumDeadChanls, p.m_GainStyle, p.m_AuxGainStyle, p.m_Radius_0, p.m_Radius_12, p.m_Radius_24,
               p.m_Radius_36, p.m_SpreadCenter, p.m_CenterIncr, p.m_nNextFileNum, p.m_bSaveToTape, p.m_bSaveToDisk,
               p.m_nFileIncr, p.m_nTapeLabel, p.m_SurveyType);
        Fields(p.m_nStyle, p.m_bClip, p.m_fStartTime, p.m_fEndTime, p.m_uiMinChannel, p.m_uiMaxChannel, p.m_bAgcOn,
               p.m_bNormalizeOn, p.m_nAgcWndSz, p.m_nTraceOverlap, p.m_nPrintInterval);
        GatherView(GatherAt(0));
        // The noise scale is there twice, and the second one counts.
        Fields(p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar, p.m_fNoisePeakThresholdInMicroBar,
               p.m_fNoiseAverageThresholdInMicroBar, p.m_fNoiseScale, p.m_nNoisePrintInterval, p.m_fNoiseScale,
               p.m_uiNoiseMinChannel, p.m_uiNoiseMaxChannel);
        Fields(p.m_DiskPath, p.m_nTriggerSensitivity);
        Fields(p.m_fShotToShotScale, p.m_fGunAmpScale, p.m_fGunWindow, p.m_iTriggerTraceWidth, p.m_fShotToShotThres,
               p.m_fGunAmpThres, p.m_iTriggerManualStartTrace, p.m_iTriggerManualNumTraces, p.m_iTriggerTracesPerInch,
               p.m_iTriggerPrintInterval);
        Fields(p.m_iSegDFormat, p.m_iSegDRevision, p.m_bAuxAsData, p.m_bAutoPrintLog, p.m_bReportNoisyChanl,
               p.m_bReportErrorMsg, p.m_bPrintFromRestart, p.m_iLineNumber);
    }

    void AlarmsAndMoreWindows()
    {
        const int g = GatherAt(0);
        Fields(p.m_nNumChanAbovePeakNoiseThres);
        VisualAndSound(PeakNoise, DiskFull);
        Fields(p.m_iMaxHardDiskFullInPercent);
        VisualAndSound(OverdrivenChannels, SerialStringMissing);
        Fields(p.m_fSpectralStartTime, p.m_fSpectralEndTime, p.m_fSpectralStartFreq, p.m_fSpectralEndFreq,
               p.m_uiSpectralMaxChannel, p.m_uiSpectralMinChannel, p.m_nSpectralPrintInterval, p.m_nSpectralStyle);
        Fields(p.m_bGatherPrintContinuously[g], p.m_bAudibleShot, p.m_bAudibleAcquisition, p.m_bAudibleShotBeingSend,
               p.m_bUseSimpleSound);
        GatherFilter(g);
        Fields(p.m_bDisplayAux, p.m_bNoiseDisplayAux, p.m_bSpectralDisplayAux);
        Fields(p.m_ShotPrinter, p.m_GatherPrinter[g], p.m_NoisePrinter, p.m_TriggerPrinter, p.m_LogPrinter,
               p.m_SpectralPrinter);
        Fields(p.m_bSpectralApply4TermWindow, p.m_fileType, p.m_nDiskFileSaveInterval, p.m_fNoiseMonitorScale,
               p.m_fPilotAuxWackerNoiseMonitorScale);
        VisualAndSound(BufferAlmostFull, BufferAlmostFull);
        Fields(p.m_iFreeBufferLimit, p.m_iNoiseMonitorBlueTraceFreq, p.m_bGatherBruteStack[g]);
        VisualAndSound(ShotNumberMismatch, ShotNumberMismatch);
        Fields(p.m_bSpectralHorizontalDisplay, p.m_fShotLocation, p.m_fShotIncrement, p.m_bSendPreviewData,
               p.m_PilotChanl, p.m_bStackPilot);
        Fields(p.m_nAuxStyle, p.m_bAuxClip, p.m_fAuxStartTime, p.m_fAuxEndTime, p.m_bAuxChanl, p.m_bAuxAgcOn,
               p.m_bAuxNormalizeOn, p.m_nAuxAgcWndSz, p.m_nAuxTraceOverlap, p.m_nAuxPrintInterval, p.m_AuxShotPrinter);
    }

    void SurveyAndChannels()
    {
        Fields(p.m_fStartVelocity, p.m_fEndVelocity, p.m_fVelocityIncrement);
        for (VelocityPoint& point : p.m_VelocityFunction)
            Fields(point.VelocityTime, point.Velocity);
        Fields(p.m_GeophonesLocation.m_fGeophoneInterval);
        Fields(p.m_bCrosswellSurvey, p.m_nProfiles, p.m_iSystemChanls, p.m_iSystemGain, p.m_fReceiverDepth,
               p.m_fReceiverSpacing, p.m_fSourceDepth, p.m_fSourceSpacing);
        Fields(p.m_bSelfTrigger, p.m_iSelfTriggerChanl, p.m_iSelfTriggerWindow1, p.m_iSelfTriggerWindow2,
               p.m_fSelfTriggerRatio, p.m_fFirstPhoneLocation, p.m_fPhoneIncrement);
        Fields(p.m_bNoiseSuppression, p.m_iNoiseSuppressionMuteWindow, p.m_iNoiseSuppressionThreshold,
               p.m_iNoiseSuppressionTaperWindow);

        LocationUnit& fileUnit = p.m_GeophonesLocation.m_iGeophoneIntervalUnitForSaving;
        bool meters = fileUnit == LocationUnit::Meters;
        Fields(meters, p.m_SurveyMode, p.m_bAutoArm, p.m_iTriggerHoldoff);
        fileUnit = meters ? LocationUnit::Meters : LocationUnit::Feet;

        if (schema <= 820)
            Fields(p.m_SpikeC.m_bSpikeOn, p.m_SpikeC.m_SpikeParam[0].m_fThresholdInMV,
                   p.m_SpikeC.m_SpikeParam[0].m_fHoldoffTimeInMs);
        Fields(p.m_fHighGap, p.m_fLowGap, p.m_nTapeSkip, p.m_iPhoneLocation, p.m_iGainNdx, p.m_iChanlMode, p.m_iFreeze);
        Fields(p.m_bShotDisplayFilter, p.m_iShotHighCut, p.m_iShotLowCut, p.m_iShotNotch, p.m_ShotFilterRolloffNdx,
               p.m_bAutoSave, p.m_NumSelfTriggerChanls, p.m_iSelfTriggerTriggerOption, p.m_SelfTriggerChanls);
    }

    void GathersDrivesAndPrinters()
    {
        // The first window is stored even while none is open.
        int windows = std::clamp(p.m_nGatherWindow, 1, kMaxGatherWindows);
        Fields(windows);
        if (windows > kMaxGatherWindows)
            ar.Fail(ArchiveError::Cause::BadValue);
        if (ar.IsLoading())
            p.m_nGatherWindow = std::max(windows, 1);
        for (int place = 1; place < windows; ++place) {
            const int g = GatherAt(place);
            GatherView(g);
            Fields(p.m_bGatherPrintContinuously[g], p.m_bGatherBruteStack[g]);
            GatherFilter(g);
            Fields(p.m_GatherPrinter[g]);
        }

        Fields(p.m_fPrintScale, p.m_iSelfTriggerVotingOption, p.m_nSelfTriggerMinimumAndChanls,
               p.m_bDiskDriveSwitching);
        for (DiskDrive& disk : p.m_DiskDrive)
            Fields(disk.bEnabled, disk.bIsLastDrive, disk.DiskPath, disk.nDiskSize);
        Fields(p.m_iMasterTriggerQuarvelLine, p.m_iMasterTriggerBrenloId, p.m_bBackLight);
        for (int host = 0; host < kSelfTriggerHosts; ++host)
            Fields(p.m_bSelfTriggerSendEthernetCommand[host], p.m_SelfTriggerEthernetIPAddress[host]);
        Fields(p.m_iUnstackDelay);
        PrinterNames({&p.m_ShotPrinter, &p.m_AuxShotPrinter, &p.m_GatherPrinter[0], &p.m_GatherPrinter[1],
                      &p.m_GatherPrinter[2], &p.m_NoisePrinter, &p.m_TriggerPrinter, &p.m_LogPrinter,
                      &p.m_SpectralPrinter});
    }

    void AlarmBoxAndWatchdog()
    {
        Alarms(PeakNoise, BufferAlmostFull, {&AlarmSwitches::phone});
        for (const auto which : {&AlarmSwitches::visualWarn, &AlarmSwitches::sound, &AlarmSwitches::phone})
            Alarms(TotalBadShots, TapeBacklog, {which});
        Fields(p.m_iMaxMissedSerialString, p.m_iMaxBadShotCounter, p.m_iMaxConsecutiveBadShotCounter,
               p.m_iMaxErrorStatusCounter, p.m_iMaxConsecutiveErrorStatusCounter, p.m_iMaxFileBehind,
               p.m_iTriggerIntervalInSec, p.m_bSendEveryShots, p.m_bStackPolarityPositive);
        if (schema <= 820)
            Fields(p.m_CorrelationB.m_bCorrelationOn, p.m_CorrelationB.m_iPilotChannel,
                   p.m_CorrelationB.m_fPilotLenInSec);
    }

    void AddedUpTo823()
    {
        if (schema >= 715)
            Fields(p.m_iCalibrationMode, p.m_uiCalibrateEveryNSave);
        if (schema >= 717)
            Fields(p.m_iChannelAutoRollOnAutoSave, p.m_fNoiseRmsStartTime, p.m_fNoiseRmsEndTime,
                   p.m_iGatherFileOverwrite, p.m_iChannelRollIncrement, p.m_SampleIntervals, p.m_DeadChanls);
        if (schema >= 801)
            Fields(p.m_iShotWindowBlueTraceFreq, p.m_iSpectraWindowBlueTraceFreq);
        if (schema >= 802)
            Alarms(EventTrigger, EventTrigger,
                   {&AlarmSwitches::visualWarn, &AlarmSwitches::sound, &AlarmSwitches::phone});
        if (schema >= 812)
            for (bool* flag : {&p.m_bRipple, &p.m_bContinuousAcquisition, &p.m_bSubSampleTiming, &p.m_bUseADC_HPFilter})
                ar.Bool8(*flag);
        if (schema >= 1100)
            Fields(p.m_GeometrySetting);
        else if (schema >= 817)
            p.m_GeometrySetting.SerializeContents(ar);
        if (schema >= 821)
            Fields(p.m_SpikeA, p.m_CorrelationA, p.m_SpikeB, p.m_CorrelationB, p.m_SpikeC, p.m_CorrelationC,
                   p.m_bReverseRoll, p.m_bChannelAutoRollOnAutoSave, p.m_iRollType);
        if (schema >= 823)
            Fields(p.m_GeophonesLocation, p.m_iGainRadiusInGeophone, p.m_ThirdHighPassFilter, p.m_ThirdLowPassFilter,
                   p.m_ThirdStopBandFilter, p.m_CmdScript1, p.m_CmdScript2, p.m_CmdScriptArray1, p.m_CmdScriptArray2);
    }

    void AddedIn905()
    {
        Fields(p.m_NoiseSuppressionFilter, p.m_bDisplayNoiseToLogFile);
        Fields(p.m_iAcqCorrelationType, p.m_bAcqEnablePilotFrqFilter, p.m_AcqPilotHighPassFilter,
               p.m_AcqPilotLowPassFilter, p.m_AcqPilotStopBandFilter);
        Fields(p.m_iDisplayCorrelationType, p.m_bDisplayEnablePilotFrqFilter, p.m_DisplayPilotHighPassFilter,
               p.m_DisplayPilotLowPassFilter, p.m_DisplayPilotStopBandFilter);
        Fields(p.m_PilotDispParams);
        PrinterNames({&p.m_PilotPrinter});
        Fields(p.m_nPilotPrintInterval, p.m_PilotPrinter);
        Fields(p.m_TraceTypeShotDisp, p.m_TraceTypeSpectraDisp, p.m_TraceTypeAuxDisp, p.m_TraceTypeNoiseDisp,
               p.m_TraceTypeNoiseMonitorDisp);
        Fields(p.m_bShotWndToolTipsEnable, p.m_bPilotWndToolTipsEnable, p.m_bSpectralWndToolTipsEnable, p.m_bRollPilot,
               p.m_bRollAux, p.m_bRollWacker, p.m_bKeepChannelState, p.m_fShotGridLineInterval,
               p.m_fSpectraGridLineInterval, p.m_bExternalTriggerBox);
    }

    void AddedFrom915()
    {
        if (schema >= 915) {
            CGeophoneAndCable& cable = p.m_CableParams;
            int entries = std::ssize(cable.m_Entries); // they are in the cable file
            Fields(p.m_iGeophoneTestSel, entries, cable.m_CableName, cable.m_FileName, cable.m_AcceptancePercent);
        }
        if (schema >= 930)
            Fields(p.m_iNoiseMaxSamples, p.m_iNoiseUpdateIntervalMs);
        if (schema >= 917)
            Fields(p.m_bAutoUnstack, p.m_fAutoUnstackValue);
        if (schema >= 931)
            Fields(p.m_FlashUpdateFilePath, p.m_fKeptFactor, p.m_nKeptSamples);
        if (schema >= 1101)
            Fields(p.m_triggerMode, p.m_iAutoTriggerLimit, p.m_fBasicSelfTriggerThresholdInMilliVolt);
        if (schema >= 1102)
            Fields(p.m_MarineGeometry, p.m_iHydroPhoneSensitivitySel, p.m_fOtherHydroPhoneSensitivity,
                   p.m_fNoiseLowCutFilter);
        if (schema >= 1103) {
            for (TopMutePoint& point : p.m_TopMuteFunction)
                Fields(point.ChannelNdx, point.TimeMs);
            Fields(p.m_iVelocityExtraA, p.m_iVelocityExtraB, p.m_fVelocityTimeMin, p.m_fVelocityTimeMax);
        }
    }

    CParams& p;
    Archive& ar;
    const int schema;
};

void StartOnFirstDrive(CParams& p)
{
    const auto first = std::ranges::find(p.m_DiskDrive, true, &DiskDrive::bEnabled);
    p.m_iDiskDriveNdx = first == p.m_DiskDrive.end() ? -1 : static_cast<int>(first - p.m_DiskDrive.begin());
    for (DiskDrive& disk : p.m_DiskDrive)
        disk.fDiskSizeLeft = static_cast<float>(disk.nDiskSize);
}

void DeriveTriggerMode(CParams& p, int schema)
{
    // Before there was a mode, a sensitivity of 100 meant auto-trigger.
    if (schema < 1101 && std::exchange(p.m_bSelfTrigger, false)) {
        p.m_triggerMode = TriggerMode::AdvancedSelf;
    } else if (schema < 1101 && p.m_nTriggerSensitivity >= 100) {
        p.m_triggerMode = TriggerMode::Auto;
        p.m_iAutoTriggerLimit = 0;
    }
    // A limited run of automatic triggers is not taken up again.
    if (p.m_triggerMode == TriggerMode::Auto && p.m_iAutoTriggerLimit > 0)
        p.m_triggerMode = TriggerMode::Standard;
}

void LoadCableFile(CGeophoneAndCable& cable)
{
    if (cable.m_FileName.empty())
        return;
    if (IsPlainFileName(cable.m_FileName) &&
        cable.ReadCableFile(ResolvePath(MakeParamsFilePath("CableParams\\" + cable.m_FileName)))) {
        cable.m_bLocked = true;
        // The tests' script lines take their limits from the index, which would still hold the built-in set's.
        cable.RebuildIndex();
        return;
    }
    PostMessageBox("CAN NOT LOAD GEOPHONE PARAMETER FILE. PLEASE CHECK IF FILE EXISTS.\nUSING DEFAULT PARAMETERS");
    cable.m_FileName.clear();
}

} // namespace

void CParams::Serialize(Archive& ar)
{
    Layout(*this, ar).Run();
    if (ar.IsLoading()) {
        StartOnFirstDrive(*this);
        DeriveTriggerMode(*this, ar.GetObjectSchema());
    }
    SyncPilotChannel();
    SyncSpikeChannels();
    m_bParamsCreated = true;
}

Replacement SaveParameterFile(CParams& params, const std::filesystem::path& path)
{
    Archive ar = Archive::Writer();
    ar.WriteClassHeader(kClassName, kParamsSchema);
    params.Serialize(ar);
    return ReplaceFile(path, ar.GetBytes());
}

ParamsLoadResult LoadParameterFile(CParams& params, const std::filesystem::path& path, CInitInfo& system,
                                   bool alarmDriverExists)
{
    const std::optional<Bytes> bytes = ReadWholeFile(path);
    if (!bytes)
        return ParamsLoadResult::NoFile;

    CParams loaded;
    if (system.m_bConsoleUnit)
        loaded.m_GeometrySetting.SetConsoleDefaults();
    try {
        Archive ar = Archive::Reader(*bytes, StoredPath(path));
        ar.ExpectClassHeader(kClassName);
        loaded.Serialize(ar);
    } catch (ArchiveError& error) {
        if (error.ClaimReport())
            ShowMessageBox(error.what(), BoxIcon::Warning);
        return ParamsLoadResult::Damaged;
    }
    LoadCableFile(loaded.m_CableParams);
    loaded.CheckAgainstSystem(system, alarmDriverExists);
    params = loaded;
    return ParamsLoadResult::Loaded;
}
