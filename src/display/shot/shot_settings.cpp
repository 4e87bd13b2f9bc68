#include "display/shot/shot_settings.h"

#include "core/operator/command_id.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"

#include <Qt>
#include <algorithm>

DispParams FillShotDispParams(const CParams& p)
{
    DispParams s;
    s.nStyle = p.m_nStyle;
    s.bClip = p.m_bClip;
    s.fStartTime = p.m_fStartTime;
    s.fEndTime = p.m_fEndTime;
    s.uiMinChannel = p.m_uiMinChannel;
    s.uiMaxChannel = p.m_uiMaxChannel;
    s.bAgcOn = p.m_bAgcOn;
    s.bNormalizeOn = p.m_bNormalizeOn;
    s.nAgcWndSz = p.m_nAgcWndSz;
    s.nTraceOverlap = p.m_nTraceOverlap;
    s.m_bFrequencyFilterOn = p.m_bShotDisplayFilter;
    s.iHighCut = p.m_iShotHighCut;
    s.iLowCut = p.m_iShotLowCut;
    s.iNotch = p.m_iShotNotch;
    s.nRolloffNdx = p.m_ShotFilterRolloffNdx;
    s.m_Spike = p.m_SpikeA;
    s.m_Correlation = p.m_CorrelationA;
    s.m_CmdScript = p.m_CmdScript2;
    s.m_PilotHighPassFilter = p.m_DisplayPilotHighPassFilter;
    s.m_PilotLowPassFilter = p.m_DisplayPilotLowPassFilter;
    s.m_PilotStopBandFilter = p.m_DisplayPilotStopBandFilter;
    s.m_bEnablePilotFrqFilter = p.m_bDisplayEnablePilotFrqFilter;
    s.m_iCorrelationType = p.m_iDisplayCorrelationType;
    s.bFirstBreakPick = false;
    s.pickTimesMs = nullptr;
    s.nPickChanl = -1;
    s.fTopLimit = 0;
    s.fBottomLimit = 0;
    s.bTop = true;
    s.m_iBlueTraceFreq = p.m_iShotWindowBlueTraceFreq;
    s.m_fGridLineInterval = p.m_fShotGridLineInterval;
    s.m_TraceTypeDisp.CopyFrom(p.m_TraceTypeShotDisp);
    return s;
}

ShotTimeSpan ShotTimeSpanOf(const CSeisData* record, const CParams& params)
{
    ShotTimeSpan span;
    if (record && !record->IsEmpty() && record->m_nSamples > 0) {
        span.lower = static_cast<float>(record->m_nDelayMs / 1e3);
        span.upper = span.lower + static_cast<float>(record->GetRecordLengthSec());
        span.sampleInterval = static_cast<float>(record->GetSampleIntervalNs() / 1e9);
    } else {
        span.lower = static_cast<float>(params.m_nDelay / 1e3);
        span.upper = span.lower + static_cast<float>(params.GetRecordLengthSec());
        span.sampleInterval = static_cast<float>(params.GetSampleIntervalNs() / 1e9);
    }
    return span;
}

ShotKey ShotKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp: return ShotKey::PageUp;
    case Qt::Key_PageDown: return ShotKey::PageDown;
    case Qt::Key_Up: return ShotKey::Up;
    case Qt::Key_Down: return ShotKey::Down;
    case Qt::Key_Left: return ShotKey::Left;
    case Qt::Key_Right: return ShotKey::Right;
    case Qt::Key_Minus: return ShotKey::Minus;
    default: return ShotKey::Other;
    }
}

ShotKeyResult ApplyShotKey(ShotKey key, CParams& p, const ShotTimeSpan& span)
{
    // A marine record keeps its clipping: the minus key does nothing there.
    return ApplyTraceKey(
        key,
        {p.m_fStartTime, p.m_fEndTime, p.m_bClip, p.m_bAgcOn || p.m_bNormalizeOn, p.m_SurveyType != SurveyType::Marine},
        span);
}

ShotKeyResult ApplyTraceKey(ShotKey key, const TraceKeyFields& f, const ShotTimeSpan& span)
{
    ShotKeyResult result;
    // The stored window may reach far beyond the record (the default boundary does): the keys step from the part
    // of it that is drawn, and a window that misses the record altogether steps from the whole record.
    float start = std::max(f.start, span.lower);
    float end = std::min(f.end, span.upper);
    if (start >= end) {
        start = span.lower;
        end = span.upper;
    }
    const float length = end - start;
    float newStart = start;
    float newEnd = end;
    switch (key) {
    case ShotKey::PageUp:
        newStart = std::max(start - length / 4, span.lower);
        newEnd = std::min(end + length / 4, span.upper);
        if (newStart > newEnd)
            return result;
        break;
    case ShotKey::PageDown:
        newStart = std::min(start + length / 4, span.upper);
        newEnd = std::max(end - length / 4, span.lower);
        // A window of one sample interval is the narrowest; the times are floats, so "one" allows for their rounding.
        if (newEnd - newStart <= span.sampleInterval * 1.01f || newStart > newEnd)
            return result;
        break;
    case ShotKey::Up:
        newStart = std::max(start - length / 10, span.lower);
        newEnd = newStart + length;
        break;
    case ShotKey::Down:
        newEnd = std::min(end + length / 10, span.upper);
        newStart = newEnd - length;
        break;
    case ShotKey::Left:
    case ShotKey::Right: {
        const bool gainStyleDialog = f.agcOrNormalise;
        const CommandId id = gainStyleDialog        ? CommandId::ShotGainStyleInPlace
                             : key == ShotKey::Left ? CommandId::AdjustSingleTraceGain
                                                    : CommandId::AdjustAllTraceGains;
        result.frameCommand = static_cast<int>(id);
        return result;
    }
    case ShotKey::Minus:
        if (f.clipToggles) {
            f.clip = !f.clip;
            result.settingsChanged = true;
        }
        return result;
    case ShotKey::Other: return result;
    }
    if (newStart == start && newEnd == end)
        return result;
    f.start = newStart;
    f.end = newEnd;
    result.settingsChanged = true;
    return result;
}
