#include "survey/log/setup_writers.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "survey/log_doc.h"

namespace {

const char* FamilyName(const CInitInfo& config)
{
    switch (config.GetInstrumentFamily()) {
    case InstrumentFamily::TR7100: return "TR7100";
    case InstrumentFamily::PalivantPQ: return "Palivant PQ";
    case InstrumentFamily::TovriskKW: return "Tovrisk KW";
    default: return "Brenlo(s)";
    }
}

std::string FormatText(const CParams& p)
{
    switch (p.m_fileType) {
    case FileType::SegD: return fmt::sprintf("SEG-D Rev %d %d Format", p.m_iSegDRevision, p.m_iSegDFormat);
    case FileType::SegY: return "SEG-Y Format";
    default: return "SEG-2 Format";
    }
}

// Why records cannot go into a data folder that is named; empty when they can. One that is missing, such as a first
// day's that could not be made when the survey was set up, is made now, so that the reason is the making's.
std::string DataFolderProblem(const std::string& stored)
{
    const std::filesystem::path folder = ResolvePath(stored);
    if (folder.empty())
        return fmt::sprintf("Data directory %s is on no drive of this computer", stored);
    if (const std::error_code made = MakeFolder(folder))
        return fmt::sprintf("Data directory %s cannot be made: %s", stored, made.message());
    if (const std::error_code written = WriteTestFailure(folder))
        return fmt::sprintf("Data directory %s cannot be written: %s", stored, written.message());
    return {};
}

// Whether the records can still go where the survey sends them: the data folder, or with drive switching every
// enabled drive. The log names what is gone; a drive that is gone ends the switching. `reason` is why the data folder
// cannot be used, when that is known.
bool CheckDataDrives(CLogDoc& doc, std::string& reason)
{
    CParams& p = doc.Params();
    if (!p.m_bDiskDriveSwitching) {
        if (!p.m_DiskPath.empty())
            reason = DataFolderProblem(p.m_DiskPath);
        if (!p.m_DiskPath.empty() && reason.empty())
            return true;
        doc.LogLine("Data directory %s not available anymore", p.m_DiskPath);
        return false;
    }
    std::vector<const DiskDrive*> available;
    int missing = 0;
    p.CheckSwitchedDrives([&](const DiskDrive& drive, bool usable) {
        if (usable)
            available.push_back(&drive);
        else
            doc.LogLine("Drive %d - data path %s is not available", ++missing, drive.DiskPath);
    });
    if (missing > 0) {
        p.m_bDiskDriveSwitching = false;
        doc.LogLine("Disk drive switching disabled");
        return false;
    }
    doc.LogLine("Disk drive switching enabled:");
    int number = 0;
    for (const DiskDrive* drive : available)
        doc.LogLine("Drive %d - data path %s, size limit %d MB.", ++number, drive->DiskPath, drive->nDiskSize);
    return true;
}

} // namespace

const char* UnitText(int unit)
{
    switch (unit) {
    case 0: return "Meters";
    case 1: return "Feet";
    default: return "Stations";
    }
}

void LogSurveyMode(CLogDoc& doc)
{
    switch (doc.Params().m_SurveyMode) {
    case SurveyMode::NonRefraction: doc.LogLine("Non-Refraction Survey Mode.  "); break;
    case SurveyMode::Refraction: doc.LogLine("Refraction Survey Mode.  "); break;
    default: break; // the other modes have no line of their own
    }
}

void LogSampling(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    const double interval = p.GetSampleIntervalNs() / 1e6; // ms
    const bool inMs = interval > 0.1;
    const double shown = inMs ? interval : interval * 1000;
    const double delay = p.m_nDelay / 1000.0;
    if (p.IsCorrelating()) {
        doc.LogLine(inMs ? "Sample Interval %.3f msec, Sweep Len %.3f Sec, Listen Len %.3f Sec,"
                         : "Sample Interval %.3f usec, Sweep Len %.3f Sec, Listen Len %.3f Sec,",
                    shown, p.m_nPilotLen * interval / 1000, p.m_nRecordLen * interval / 1000);
        doc.LogLine("Delay %.3f Sec", delay);
    } else {
        doc.LogLine(inMs ? "Sample Interval %.3f msec, Record Len %.3f Sec, Delay %.3f Sec,"
                         : "Sample Interval %.3f usec, Record Len %.3f Sec, Delay %.3f Sec,",
                    shown, p.m_nRecordLen * interval / 1000, delay);
    }
}

