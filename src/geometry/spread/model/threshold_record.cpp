#include "geometry/spread/model/threshold_record.h"

#include "model/params/params.h"
#include "model/record/seis_data.h"

namespace {

constexpr const char* kCleared = "Memory cleared. Noise Suppression current data threshold bar graph not plotted";
constexpr const char* kInMv = "Noise Suppression current data threshold bar graph in mV";
constexpr const char* kNoGeometry =
    "File does not contain geometry information.  Noise Suppression current data threshold bar graph not plotted";
constexpr const char* kFunctionInMv = "Noise Suppression function threshold in mV";
constexpr const char* kShotMoved =
    "Shot location has changed.  Noise Suppression current data threshold bar graph not plotted";
constexpr const char* kPhonesMoved =
    "Phones location have changed. Noise Suppression current data threshold bar graph not plotted";
constexpr const char* kActiveChanged =
    "Active channels have changed. Noise Suppression current data threshold bar graph not plotted";

// The caption of the first difference between the record's spread and the survey's, or null when they agree.
const char* SpreadDifference(const CParams& p, const CSeisData& record)
{
    const CGeophonesLocation& units = p.m_GeophonesLocation;
    if (units.StationToCoordinate(p.m_fShotLocation) != record.m_fSourceLocation)
        return kShotMoved;
    for (int trace = 0; trace < record.m_nChannels && trace < record.AllocatedChannels(); ++trace) {
        const int channel = record.GetChannelNumber(trace);
        // A channel that the survey does not have cannot be compared.
        if (channel < 1 || channel > p.m_nChannels || channel > kMaxChannels)
            return kPhonesMoved;
        const float live = units.StationToCoordinate(static_cast<float>(p.GetPhoneLocation(channel - 1)));
        if (live != record.m_ReceiverLocations[trace])
            return kPhonesMoved;
        const bool recorded = (record.m_ChannelFlags[trace] & ChannelFlag::kPresent) != 0;
        if (recorded != (p.m_iChanlMode[channel - 1] != ChannelMode::Inactive))
            return kActiveChanged;
    }
    return nullptr;
}

} // namespace

ThresholdBars FindThresholdBars(const CParams& params, const SpreadRecord& current, bool graphShown, int graphHeight)
{
    ThresholdBars bars;
    if (graphHeight <= 1 || !graphShown)
        return bars;
    bars.caption = kCleared;
    const CSeisData* record = current.record;
    switch (current.kind) {
    case SpreadRecord::Kind::None: return bars;
    case SpreadRecord::Kind::Seg2File:
        if (!record->IsEmpty()) {
            bars.caption = kInMv;
            bars.levels = record;
        }
        return bars;
    case SpreadRecord::Kind::OtherFile: bars.caption = kNoGeometry; return bars;
    case SpreadRecord::Kind::Acquired: break;
    }
    if (record->IsEmpty())
        return bars;
    if (const char* difference = SpreadDifference(params, *record)) {
        bars.caption = record->m_bMutePresent ? kFunctionInMv : difference;
        return bars;
    }
    if (record->m_bMutePresent) {
        bars.caption = kFunctionInMv;
        bars.mutes = record;
    } else {
        bars.levels = record;
    }
    return bars;
}
