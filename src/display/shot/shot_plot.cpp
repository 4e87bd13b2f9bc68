#include "display/shot/shot_plot.h"

#include "model/params/records/disp_params.h"
#include "model/record/seis_data.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

QFont PlotFont(bool printing, bool thermal)
{
    QFont font("Arial");
    if (printing) {
        font.setBold(true);
        font.setPointSizeF(thermal ? 7.0 : 8.0);
    } else {
        font.setPixelSize(11); // legible on the screen at any resolution the picture is made at
    }
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

bool IsChannelDisplayed(const DispParams& settings, unsigned channel, unsigned flags)
{
    return channel >= static_cast<unsigned>(settings.uiMinChannel) &&
           channel <= static_cast<unsigned>(settings.uiMaxChannel) &&
           settings.m_TraceTypeDisp.IsChannelDisplayed(static_cast<int>(channel), flags);
}

CPlotShot::CPlotShot(PlotKind kind) : CCommonPlotTrace(kind) {}

void CPlotShot::ApplySettings(const DispParams& s, unsigned firstAuxChannel, bool refraction,
                              const CPlotDisp::AuxFlags& auxShown)
{
    const std::scoped_lock lock(m_lock);
    CPlotDisp& disp = Disp();
    disp.SetStyle(s.nStyle);
    disp.SetClip(s.bClip);
    disp.SetDisplayWindow(s.fStartTime, s.fEndTime, static_cast<unsigned>(std::max(s.uiMinChannel, 0)),
                          static_cast<unsigned>(std::max(s.uiMaxChannel, 0)));
    disp.SetAuxChannelFlags(auxShown);
    disp.SetFirstAuxChannel(firstAuxChannel);
    disp.SetTraceTypeDisp(s.m_TraceTypeDisp);

    CPlotParam& param = Param();
    param.SetAgcOn(s.bAgcOn);
    param.SetAgcWindowSize(s.nAgcWndSz);
    param.SetNormalizeOn(s.bNormalizeOn);
    param.SetTraceOverlap(s.nTraceOverlap);
    param.SetFrequencyFilterOn(s.m_bFrequencyFilterOn);
    param.SetHighCut(s.iHighCut);
    param.SetLowCut(s.iLowCut);
    param.SetNotch(s.iNotch);
    param.SetRolloff(s.nRolloffNdx == 1 ? 48 : 24);
    param.SetSpike(s.m_Spike);
    param.SetCorrelation(s.m_Correlation);
    param.SetScript(s.m_CmdScript);
    param.SetPilotFilterEnable(s.m_bEnablePilotFrqFilter);
    param.SetCorrelationType(s.m_iCorrelationType);
    param.SetPilotHighPassFilter(s.m_PilotHighPassFilter);
    param.SetPilotLowPassFilter(s.m_PilotLowPassFilter);
    param.SetPilotStopBandFilter(s.m_PilotStopBandFilter);

    if (s.bFirstBreakPick) {
        if (s.nPickChanl != m_nPickChannel)
            param.SetRelayoutRequested(true);
        else if (s.nPickChanl < 0)
            param.SetRelayoutRequested(false); // only the overlay moves
        m_PickTimes = s.pickTimesMs;
    }
    m_bPickMode = s.bFirstBreakPick;
    m_nPickChannel = s.nPickChanl;
    m_fTopLimit = s.fTopLimit;
    m_fBottomLimit = s.fBottomLimit;
    m_bTop = s.bTop;
    SetBlueTraceInterval(s.m_iBlueTraceFreq);
    SetGridInterval(s.m_fGridLineInterval);
    param.SetNormalizeSkipStart(refraction);
}

void CPlotShot::SetGainStyle(int style)
{
    const std::scoped_lock lock(m_lock);
    if (style == 1) {
        Param().SetAgcOn(true);
        Param().SetNormalizeOn(false);
    } else if (style == 2) {
        Param().SetNormalizeOn(false);
        Param().SetAgcOn(false);
    }
}

void CPlotShot::ChangeGain(bool allTraces, int trace, int stepDb)
{
    const std::scoped_lock lock(m_lock);
    ChangeChannelGains(allTraces, trace, stepDb);
    m_bSavedValid = false;
}

void CPlotShot::SetPicks(const DispParams& s)
{
    const std::scoped_lock lock(m_lock);
    m_bPickMode = s.bFirstBreakPick;
    if (m_bPickMode)
        m_PickTimes = s.pickTimesMs;
}

void CPlotShot::SetRefraction(bool refraction)
{
    const std::scoped_lock lock(m_lock);
    Param().SetNormalizeSkipStart(refraction);
}

void CPlotShot::MarkChanged(bool renormalise)
{
    const std::scoped_lock lock(m_lock);
    Disp().SetChanged(true);
    Param().NoteDataChanged();
    if (renormalise)
        Param().SetGainsDirty(true);
    m_bSavedValid = false;
}

void CPlotShot::CopySettingsFrom(CPlotShot& other)
{
    const std::scoped_lock lock(m_lock, other.m_lock);
    CopyFrom(other);
    m_bPickMode = other.m_bPickMode;
    m_nPickChannel = other.m_nPickChannel;
    m_PickTimes = other.m_PickTimes;
    m_fTopLimit = other.m_fTopLimit;
    m_fBottomLimit = other.m_fBottomLimit;
    m_bTop = other.m_bTop;
    Param().NoteDataChanged();
}

const CSeisData& CPlotShot::ProcessedRecord(const CSeisData& shown, CSeisData& agcWork, CSeisData& filterWork)
{
    const std::scoped_lock lock(m_lock);
    CPlotParam& param = Param();
    if (param.PrepareForNewRecord(shown))
        param.ProcessForDisplay(shown, agcWork, &filterWork);
    return param.SelectDisplayRecord(shown, agcWork, &filterWork);
}

std::optional<TraceReadout> CPlotShot::Readout(QPoint point, const CSeisData& record)
{
    const std::scoped_lock lock(m_lock);
    return GetReadoutAtPoint(point, record);
}

bool CPlotShot::Layout(const QRect& rect, const CSeisData& toDraw, const Bounds& bounds, const QFontMetrics& metrics,
                       Outcome& outcome)
{
    CPlotDisp& disp = Disp();
    float start = std::max(disp.GetStartTime(), bounds.lower);
    float end = std::min(disp.GetEndTime(), bounds.upper);
    if (start > end || start > bounds.upper || end < bounds.lower) {
        start = bounds.lower;
        end = bounds.upper;
        outcome.window = std::pair(start, end);
    }
    if (start == end) {
        start = -100;
        end = 100;
        outcome.window = std::pair(start, end);
    }
    disp.SetTimeWindow(start, end);
    if (!Prepare(toDraw, rect, metrics))
        return false;
    disp.SetChanged(false);
    Param().SetRelayoutRequested(false);
    return true;
}

void CPlotShot::DrawOverlay(QPainter& painter, const CSeisData& toDraw)
{
    if (m_nPickChannel < 0)
        DrawTimeLimitLines(painter, m_fTopLimit, m_fBottomLimit, m_bTop);
    else if (m_PickTimes)
        DrawPickMarks(painter, toDraw, *m_PickTimes);
}

void CPlotShot::DrawPage(QPainter& painter, const CSeisData& toDraw, const CSeisData& shown,
                         const AnnotationContext& context, int selected)
{
    DrawTraces(painter, toDraw, selected);
    DrawAnnotation(painter, *this, shown, context);
}

CPlotShot::Outcome CPlotShot::Draw(QPainter& painter, const QRect& rect, const CSeisData& shown, CSeisData& agcWork,
                                   CSeisData& filterWork, const Bounds& bounds, const AnnotationContext& context,
                                   const PrintPager* pager)
{
    const std::scoped_lock lock(m_lock);
    Outcome outcome;
    const bool printing = IsPrinting();
    painter.save();
    painter.translate(rect.topLeft());
    painter.setFont(PlotFont(printing, IsThermalPrinter()));
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect local(0, 0, rect.width(), rect.height());

    CPlotParam& param = Param();
    if (m_bRenormalise) {
        m_bRenormalise = false;
        param.SetGainsDirty(true);
    }
    if (param.PrepareForNewRecord(shown))
        param.ProcessForDisplay(shown, agcWork, &filterWork);
    const CSeisData& toDraw = param.SelectDisplayRecord(shown, agcWork, &filterWork);

    if (!printing)
        SetTwoHeaderLines(metrics.horizontalAdvance(QString::fromLatin1(HeaderText(*this, shown, context))) >
                          local.width());
    const bool sizeChanged = local != m_LastRect;
    m_LastRect = local;
    if (!Layout(local, toDraw, bounds, metrics, outcome)) {
        painter.restore();
        return outcome;
    }
    param.ComputeNormalizeGains(toDraw, Disp(), GetLayout().firstTrace);

    if (Kind() == PlotKind::Shot && shown.m_fileType == FileType::Seg2) {
        // The SEG-2 file keeps what the observer saw: the AGC window and each channel's display gain.
        auto recordLock = shown.Lock();
        auto& record = const_cast<CSeisData&>(shown);
        record.m_nAgcWindow = param.IsAgcOn() ? param.GetAgcWindowSize() : 0;
        for (int trace = 0; trace < record.m_nChannels && trace < record.AllocatedChannels(); ++trace)
            record.m_DisplayScales.at(static_cast<std::size_t>(trace)) =
                static_cast<std::uint16_t>(std::max(param.GetChannelGainDb(record.GetChannelNumber(trace)), 0));
    }

    if (!printing) {
        if (m_bPickMode) {
            if (sizeChanged || !m_bSavedValid || m_SavedPicture.size() != local.size()) {
                m_SavedPicture = QImage(local.size(), QImage::Format_RGB32);
                m_SavedPicture.fill(Qt::white);
                QPainter saved(&m_SavedPicture);
                saved.setFont(painter.font());
                DrawPage(saved, toDraw, shown, context, m_nPickChannel);
                m_bSavedValid = true;
            }
            painter.drawImage(0, 0, m_SavedPicture);
            DrawOverlay(painter, toDraw);
        } else {
            DrawPage(painter, toDraw, shown, context, m_nPickChannel);
        }
    } else if (pager && PageCount() > 1 && !IsHorizontalTimeAxis()) {
        do {
            if (pager->progress)
                pager->progress(CurrentPage() + 1, PageCount());
            if (pager->cancelled && pager->cancelled())
                break;
            DrawTraces(painter, toDraw, -1);
            if (pager->cancelled && pager->cancelled())
                break;
            DrawAnnotation(painter, *this, shown, context);
            if (m_bPickMode && m_PickTimes)
                DrawPickMarks(painter, toDraw, *m_PickTimes);
            if (CurrentPage() + 1 >= PageCount() || (pager->cancelled && pager->cancelled()))
                break;
            if (pager->newPage && !pager->newPage())
                break;
        } while (AdvancePage());
    } else {
        if (pager && pager->progress)
            pager->progress(1, 1);
        DrawPage(painter, toDraw, shown, context, m_nPickChannel);
        if (m_bPickMode && m_PickTimes)
            DrawPickMarks(painter, toDraw, *m_PickTimes);
    }
    // A roll printer feeds the paper out past its tear bar, on a page of its own that holds only a short line.
    if (printing && IsThermalPrinter() && pager && pager->newPage && pager->newPage())
        painter.drawLine(0, 0, 0, IsWideThermalPrinter() ? 400 : 300);
    outcome.drawn = true;
    painter.restore();
    return outcome;
}
