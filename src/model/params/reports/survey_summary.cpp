// The survey's settings in words, for the diagnostic logs and the problem report.

#include "core/logging/line_writer.h"
#include "model/config/init_info.h"
#include "model/params/channel_list.h"
#include "model/params/params.h"

namespace {

const char* ModeText(ChannelMode mode)
{
    constexpr std::array kTexts{"DATA", "AUX", "PILOT", "INACTIVE", "INVALID", "WACKER"};
    return kTexts.at(static_cast<std::size_t>(mode));
}

const char* OnOrOff(bool on)
{
    return on ? "ON" : "OFF";
}

const char* EnableOrDisable(bool enable)
{
    return enable ? "Enable" : "Disable";
}

class Summary {
public:
    Summary(CParams& params, const CInitInfo& configuration, const LineWriter& writer, std::string_view lineEnd)
        : p(params), system(configuration), write(writer), end(lineEnd)
    {}

    void Write()
    {
        Line("");
        Line("CURRENT SURVEY PARAMETERS:");
        Line("--------------------------");
        Line("");
        if (!p.m_bParamsCreated) {
            Line("Acquisition Parameters Were Not Created Yet");
            Line("");
            return;
        }
        Block("Survey Mode:", 12, &Summary::Mode);
        Block("Acquisition Parameters:", 22, &Summary::Acquisition);
        Block("Preamp Gain:", 12, &Summary::PreampGain);
        Block("Storage Parameters:", 18, &Summary::Storage);
        Block("Rolling:", 8, &Summary::Rolling);
        Block("Trigger Parameters:", 19, &Summary::Trigger);
        Block("Trigger Mode:", 13, &Summary::TriggerKind);
        Block("Advanced Options:", 17, &Summary::AdvancedOptions);
        Block("Spike Filter:", 13, &Summary::SpikeFilter);
        Block("Noise Suppression:", 16, &Summary::NoiseSuppression);
        Block("Noise Parameters:", 16, &Summary::Noise);
        if (Channels() > 1)
            Block("Geometry:", 9, &Summary::Geometry);
        Line("");
        Line("");
    }

private:
    template <class... Args>
    void Line(const char* format, const Args&... args) const
    {
        write("%s%s", fmt::sprintf(format, args...), end);
    }

    void Block(const char* title, int underline, void (Summary::*body)())
    {
        Line(title);
        Line("%s", std::string(underline, '-'));
        (this->*body)();
        Line("");
    }

    int Channels() const { return std::min(system.GetTotalChannels(), kMaxChannels); }
    double MsPerSample() const { return p.GetSampleIntervalNs() / 1e6; }

    void Mode()
    {
        if (p.m_SurveyMode == SurveyMode::NonRefraction)
            Line("Non-Refraction Survey Mode");
        else if (p.m_SurveyMode == SurveyMode::Refraction)
            Line("Refraction Survey Mode");
    }

    void Acquisition()
    {
        if (MsPerSample() > 0.1)
            Line("Sample Interval %.3f msec ", MsPerSample());
        else
            Line("Sample Interval %.3f usec ", MsPerSample() * 1000);
        Line("Record Len      %.3f Sec", p.GetRecordLengthSec());
        Line("Delay           %.3f Sec ", p.m_nDelay / 1000.0);

        if (p.IsCorrelating()) {
            Line("Stack %s Correlation", p.m_nClateMode == StackMode::BeforeCorrelation ? "Before" : "After");
            Line("Acq Len         %.3f Sec", p.GetAcqLengthSec());
            Line("Pilot channel   %d", p.m_PilotChanl);
            Line("Pilot Len       %.3f Sec", p.GetPilotLengthSec());
            Line("Stack Limit     %d ", p.m_nStackLim);
        } else if (p.m_nClateMode == StackMode::StackOnly) {
            Line("Stack Only");
            Line("Stack Limit     %d ", p.m_nStackLim);
            Line("Stack Polarity %s", p.m_bStackPolarityPositive ? "Positive" : "Negative");
        } else {
            Line("Replace Mode");
        }

        if (p.m_bAutoUnstack && p.m_iAcqCorrelationType == CorrelationType::RandomSource)
            Line("Automatic Unstack is enable");
        const bool canUnstack = p.m_nClateMode == StackMode::AfterCorrelation || p.m_nClateMode == StackMode::StackOnly;
        if (!canUnstack || (p.m_bAutoSave && !p.m_bSendEveryShots) || p.m_iUnstackDelay == 0)
            Line("Unstack option is disable");
        else
            Line("Unstack option is enable and wait %d seconds for user input", p.m_iUnstackDelay);
        Line("Filters: %s, %s ", system.GetFilterFileName(p.m_nFilt1Ndx), system.GetFilterFileName(p.m_nFilt2Ndx));
    }