void LogFilters(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    doc.LogLine("Filters: %s, %s", doc.Config().GetFilterFileName(p.m_nFilt1Ndx),
                doc.Config().GetFilterFileName(p.m_nFilt2Ndx));
}

void LogCorrelation(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    if (!p.IsCorrelating()) {
        doc.LogLine("Correlation is OFF.");
        return;
    }
    const double sweep = p.GetPilotLengthSec();
    const double listen = p.GetRecordLengthSec();
    if (p.m_iAcqCorrelationType == CorrelationType::RandomSource) {
        doc.LogLine(p.m_SpikeC.m_bSpikeOn ? "Random Source Correlation With Spiked Wacker is ON, Sweep Len %.3f Sec, "
                                            "Listen Len %.3f Sec."
                                          : "Random Source Correlation With Unspiked Wacker is ON, Sweep Len %.3f "
                                            "Sec, Listen Len %.3f Sec.",
                    sweep, listen);
        return;
    }
    doc.LogLine("Standard Correlation is ON, Sweep Len %.3f Sec, Listen Len %.3f Sec.", sweep, listen);
    doc.LogLine("Pilot Channel is %d.", p.m_PilotChanl);
}

void LogStackMode(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    switch (p.m_nClateMode) {
    case StackMode::BeforeCorrelation: doc.LogLine("Stack Before Correlation, Stack Limit %d.", p.m_nStackLim); break;
    case StackMode::AfterCorrelation:
        if (p.m_bAutoSave)
            doc.LogLine("Stack After Correlation, Stack Limit %d.", p.m_nStackLim);
        else
            doc.LogLine("Stack After Correlation");
        break;
    case StackMode::StackOnly:
        if (p.m_bAutoSave)
            doc.LogLine("Auto Stack, Stack Limit %d.", p.m_nStackLim);
        else
            doc.LogLine("Auto Stack");
        break;
    case StackMode::Replace: doc.LogLine("Replace Only."); return;
    }
    if (p.m_bAutoUnstack && p.m_iAcqCorrelationType == CorrelationType::RandomSource)
        doc.LogLine("Automatic Unstack is enable");
    // The question comes after each shot unless the stack is saved only once it is complete.
    else if (p.m_nClateMode == StackMode::BeforeCorrelation || (p.m_bAutoSave && !p.m_bSendEveryShots) ||
             p.m_iUnstackDelay == 0)
        doc.LogLine("Unstack option is disable.");
    else
        doc.LogLine("Unstack option is enable and wait %d seconds for user input", p.m_iUnstackDelay);
    if (p.m_nClateMode == StackMode::StackOnly)
        doc.LogLine(p.m_bStackPolarityPositive ? "Stack Polarity Positive" : "Stack Polarity Negative");
}

void LogGainStyle(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    switch (p.GetGainStyle()) {
    case GainStyle::AllLow: doc.LogLine("Preamp Gain Style is set to Low "); break;
    case GainStyle::AllHigh: doc.LogLine("Preamp Gain Style is set to High "); break;
    case GainStyle::Taper:
        doc.LogLine("Preamp Gain Style is set to TAPER.   Low Gain Radius is set to %d Geophones from shot location ",
                    p.m_iGainRadiusInGeophone);
        break;
    case GainStyle::Roll:
        doc.LogLine("GainStyle - ROLL  Radii %5.2f,%5.2f,%5.2f,%5.2f  Spread Center %5.2f Incr %5.2f",
                    p.m_Radius_0 / 100.0, p.m_Radius_12 / 100.0, p.m_Radius_24 / 100.0, p.m_Radius_36 / 100.0,
                    p.m_SpreadCenter / 100.0, p.m_CenterIncr / 100.0);
        break;
    case GainStyle::Individual: doc.LogLine("GainStyle - INDIVIDUAL"); break;
    }
}

