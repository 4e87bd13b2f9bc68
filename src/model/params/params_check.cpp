// A parameter file may come from another system, or be wrong. This makes a loaded set fit the system that runs.

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/params.h"

#include <algorithm>
#include <utility>

namespace {

template <class T>
void ResetOutside(T& value, std::type_identity_t<T> lowest, std::type_identity_t<T> highest,
                  std::type_identity_t<T> fallback)
{
    if (!(value >= lowest && value <= highest))
        value = fallback;
}

constexpr int kNoMaximum = std::numeric_limits<int>::max();

// Values that choose from a table, count its entries or divide.
void ResetBadIndexes(CParams& p)
{
    const AcquisitionParams standard;
    if (p.m_SampleIntervals.size() != standard.m_SampleIntervals.size() ||
        !std::ranges::all_of(p.m_SampleIntervals, [](std::uint32_t ns) { return ns > 0 && ns <= 1'000'000'000; }))
        p.m_SampleIntervals = standard.m_SampleIntervals;
    ResetOutside(p.m_nSRateNdx, 0, kNumSampleRates - 1, standard.m_nSRateNdx);
    ResetOutside(p.m_nClateMode, StackMode::BeforeCorrelation, StackMode::Replace, StackMode::Replace);
    for (CorrelationType* type : {&p.m_iAcqCorrelationType, &p.m_iDisplayCorrelationType})
        ResetOutside(*type, CorrelationType::None, CorrelationType::RandomSource, CorrelationType::None);
    ResetOutside(p.m_nRecordLen, 1, kNoMaximum, standard.m_nRecordLen);
    ResetOutside(p.m_nAcqLen, 1, kNoMaximum, p.m_nRecordLen);
    ResetOutside(p.m_nPilotLen, 0, kNoMaximum, 0);
    ResetOutside(p.m_fKeptFactor, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), 1);
    ResetOutside(p.m_nKeptSamples, 0, 40, 40);
    ResetOutside(p.m_iNoiseMaxSamples, 0, 40, 40);

    ResetOutside(p.m_fileType, FileType::Seg2, FileType::SegY, FileType::SegY);
    ResetOutside(p.m_nDiskFileSaveInterval, 1, kNoMaximum, 1);
    ResetOutside(p.m_triggerMode, TriggerMode::Standard, TriggerMode::AdvancedSelf, TriggerMode::Standard);
    if (p.m_nTriggerSensitivity >= 100)
        p.m_nTriggerSensitivity = kDefaultTriggerSensitivity;

    ResetOutside(p.m_PilotChanl, -1, kNoMaximum, -1);
    for (ChannelMode& mode : p.m_iChanlMode)
        ResetOutside(mode, ChannelMode::Data, ChannelMode::Wacker, ChannelMode::Data);
    for (int& gain : p.m_iGainNdx)
        ResetOutside(gain, kLowGainNdx, kHighGainNdx, kLowGainNdx);

    ResetOutside(p.m_SurveyType, SurveyType::Marine, SurveyType::Land, SurveyType::Land);
    ResetOutside(p.m_nProfiles, 0, kCrosswellSystems, 2);
    ResetOutside(p.m_MarineGeometry.hydrophones, 0, kMaxChannels, MarineGeometry().hydrophones);
    ResetOutside(p.m_MarineGeometry.auxChannels, 0, kMaxChannels, 0);
    CGeophonesLocation& location = p.m_GeophonesLocation;
    ResetOutside(location.m_iGeophoneIntervalUnitForDisplay, LocationUnit::Meters, LocationUnit::Stations, {});
    ResetOutside(location.m_iGeophoneIntervalUnitForSaving, LocationUnit::Meters, LocationUnit::Feet, {});
    CGeometrySetting& drawing = p.m_GeometrySetting;
    ResetOutside(drawing.m_iCableType, CableType::HighEnd, CableType::Mixed, CableType::HighEnd);
    ResetOutside(drawing.m_iFlagType, 0, 18, 0);
    ResetOutside(drawing.m_iShotType, 0, 5, 0);
    ResetOutside(drawing.m_iPCType, 0, 1, 0);
    ResetOutside(drawing.m_iTaperGainType, 0, 1, 0);
}

void ResetWhatDoesNotSurviveARestart(CParams& p)
{
    if (p.IsMarine()) {
        p.m_iShotWindowBlueTraceFreq = p.m_iSpectraWindowBlueTraceFreq = p.m_iNoiseMonitorBlueTraceFreq = kNoBlueTraces;
        p.m_ShotFilterRolloffNdx = 0;
        p.m_GatherFilterRolloffNdx = {};
    } else {
        p.m_bGatherBruteStack = {};
    }
    p.m_GatherAgcThreshold = {};
    p.m_LogPrinter.SetDeviceName("");
    p.Alarm(AlarmCode::ShotNumberMismatch) = {};
    if (p.m_GainStyle == GainStyle::Roll)
        p.m_GainStyle = GainStyle::AllLow;
    p.m_fHighGap = p.m_fLowGap = 0;
    p.m_iRollType = 0;
    p.m_bReverseRoll = false;
}

void CheckLengths(CParams& p, int maximum)
{
    bool reset = false;
    const auto refuse = [&](bool wrong, const char* message) {
        if (wrong)
            ShowMessageBox(message);
        reset |= wrong;
    };
    refuse(p.m_nAcqLen > maximum || (p.m_nRecordLen > maximum && !p.IsCorrelating()),
           "Record len not available anymore. Reset to default value");
    if (p.IsCorrelating()) {
        refuse(p.m_nRecordLen > p.m_nAcqLen - p.m_nPilotLen,
               "Listen length + sweep length cannot exceed Max Acquisition len. Reset to default value");
        refuse(p.m_nPilotLen <= 0, "Can not have pilot len set to 0 and correlation mode. Reset to default value");
    }
    if (reset) {
        p.m_nRecordLen = p.m_nAcqLen = maximum;
        p.m_nPilotLen = 0;
        p.m_nClateMode = StackMode::Replace;
    }
}

// The instrument family's word for the unit that is gone, and for the one that takes its place.
std::pair<const char*, const char*> UnitWords(InstrumentFamily family)
{
    switch (family) {
    case InstrumentFamily::TovriskKW: return {"KW", "KW Box"};
    case InstrumentFamily::PalivantPQ: return {"Brenlo", "PQ Box"};
    case InstrumentFamily::TR7100: return {"TR7100", "TR7100"};
    case InstrumentFamily::Brenlo: break;
    }
    return {"Brenlo", "Brenlo"};
}

void CheckMasterTrigger(CParams& p, const CInitInfo& system)
{
    int& line = p.m_iMasterTriggerQuarvelLine;
    int& unit = p.m_iMasterTriggerBrenloId;
    const int loadedLine = line;
    const int loadedUnit = unit;
    ResetOutside(line, 1, system.GetNumLines(), 1);
    ResetOutside(unit, 1, system.GetNumBrenlosOnLine(line - 1), 1);
    const bool hasBoard = system.BrenloToBoardNumber(line, unit).has_value();
    if (!hasBoard)
        unit = 1;
    if (!hasBoard || line != loadedLine || unit != loadedUnit) {
        const auto [gone, replacement] = UnitWords(system.GetInstrumentFamily());
        ShowMessageBox(
            fmt::sprintf("Master Trigger %s %d on Line %d is not available anymore. Reset to default Line 1 %s 1", gone,
                         loadedUnit, loadedLine, replacement));
    }
}

void CheckPilot(CParams& p)
{
    if (p.m_PilotChanl > p.m_nChannels) {
        ShowMessageBox("Pilot channel is not available anymore. Reset to default channel 1");
        p.m_PilotChanl = 1;
        p.m_iChanlMode[0] = ChannelMode::Pilot;
    }
    for (int index = 0; index < kMaxChannels; ++index)
        if (p.m_iChanlMode[index] == ChannelMode::Pilot && index + 1 != p.m_PilotChanl)
            p.m_iChanlMode[index] = ChannelMode::Data;
}

// The self-trigger and the wackers must not listen to channels that the system lacks.
void DropMissingChannels(CParams& p, int channels)
{
    std::vector<int>& list = p.m_SelfTriggerChanls;
    list.resize(std::clamp<int>(p.m_NumSelfTriggerChanls, 0, std::ssize(list)));
    std::erase_if(list, [&](int channel) { return channel < 1 || channel > channels; });
    p.m_NumSelfTriggerChanls = std::ssize(list);
    for (CSpikeParam& wacker : p.m_SpikeC.m_SpikeParam)
        ResetOutside(wacker.m_iSpikeChannel, -1, channels, -1);
    ResetOutside(p.m_PilotChanl, -1, channels, -1);
}

// With aux channels, the last twelve channels are those of the aux board, and its others record nothing.
void AssignAuxChannels(CParams& p)
{
    constexpr int kAuxBoardChannels = 12;
    const bool hasAux = p.m_FirstAuxChanl != kNoAuxChannel;
    for (int channel = 1; channel <= p.m_nChannels; ++channel) {
        ChannelMode& mode = p.m_iChanlMode[channel - 1];
        if (hasAux && channel >= p.m_FirstAuxChanl)
            mode = ChannelMode::Aux;
        else if (hasAux && channel > p.m_nChannels - kAuxBoardChannels)
            mode = ChannelMode::Invalid;
        else if (mode == ChannelMode::Invalid)
            mode = ChannelMode::Data;
    }
}

void CreateDataFolders(CParams& p)
{
    if (!p.m_DiskPath.empty())
        // A data folder that cannot be made now is tried again when the survey log tells where records go, which then
        // tells why it cannot be made.
        static_cast<void>(CreateMyDirectory(p.m_DiskPath));
    for (DiskDrive& disk : p.m_DiskDrive) {
        if (!p.m_bDiskDriveSwitching || !disk.bEnabled)
            continue;
        if (disk.DiskPath.empty())
            p.m_bDiskDriveSwitching = disk.bEnabled = false;
        else
            static_cast<void>(CreateMyDirectory(disk.DiskPath));
    }
    if (p.m_iDiskDriveNdx < 0)
        p.m_bDiskDriveSwitching = false;
}

void CheckFilters(CParams& p, const CInitInfo& system)
{
    if (std::min(p.m_nFilt1Ndx, p.m_nFilt2Ndx) < 0 || std::max(p.m_nFilt1Ndx, p.m_nFilt2Ndx) >= system.GetNumFilters())
        p.m_nFilt1Ndx = p.m_nFilt2Ndx = 0;
    // The file holds only the indexes.
    p.SetFilter1Index(p.m_nFilt1Ndx, system);
    p.SetFilter2Index(p.m_nFilt2Ndx, system);
}

std::string FormatInterval(double intervalNs)
{
    return intervalNs < 1e6 ? fmt::sprintf("%.5g us", intervalNs / 1e3) : fmt::sprintf("%.5g ms", intervalNs / 1e6);
}

// A file from elsewhere may pair a format with an interval that the format cannot carry, which the dialogs refuse;
// the records are then saved as SEG-2, as the dialogs offer.
void CheckFileTypeInterval(CParams& p)
{
    const double intervalNs = p.GetSampleIntervalNs();
    if (FileTypeTakesInterval(p.m_fileType, intervalNs))
        return;
    FormatLogMessage("*** %s CANNOT CARRY A SAMPLE INTERVAL OF %s: RECORDS WILL BE SAVED AS SEG-2\n",
                     p.m_fileType == FileType::SegD ? "SEG-D" : "SEG-Y", FormatInterval(intervalNs));
    p.m_fileType = FileType::Seg2;
}

// The serial input port serves one purpose at a time.
void SettleSerialInput(const CParams& p, SerialInputSettings& serial, bool alarmDriverExists)
{
    constexpr int kCounterStrings = std::numeric_limits<int>::min();
    const bool sendsEvents = p.m_triggerMode == TriggerMode::AdvancedSelf &&
                             p.m_iSelfTriggerTriggerOption == SelfTriggerAction::SerialOutput;
    if (p.IsMarine() || sendsEvents)
        serial.m_bAlarmBox = serial.m_bEnableDurantCounter = false;
    if (!alarmDriverExists)
        serial.m_bAlarmBox = false;
    if (serial.m_bEnableDurantCounter) {
        serial.m_nStringTypeToStore = kCounterStrings;
        serial.m_bAlarmBox = serial.m_bCompareShotAndFileId = false;
    }
    if (serial.m_nStringTypeToStore <= 0)
        serial.m_bUseGpsTime = false;
    // An alarm box is only left in a land survey, so this covers it too.
    if (!p.IsMarine() || serial.m_nStringTypeToStore != kCounterStrings)
        serial.m_bCompareShotAndFileId = false;
}

// Channels that the system has gained since the survey was laid out stand behind its last channel, at the survey's
// geophone interval, rather than at the places that a new survey would give them.
void ContinueSpread(CParams& p, int had, int has)
{
    if (had <= 0 || has <= had)
        return;
    const int last = p.m_iPhoneLocation.at(had - 1);
    const auto step = static_cast<int>(std::lround(p.m_GeophonesLocation.m_fGeophoneInterval * 100.0));
    for (int i = had; i < has; ++i)
        p.m_iPhoneLocation.at(i) = last + (i - had + 1) * step;
}

} // namespace

void CParams::CheckAgainstSystem(CInitInfo& system, bool alarmDriverExists)
{
    ResetBadIndexes(*this);
    ResetWhatDoesNotSurviveARestart(*this);
    const int channels = std::clamp(system.GetTotalChannels(), 0, kMaxChannels);
    ContinueSpread(*this, m_nChannels, channels);
    m_nChannels = channels;
    m_FirstAuxChanl = system.m_nFirstAuxChanl;
    if (system.m_bTapeDisabled) {
        m_bSaveToTape = false;
        Alarm(AlarmCode::TapeNotReady) = Alarm(AlarmCode::TapeAlmostFull) = {};
    }

    // A start without boards must not cost the survey its set-up.
    const bool hasBoards = system.GetTotalBoards() > 0;
    if (hasBoards) {
        CheckLengths(*this, system.m_nMaxAcqLen);
        CheckMasterTrigger(*this, system);
        CheckPilot(*this);
    }
    DropMissingChannels(*this, hasBoards ? m_nChannels : kMaxChannels);
    AssignAuxChannels(*this);
    BuildDeadChannelList();
    ComputeChannelGains(system);
    SyncPilotChannel();
    SyncSpikeChannels();

    CreateDataFolders(*this);
    CheckFilters(*this, system);
    CheckFileTypeInterval(*this);
    SettleSerialInput(*this, system.m_SerialIn, alarmDriverExists);
}
