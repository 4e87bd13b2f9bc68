#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "model/shot/record_setup.h"
#include "network/acquisition/assembly/shot_assembly.h"

#include <cmath>

namespace {

bool LocationsInStations(const CParams& params)
{
    const CGeophonesLocation& units = params.m_GeophonesLocation;
    return units.m_iGeophoneIntervalUnitForSaving != units.m_iGeophoneIntervalUnitForDisplay;
}

float SavedLocation(const CParams& params, float location)
{
    const bool land = params.m_SurveyType != SurveyType::Marine;
    return land && LocationsInStations(params) ? params.m_GeophonesLocation.StationToCoordinate(location) : location;
}

ProcessingState ProcessingStateOf(const CParams& params)
{
    const StackMode mode = params.m_nClateMode;
    if (params.IsStackComplete())
        return mode == StackMode::BeforeCorrelation || mode == StackMode::AfterCorrelation ? ProcessingState::Correlated
                                                                                           : ProcessingState::Stacked;
    return mode == StackMode::AfterCorrelation ? ProcessingState::Correlated : ProcessingState::Stacked;
}

void SetUpCrosswell(CSeisData& record, const CParams& params)
{
    CrosswellHeader& crosswell = record.m_Crosswell;
    crosswell.enabled = true;
    crosswell.traceSequence = params.m_iTraceSeqenceNum;
    crosswell.shotNumber = params.m_iShotNum;
    crosswell.depthScalar = -1000;
    crosswell.sourceDepth = static_cast<int>(std::lround(params.m_fSourceDepth * 1000));
    std::size_t profile = 0;
    int base = 0;
    for (int trace = 0; trace < record.m_nChannels; ++trace) {
        const int number = record.m_ChannelNumbers[trace];
        if (profile + 1 < params.m_iSystemChanls.size() && base + params.m_iSystemChanls[profile] < number)
            base += params.m_iSystemChanls[profile++];
        const int inProfile = number - base;
        record.m_ProfileChannels[trace] = static_cast<std::uint16_t>(inProfile);
        record.m_ProfileGains[trace] = static_cast<std::uint16_t>(params.m_iSystemGain[profile]);
        record.m_ProfileNumbers[trace] = static_cast<std::uint16_t>(profile + 1);
        record.m_ReceiverDepths[trace] = static_cast<std::int32_t>(
            std::lround(((inProfile - 1) * params.m_fReceiverSpacing + params.m_fReceiverDepth[profile]) * 1000));
    }
    params.m_iTraceSeqenceNum += record.m_nChannels;
    ++params.m_iShotNum;
}

void SetUpSurfaceGeometry(CSeisData& record, const CParams& params)
{
    const bool land = params.m_SurveyType != SurveyType::Marine;
    const bool stations = LocationsInStations(params);
    const CGeophonesLocation& units = params.m_GeophonesLocation;
    const float stationLength = land && stations ? units.m_fDistanceBetweenStation : 1.0f;

    record.m_Crosswell.enabled = false;
    record.m_bMetric = units.m_iGeophoneIntervalUnitForSaving == LocationUnit::Meters;
    record.m_Marine.shotInterval = params.m_MarineGeometry.shotInterval;
    record.m_Marine.shotToReceiverOffset = params.m_MarineGeometry.shotToReceiverOffset;
    record.m_Marine.hydrophones = params.m_MarineGeometry.hydrophonesAvailable;
    record.m_Marine.lastHydrophone = params.m_MarineGeometry.hydrophonesInUse;
    record.m_Marine.auxChannels = params.m_MarineGeometry.auxAvailable;
    record.m_Marine.firstAuxChannel = params.m_MarineGeometry.firstAuxAvailable;
    record.m_Marine.lastAuxChannel = params.m_MarineGeometry.lastAuxAvailable;
    record.m_fSourceLocation = SavedLocation(params, params.m_fShotLocation);
    record.m_fBaseInterval = land ? units.m_fGeophoneInterval * stationLength : params.m_MarineGeometry.groupSpacing;
    record.m_fPhoneIncrement = 0;
    record.m_fShotIncrement = land ? units.m_fGeophoneInterval * params.m_fShotIncrement * stationLength
                                   : params.m_MarineGeometry.shotInterval;
    for (int trace = 0; trace < record.m_nChannels; ++trace) {
        const std::size_t index = record.m_ChannelNumbers[trace] - 1u;
        record.m_ReceiverLocations[trace] = SavedLocation(params, params.m_iPhoneLocation.at(index) / 100.0f);
        record.m_FreezeFlags[trace] = params.m_iFreeze.at(index);
    }
}

} // namespace

void SetUpNewShotHeader(CSeisData& record, int fileNumber, const UnitHeader& unit, const CParams& params,
                        const CInitInfo& config)
{
    record.m_nFileNumber = fileNumber;
    record.SetDataChanged(true);
    record.m_nSamples = unit.samplesPerTrace;
    record.m_nSampleIntervalNs = static_cast<int>(1e9 / unit.sampleRate);
    record.m_nDelayMs = unit.delayMs;
    CopyRecordingSettings(record, params, config);
    record.m_SerialString.clear();
    record.UpdateSpectrumLayout();

    record.m_bNoiseTest = params.m_bIsNoiseTest.Exchange(false);
    record.m_fileType = params.m_fileType;
    record.m_LineId = std::to_string(params.m_iLineNumber);
    record.m_nAgcWindow = params.m_bAgcOn ? params.m_nAgcWndSz : 0;
    // By channel number: an inactive channel before a trace must not lend it its gain.
    for (int trace = 0; trace < record.m_nChannels; ++trace)
        record.m_PreampGainsDb[trace] =
            static_cast<std::uint16_t>(params.GetChannelGainDb(record.m_ChannelNumbers[trace] - 1));
    record.m_SurveyFolder = params.m_DiskPath;
    record.m_processingState = ProcessingStateOf(params);
    record.m_VelocityFunction = params.m_VelocityFunction;
    record.m_TopMuteFunction = params.m_TopMuteFunction;

    if (params.m_fileType == FileType::SegY) {
        const bool newReel = params.m_bDoSegYReelHeader.Exchange(false);
        record.m_SegY.newFile = record.m_SegY.headersFollow = newReel;
        if (newReel)
            params.m_SegYReelName = std::to_string(fileNumber);
        record.m_SegY.reelName = params.m_SegYReelName;
    }

    if (params.m_bCrosswellSurvey)
        SetUpCrosswell(record, params);
    else
        SetUpSurfaceGeometry(record, params);

    record.m_bLineTest = params.m_bIsLineTest;
    record.m_Spike = params.m_SpikeC;
    record.m_Correlation = params.m_CorrelationC;
    record.m_Correlation.m_bCorrelationOn = params.IsCorrelating();
    record.m_Correlation.m_iPilotChannel = params.m_PilotChanl;
    record.m_Correlation.m_fPilotLenInSec = static_cast<float>(params.GetPilotLengthSec());
    record.m_Correlation.m_iPilotSymetry = 0;
    record.m_Spike.m_iPilotChannel = params.m_PilotChanl;
}