void LogCalibration(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    if (p.m_iCalibrationMode == CalibrationMode::EveryNthSave)
        doc.LogLine("Calibrate %s every %d data shots saved", FamilyName(doc.Config()), p.m_uiCalibrateEveryNSave);
    else
        doc.LogLine("Calibrate %s every shots", FamilyName(doc.Config()));
}

void LogAcquisitionOptions(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    doc.LogLine(p.m_bContinuousAcquisition ? "Continuous Acquisition Is Enabled. "
                                           : "Continuous Acquisition Is Disabled. ");
    doc.LogLine(p.m_bSubSampleTiming ? "Subsample Trigger Synchronization Is Enabled. "
                                     : "Subsample Trigger Synchronization Is Disabled. ");
    doc.LogLine(p.m_bUseADC_HPFilter ? "ADC High Pass Filter Is Enabled." : "ADC High Pass Filter Is Disabled.");
}

void LogSelfTrigger(CLogDoc& doc)
{
    switch (doc.Params().m_triggerMode) {
    case TriggerMode::Standard: doc.LogLine("Standard Trigger is ON."); break;
    case TriggerMode::Auto: doc.LogLine("Auto-Trigger is ON."); break;
    case TriggerMode::BasicSelf: doc.LogLine("Basic Self-Trigger is ON."); break;
    case TriggerMode::AdvancedSelf: doc.LogLine("Advanced Self-Trigger is ON."); break;
    }
}

void LogTriggerSettings(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    doc.LogLine("Trigger Holdoff %.2fs.  ", p.m_iTriggerHoldoff / 100.0);
    doc.LogLine("Trigger Sensitivity %d.  ", p.m_nTriggerSensitivity);
    doc.LogLine(p.m_bAutoArm ? "Auto Arm is ON." : "Auto Arm is OFF.");
    LogSelfTrigger(doc);
    const InstrumentFamily family = doc.Config().GetInstrumentFamily();
    const bool consoleMaster = p.m_iMasterTriggerQuarvelLine == 1 && p.m_iMasterTriggerBrenloId == 1;
    const char* format = "Master Trigger is at line #%d, Brenlo #%d";
    if (family == InstrumentFamily::TovriskKW && consoleMaster)
        format = "Master Trigger is at line #%d, KW Box #%d";
    else if (family == InstrumentFamily::PalivantPQ && consoleMaster)
        format = "Master Trigger is at line #%d, PQ Box #%d";
    else if (family == InstrumentFamily::TR7100)
        format = "Master Trigger is at line #%d, TR7100 #%d";
    doc.LogLine(format, p.m_iMasterTriggerQuarvelLine, p.m_iMasterTriggerBrenloId);
    doc.LogLine(p.m_bExternalTriggerBox ? "Using External Trigger Distribution Box"
                                        : "Not Using External Trigger Distribution Box");
}

void LogStorageSettings(CLogDoc& doc)
{
    CParams& p = doc.Params();
    const std::string format = FormatText(p);
    doc.LogLine(p.m_bAutoSave ? "Auto Save is ON." : "Auto Save is OFF.");
    if (std::string reason; p.m_bSaveToDisk && !CheckDataDrives(doc, reason)) {
        doc.LogLine("Saving to disk is disabled");
        p.m_bSaveToDisk = false;
        // The writers stop looking for the folder that is gone, and the next records go where the log says.
        doc.PublishParams();
        doc.ApplyStorageSettings();
        PostMessageBox("Data directory not available anymore. Saving to disk disabled");
        if (!reason.empty())
            doc.LogLine("%s", reason);
    }
    const int next = p.m_nNextFileNum;
    if (p.m_bSaveToTape && p.m_bSaveToDisk)
        doc.LogLine("Saving to both tape and disk - Next File Number is %d - Data Dir is %s - %s", next, p.m_DiskPath,
                    format);
    else if (p.m_bSaveToTape)
        doc.LogLine("Saving to tape - Next File Number is %d - %s", next, format);
    else if (p.m_bSaveToDisk)
        doc.LogLine("Saving to disk - Next File Number is %d - Data Dir is %s - %s", next, p.m_DiskPath, format);
    else
        doc.LogLine("!!! Not Saving Data !!!");
    if (p.m_bSendPreviewData)
        doc.LogLine("Send preview data at each shot");
}

