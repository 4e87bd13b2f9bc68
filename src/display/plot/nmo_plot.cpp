#include "display/plot/nmo_plot.h"

#include "model/record/seis_data.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kHitHalfSize = CNmoPlot::kPointSize / 2;
const QColor kFunctionColor{255, 0, 0};

QFont GatherFont()
{
    QFont font("Times New Roman");
    font.setStyleHint(QFont::Serif);
    font.setPointSize(10);
    return font;
}

} // namespace

CNmoPlot::CNmoPlot() : CCommonPlotTrace(PlotKind::NmoVelocity) {}

void CNmoPlot::Init(const NmoPlotSettings& settings)
{
    m_settings = settings;
    CPlotDisp& disp = Disp();
    disp.SetStyle(CStyle::kVariableArea);
    disp.SetClip(false);
    disp.SetTimeWindow(settings.startTime, settings.endTime);
    disp.SetChannelRange(0, static_cast<unsigned>(std::max(settings.configuredChannels, kMinChannelRange)));
    disp.SetAllAuxChannelFlags(false);
    disp.SetFirstAuxChannel(kNoAuxChannel);
    CPlotParam& param = Param();
    param.SetAgcOn(false);
    param.SetAgcWindowSize(settings.agcWindow);
    param.SetNormalizeOn(false);
    param.SetTraceOverlap(settings.traceOverlap);
    SetHorizontalTimeAxis(false);
    m_nLastTraceCount = -1;
    m_bLaidOut = false;
    m_PointPositions = {};
}

void CNmoPlot::SetVelocityRange(float startVelocity, float increment)
{
    m_settings.startVelocity = startVelocity;
    m_settings.velocityIncrement = increment;
}

bool CNmoPlot::Paint(QPainter& painter, const QRect& rect, const CSeisData& record, CSeisData& agcWork)
{
    painter.save();
    painter.translate(rect.topLeft());
    painter.setFont(GatherFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect local(0, 0, rect.width(), rect.height());

    CPlotParam& param = Param();
    if (param.PrepareForNewRecord(record))
        param.ProcessForDisplay(record, agcWork, nullptr);
    const CSeisData& shown = param.SelectDisplayRecord(record, agcWork, nullptr);

    // The analysis window, within the record.
    float start = 0;
    float end = 0;
    {
        const auto lock = shown.Lock();
        if (m_nLastTraceCount != shown.m_nChannels)
            param.SetGainsDirty(true);
        m_nLastTraceCount = shown.m_nChannels;
        start = std::max(static_cast<float>(shown.m_nDelayMs / 1e3), m_settings.startTime);
        end = std::min(shown.GetRecordEndTime(), m_settings.endTime);
    }
    Disp().SetTimeWindow(start, end);
    m_bLaidOut = Prepare(shown, local, metrics);
    if (!m_bLaidOut) {
        m_PointPositions = {};
        painter.restore();
        return false;
    }
    Disp().SetChanged(false);
    param.SetRelayoutRequested(false);

    param.ComputeTraceEqualGains(shown, Disp(), GetLayout().firstTrace, false);
    AnnotationContext context;
    context.startVelocity = m_settings.startVelocity;
    context.velocityIncrement = m_settings.velocityIncrement;
    DrawAnnotation(painter, *this, shown, context);
    DrawTraces(painter, shown, -1);
    painter.restore();
    return true;
}

QPoint CNmoPlot::PixelOf(const CSeisData& record, float time, float velocity) const
{
    const Layout& l = GetLayout();
    const double start = m_settings.startVelocity;
    const double increment = m_settings.velocityIncrement;
    if (velocity < start - increment / 2)
        return {l.bandStart, l.timeOrigin};
    if (velocity >= start + increment * (l.displayed + 0.5))
        return {l.width, l.height};
    const double position = (velocity - start) / increment;
    const int x = static_cast<int>(position * l.spacing / 100) + l.bandStart + l.halfSpacing / 100;
    const int sample = record.TimeToSample(time) - l.firstSample;
    const int y =
        l.windowSamples > 0 ? static_cast<int>(static_cast<std::int64_t>(sample) * l.axisPixels / l.windowSamples) : 0;
    return {x, y + l.timeOrigin};
}

void CNmoPlot::PaintVelocityFunction(QPainter& painter, const CSeisData& record)
{
    m_PointPositions = {};
    const Layout& l = GetLayout();
    if (!m_bLaidOut || l.axisPixels <= 0 || l.spacing <= 0 || m_settings.velocityIncrement <= 0)
        return;
    VelocityFunction function;
    std::array<QPoint, kVelocityPoints> positions{};
    int count = 0;
    {
        const auto lock = record.Lock();
        function = record.m_VelocityFunction;
        for (; count < kVelocityPoints && function[count].Velocity > 0; ++count)
            positions[count] = PixelOf(record, function[count].VelocityTime, function[count].Velocity);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(kFunctionColor, 0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (int point = 0; point < count; ++point) {
        const QPoint at = positions[point];
        painter.fillRect(at.x() - kHitHalfSize, at.y() - kHitHalfSize, kPointSize, kPointSize, kFunctionColor);
        if (point > 0)
            painter.drawLine(positions[point - 1], at);
    }
    painter.restore();
    m_PointPositions = positions;
}

void CNmoPlot::EditGain(bool allTraces, int channel, int stepDb)
{
    ChangeChannelGains(allTraces, channel, stepDb);
}

std::optional<float> CNmoPlot::PixelXToTracePos(int x) const
{
    const Layout& l = GetLayout();
    if (!m_bLaidOut || l.spacing <= 0 || l.axisPixels <= 0)
        return std::nullopt;
    const float position = static_cast<float>(x - l.halfSpacing / 100 - l.bandStart) * 100.0f / l.spacing;
    return position >= 0 ? std::optional(position) : std::nullopt;
}

std::optional<float> CNmoPlot::PixelYToTimeFrac(int y) const
{
    const Layout& l = GetLayout();
    if (!m_bLaidOut || l.axisPixels <= 0)
        return std::nullopt;
    const float fraction = static_cast<float>(y - l.timeOrigin) * l.windowSamples / l.axisPixels;
    return fraction >= 0 ? std::optional(fraction) : std::nullopt;
}

int CNmoPlot::HitTestFunctionPoint(QPoint point) const
{
    for (int index = 0; index < kVelocityPoints; ++index) {
        const QPoint at = m_PointPositions[static_cast<std::size_t>(index)];
        if (at.x() == 0 || at.y() == 0)
            continue;
        if (point.x() >= at.x() - kHitHalfSize && point.x() < at.x() + kHitHalfSize &&
            point.y() >= at.y() - kHitHalfSize && point.y() < at.y() + kHitHalfSize)
            return index;
    }
    return -1;
}
