#include "survey/commands/geometry_log.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"

#include <cmath>

namespace {

const char* GainName(int gain)
{
    return gain == kHighGainNdx ? "HIGH" : "LOW";
}

// A stored phone position in whole units, with the gap at the shot where gaps apply.
double PhoneOf(const CParams& p, int channel)
{
    const int stored = p.m_iPhoneLocation.at(channel) / 100;
    if (p.m_iRollType != kRollTypeWithGaps)
        return stored;
    const double interval = p.m_GeophonesLocation.m_fGeophoneInterval;
    return p.m_fShotLocation <= stored ? stored + p.m_fHighGap * interval : stored - p.m_fLowGap * interval;
}

} // namespace

void LogSpread(CLogDoc& doc, const CSeisData* record)
{
    const CParams& p = doc.Params();
    if (p.IsMarine()) {
        if (record)
            return;
        const MarineGeometry& m = p.m_MarineGeometry;
        doc.LogLine("Total Hydrophones Available %d, Total AUX Available %d", m.hydrophonesAvailable, m.auxAvailable);
        doc.LogLine("Hydrophones interval %.4fm, Shot to receiver offset %.4fm, Shot interval %.4fm", m.groupSpacing,
                    m.shotToReceiverOffset, m.shotInterval);
        return;
    }
    const int channels = record ? record->m_nChannels : doc.Config().GetTotalChannels();
    if (channels > 1) {
        double shot = p.m_fShotLocation;
        double first = 0;
        double last = 0;
        const char* unit = UnitText(static_cast<int>(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay));
        if (record) {
            const auto& locations = record->m_ReceiverLocations;
            shot = record->m_fSourceLocation;
            first = locations.empty() ? 0 : std::trunc(locations.front());
            last = std::ssize(locations) < channels ? 0 : std::trunc(locations[channels - 1]);
            unit = record->m_bMetric ? "Meters" : "Feet";
        } else {
            first = PhoneOf(p, 0);
            last = PhoneOf(p, channels - 1);
        }
        doc.LogLine("Shot Location %.2f %s", shot, unit);
        doc.LogLine("1st Phone Location %.2f %s, Last Phone (CH %d) Location %.2f %s", first, unit, channels, last,
                    unit);
    }
    if (record)
        return;
    if (p.m_PilotChanl > 0)
        doc.LogLine("Pilot channel is %d with preamp gain %s", p.m_PilotChanl,
                    GainName(p.m_iGainNdx.at(p.m_PilotChanl - 1)));
    const int shown = std::clamp(channels, 0, kMaxChannels);
    if (std::any_of(p.m_iFreeze.begin(), p.m_iFreeze.begin() + shown, [](bool frozen) { return frozen; }))
        doc.LogLine("One or more freeze channels");
}

void LogRoll(CLogDoc& doc, bool rightOrUp)
{
    const CParams& p = doc.Params();
    doc.LogLine(rightOrUp ? "Roll Right/Up." : "Roll Left/Down.");
    doc.LogLine("Shot Increment %d", static_cast<int>(p.m_fShotIncrement));
    doc.LogLine("Active Spread %d", p.m_iChannelRollIncrement);
}

void LogRollSettings(CLogDoc& doc, const CSeisData* record)
{
    const CParams& p = doc.Params();
    if (record) {
        doc.LogLine("Shot Increment %.2f %s", record->m_fShotIncrement, record->m_bMetric ? "Meters" : "Feet");
        return;
    }
    switch (p.m_iChannelAutoRollOnAutoSave) {
    case AutoRoll::RightOrUp: doc.LogLine("Automatic Rolling On Right/Up Is Enable When Automatic Save Is On."); break;
    case AutoRoll::LeftOrDown:
        doc.LogLine("Automatic Rolling On Left/Down Is Enable When Automatic Save Is On.");
        break;
    default: doc.LogLine("Automatic Rolling On Auto Save Is Disable.");
    }
    doc.LogLine("Shot Increment %d", static_cast<int>(p.m_fShotIncrement));
    doc.LogLine("Active Spread %d", p.m_iChannelRollIncrement);
}

void LogProfiles(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    doc.LogLine("Number of Profiles %d", p.m_nProfiles);
    for (int s = 0; s < std::clamp(p.m_nProfiles, 0, kCrosswellSystems); ++s)
        doc.LogLine("System %d: no. of channels %d, gain %d dB, top receiver depth %.2f ft", s + 1,
                    p.m_iSystemChanls[s], p.m_iSystemGain[s], p.m_fReceiverDepth[s]);
    doc.LogLine("Receiver spacing %.2f ft", p.m_fReceiverSpacing);
    doc.LogLine("Source start depth %.2f ft, source level spacing %.2f ft", p.m_fSourceDepth, p.m_fSourceSpacing);
}