void LogShotLocation(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    doc.LogLine("Shot Location %.2f %s", p.m_fShotLocation,
                UnitText(static_cast<int>(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay)));
}

void LogGeophoneInterval(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    doc.LogLine("Geophone Interval %.2f %s", p.m_GeophonesLocation.m_fGeophoneInterval,
                UnitText(static_cast<int>(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay)));
}

void LogLineSummary(CLogDoc& doc)
{
    const SurveyLog& log = doc.Log();
    const SurveyLog::LineSummary& summary = log.Summary();
    if (summary.records <= 0)
        return;
    struct Counter {
        AlarmCode code;
        const char* text;
    };
    static constexpr Counter kErrors[] = {
        {AlarmCode::PeakNoise, "Peak noise threshold exceeded: %d"},
        {AlarmCode::TriggerTime, "Trigger time threshold exceeded: %d"},
        {AlarmCode::GunAmplitude, "Gun amplitude threshold exceeded: %d"},
        {AlarmCode::TapeNotReady, "Tape not ready: %d"},
        {AlarmCode::TapeAlmostFull, "Tape almost full: %d"},
        {AlarmCode::DataNotSaved, "Data not saved: %d"},
        {AlarmCode::DiskFull, "Hard disk almost full: %d"},
        {AlarmCode::OverdrivenChannels, "Overdriven channel(s): %d"},
        {AlarmCode::SerialStringMissing, "Serial string not detected: %d"},
        {AlarmCode::ShotNumberMismatch, "Shot number and file number not matched: %d"},
        {AlarmCode::BufferAlmostFull, "Buffer almost full: %d"},
    };
    const CParams& p = doc.Params();
    const std::string rule(87, '-');
    doc.LogLine("");
    doc.LogLine("%s", rule);
    doc.LogLine(p.m_bCrosswellSurvey ? "End of Fan %d Summary:" : "End of Line %d Summary:", p.m_iLineNumber);
    doc.LogLine("");
    doc.LogLine("Total number of records: %d ", summary.records);
    doc.LogLine("");
    doc.LogLine("List of error(s):");
    bool listed = false;
    // A record that is not saved counts once, however many ways told of it, and not once it has been saved after all.
    const auto countOf = [&log](AlarmCode code) {
        return code == AlarmCode::DataNotSaved ? log.UnsavedFiles() : log.WarningCount(code);
    };
    for (const Counter& counter : kErrors)
        if (const int count = countOf(counter.code); count > 0) {
            doc.LogLine(counter.text, count);
            listed = true;
        }
    if (const int events = log.WarningCount(AlarmCode::EventTrigger); events > 0)
        doc.LogLine("Event Trigger: %d", events);
    if (const int others = log.WarningCount(AlarmCode::Notice); others > 0) {
        doc.LogLine("Other: %d", others);
        listed = true;
    }
    if (!listed)
        doc.LogLine("None");
    doc.LogLine("");
    if (summary.measuredRecords > 0) {
        doc.LogLine("Average RMS noise: %.3lf \265bar", summary.noiseSum / summary.measuredRecords);
        doc.LogLine("Average Peak RMS noise: %.3lf \265bar", summary.peakNoiseSum / summary.measuredRecords);
    } else {
        doc.LogLine("Average RMS noise: not measured");
    }
    doc.LogLine("");
    doc.LogLine("%s", rule);
    doc.LogLine("");
}