    void PreampGain()
    {
        switch (p.m_GainStyle) {
        case GainStyle::AllLow: return Line("Preamp Gain Style is set to Low ");
        case GainStyle::AllHigh: return Line("Preamp Gain Style is set to High ");
        case GainStyle::Taper:
            return Line(
                "Preamp Gain Style is set to TAPER.   Low Gain Radius is set to %d Geophones from shot location ",
                p.m_iGainRadiusInGeophone);
        case GainStyle::Roll:
            return Line("GainStyle - ROLL  Radii %5.2f,%5.2f,%5.2f,%5.2f  Spread Center %5.2f Incr %5.2f",
                        p.m_Radius_0 / 100.0, p.m_Radius_12 / 100.0, p.m_Radius_24 / 100.0, p.m_Radius_36 / 100.0,
                        p.m_SpreadCenter / 100.0, p.m_CenterIncr / 100.0);
        case GainStyle::Individual: return Line("GainStyle - INDIVIDUAL");
        }
    }

    void Storage()
    {
        if (p.m_fileType == FileType::SegD)
            Line("SEG-D Rev %d %d Format", p.m_iSegDRevision, p.m_iSegDFormat);
        else
            Line(p.m_fileType == FileType::Seg2 ? "SEG-2 Format" : "SEG-Y Format");
        Line("Auto Save is %s", OnOrOff(p.m_bAutoSave));

        const int next = p.m_nNextFileNum;
        if (p.m_bSaveToDisk) {
            DataDrives();
            Line("Saving to %s - Next File Number is %d - Data Dir is %s - ",
                 p.m_bSaveToTape ? "both tape and disk" : "disk", next, p.m_DiskPath);
        } else if (p.m_bSaveToTape) {
            Line("Saving to tape - Next File Number is %d - ", next);
        } else {
            Line("Not Saving Data");
        }
        if (p.m_bSendPreviewData)
            Line("Send preview data at each shot");
    }

    void DataDrives()
    {
        if (!p.m_bDiskDriveSwitching) {
            Line("Disk drive switching is disable");
            if (!p.m_DiskPath.empty() && !IsDataPathAvailable(p.m_DiskPath))
                Line("Data directory %s not available", p.m_DiskPath);
            return;
        }
        Line("Disk drive switching is enable");
        int number = 0;
        p.CheckSwitchedDrives([&](const DiskDrive& disk, bool available) {
            if (available)
                Line("Drive %d - data path %s, size limit %d MB", ++number, disk.DiskPath, disk.nDiskSize);
            else
                Line("Drive %d - data path %s is not available", ++number, disk.DiskPath);
        });
    }

    void Rolling()
    {
        if (p.m_iChannelAutoRollOnAutoSave == AutoRoll::RightOrUp)
            Line("Automatic Rolling On Right/Up Is Enable When Automatic Save Is On");
        else if (p.m_iChannelAutoRollOnAutoSave == AutoRoll::LeftOrDown)
            Line("Automatic Rolling On Left/Down Is Enable When Automatic Save Is On");
        else
            Line("Automatic Rolling On Auto Save Is Disable");
        Line("Shot Increment %d", static_cast<int>(p.m_fShotIncrement));
        Line("Active Spread %d", p.m_iChannelRollIncrement);
    }

    void Trigger()
    {
        Line("Trigger Holdoff %.2fs.  ", p.m_iTriggerHoldoff / 100.0);
        Line("Trigger Sensitivity %d", p.m_nTriggerSensitivity);
        Line("Auto Arm is %s", OnOrOff(p.m_bAutoArm));
        const bool inConsole =
            system.m_bConsoleUnit && p.m_iMasterTriggerQuarvelLine == 1 && p.m_iMasterTriggerBrenloId == 1;
        Line("Master Trigger is at line #%d, %s #%d", p.m_iMasterTriggerQuarvelLine, inConsole ? "PQ Box" : "Brenlo",
             p.m_iMasterTriggerBrenloId);
        Line("%sUsing External Trigger Distribution Box", p.m_bExternalTriggerBox ? "" : "Not ");
    }

    void TriggerKind()
    {
        switch (p.m_triggerMode) {
        case TriggerMode::Standard: return Line("Standard Trigger:");
        case TriggerMode::Auto: return Line("Auto-Trigger is ON. Limit %d:", p.m_iAutoTriggerLimit);
        case TriggerMode::BasicSelf:
            return Line("Basic Self-Trigger is On. Threshold:%f mV:", p.m_fBasicSelfTriggerThresholdInMilliVolt);
        case TriggerMode::AdvancedSelf: return AdvancedSelfTrigger();
        }
        Line("Invalid Trigger Mode:");
    }

    void AdvancedSelfTrigger()
    {
        constexpr int kLastHostShown = 3;
        Line("Advanced Self-Trigger:");
        const std::string channels = FormatChannelList(p.m_SelfTriggerChanls);
        if (p.m_iSelfTriggerVotingOption == SelfTriggerVoting::Or)
            Line("Advanced Self-Trigger is ON.  Monitoring OR: %s", channels);
        else
            Line("Advanced Self-Trigger is ON.  Monitoring AND: %s.  Minimum # of channels: %d", channels,
                 p.m_nSelfTriggerMinimumAndChanls);
        const double blockMs = kSelfTriggerBlockSamples * MsPerSample();
        Line("Time window 1 = %.3f ms, Time window 2 = %.3f ms, ratio = %.3f", p.m_iSelfTriggerWindow1 * blockMs,
             p.m_iSelfTriggerWindow2 * blockMs, p.m_fSelfTriggerRatio);

        if (p.m_iSelfTriggerTriggerOption == SelfTriggerAction::ManualTrigger)
            return Line("Using Manual Trigger when event is set");
        if (!p.m_bSelfTriggerSendEthernetCommand[0])
            return Line("Using Serial Output (COM1) when event is set");
        Line("Using Serial Output (COM1) and Ethernet command when event is set");
        Line("Local IP address %s", p.m_SelfTriggerEthernetIPAddress[0]);
        for (int host = 1; host <= kLastHostShown; ++host)
            if (p.m_bSelfTriggerSendEthernetCommand[host])
                Line("Connected host %d IP address %s", host, p.m_SelfTriggerEthernetIPAddress[host]);
    }

    void AdvancedOptions()
    {
        if (p.m_iCalibrationMode == CalibrationMode::EveryShot)
            Line("Calibrate Brenlo or PQ every shots");
        else
            Line("Calibrate Brenlo or PQ every %d data shots saved", p.m_uiCalibrateEveryNSave);
        Line("Continuous Acquisition Is %s", EnableOrDisable(p.m_bContinuousAcquisition));
        Line("Subsample Trigger Synchronization Is %s", EnableOrDisable(p.m_bSubSampleTiming));
        Line("ADC High Pass Filter Is %s", EnableOrDisable(p.m_bUseADC_HPFilter));
    }

    void SpikeFilter() { Line("Spike Filter is %s", OnOrOff(p.m_SpikeC.m_bSpikeOn)); }

    void NoiseSuppression()
    {
        Line("Noise Suppression is %s", OnOrOff(p.m_bNoiseSuppression));
        if (p.m_bNoiseSuppression)
            Line("Mute window %.3f ms, Threshold %d, Taper window %.3f ms",
                 p.m_iNoiseSuppressionMuteWindow * MsPerSample(), p.m_iNoiseSuppressionThreshold,
                 p.m_iNoiseSuppressionTaperWindow * MsPerSample());
    }

    void Noise()
    {
        Line("New Noise HydroPhone Sensitivity %.3f", p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar * 1000.0);
        Line("New Peak Noise Thresholds %g", p.m_fNoisePeakThresholdInMicroBar);
    }

    void Geometry()
    {
        const CGeophonesLocation& location = p.m_GeophonesLocation;
        const char* unit = UnitName(location.m_iGeophoneIntervalUnitForDisplay);
        Line("Unit Used For Display %s", unit);
        Line("Geophone Interval %.2f %s", location.m_fGeophoneInterval, unit);
        Line("Shot Location %.2f %s", p.m_fShotLocation, unit);
        if (location.m_iGeophoneIntervalUnitForDisplay == LocationUnit::Stations) {
            const char* fileUnit = UnitName(location.m_iGeophoneIntervalUnitForSaving);
            Line("Unit Used For File %s", fileUnit);
            Line("Reference Station Number %d", location.m_iReferenceStationNumber);
            Line("Reference Station Coordinate %g %s", location.m_fReferenceStationCoordinate, fileUnit);
            Line("Distance Between Station %g %s", location.m_fDistanceBetweenStation, fileUnit);
        }

        Line("1st Phone Location %.2f %s, Last Phone (CH %d) Location %.2f %s", p.GetGappedPhoneLocation(0), unit,
             Channels(), p.GetGappedPhoneLocation(Channels() - 1), unit);
        bool anyInactive = false;
        bool anyFrozen = false;
        for (int i = 0; i < Channels(); ++i) {
            Line("Phone %4d:  %8s  %8s  %4s Gain (%2d DB)  Location %.2f %s", i + 1, ModeText(p.m_iChanlMode[i]),
                 p.m_iFreeze[i] ? "FROZEN" : "UNFROZEN", p.IsHighGain(i) ? "High" : "Low", p.GetChannelGainDb(i),
                 p.GetGappedPhoneLocation(i), unit);
            anyInactive |= p.m_iChanlMode[i] == ChannelMode::Inactive;
            anyFrozen |= p.m_iFreeze[i];
        }
        Line("");
        if (anyInactive)
            Line("One or more channels inactive ");
        if (anyFrozen)
            Line("One or more channels is frozen ");
    }

    CParams& p;
    const CInitInfo& system;
    const LineWriter& write;
    const std::string_view end;
};

} // namespace

void CParams::DumpSurveyParameters(const CInitInfo& system, const LineWriter& write, std::string_view end)
{
    Summary(*this, system, write, end).Write();
}
