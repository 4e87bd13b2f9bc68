// The noise-suppression threshold graph above the spread.

#include "geometry/spread/drawing/spread_renderer.h"

#include "model/params/params.h"
#include "model/record/seis_data.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <limits>

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

} // namespace

void SpreadRenderer::ComputeCurve(const SpreadScene& scene)
{
    m_curve.clear();
    m_scale = {m_layout.GraphTop(), m_layout.graphHeight, kFloatMax, -kFloatMax};
    if (!m_graphShown || m_layout.graphHeight <= 1)
        return;
    const CParams& p = scene.params;
    const CNoiseSuppressionFilter& filter = p.m_NoiseSuppressionFilter;
    const CGeophonesLocation& units = p.m_GeophonesLocation;
    const CSeisData* record = scene.record.GeometryRecord();
    const float shot =
        record ? static_cast<float>(m_geometry.shot) : units.StationToCoordinate(static_cast<float>(m_geometry.shot));
    for (int c = 0; c < static_cast<int>(m_geometry.channels.size()); ++c) {
        const bool used =
            record ? record->IsSeismicChannel(c) : p.m_iChanlMode[static_cast<std::size_t>(c)] == ChannelMode::Data;
        if (!used)
            continue;
        const double position = m_geometry.channels[static_cast<std::size_t>(c)];
        const float at =
            record ? static_cast<float>(position) : units.StationToCoordinate(static_cast<float>(position));
        const double value = filter.GetLogAdjustedThreshold(at, shot);
        m_curve.push_back({c, position, value, {}});
        if (std::isfinite(value)) {
            m_scale.min = std::min(m_scale.min, value);
            m_scale.max = std::max(m_scale.max, value);
        }
    }
    if (const CSeisData* levels = m_bars.levels)
        for (int trace = 0; trace < levels->m_nChannels; ++trace) {
            const double level = filter.GetChannelLogRms(trace);
            if (level != CNoiseSuppressionFilter::kLowest && std::isfinite(level)) {
                m_scale.min = std::min(m_scale.min, level);
                m_scale.max = std::max(m_scale.max, level);
            }
        }
    for (ThresholdPoint& point : m_curve)
        point.marker = QPoint(m_view.PositionToX(point.position), m_scale.ValueToY(point.value));
}

void SpreadRenderer::DrawThresholdGraph(QPainter& p)
{
    const int H = m_scale.height;
    if (!m_graphShown || H < 2)
        return;
    const int T = m_scale.top;
    const int x0 = m_layout.labelMargin;
    const int xr = std::max(m_layout.leftMargin, m_client.width() - m_layout.extraRightMargin);
    const int cy = QFontMetrics(m_font).height();
    const QPen previous = p.pen();
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawLine(x0 - 15, T, xr, T);
    p.drawLine(x0 - 15, T + H, xr, T + H);
    const std::optional<DecadeSteps> decades = ComputeDecades(m_scale, cy);
    if (!decades) {
        p.setPen(previous);
        return;
    }
    p.setPen(Qt::black);
    Text(p, 0, T + H + cy / 2, fmt::sprintf("%lg mV", std::pow(10.0, m_scale.min)));
    Text(p, 0, T - cy * 3 / 2, fmt::sprintf("%lg mV", std::pow(10.0, m_scale.max)));

    const auto rightAligned = [&](int right, int y, const std::string& text) {
        Text(p, right - TextWidth(text), y - cy / 2, text);
    };
    const QPen dotted(QColor(128, 128, 128), 1, Qt::DotLine);
    for (long long J = decades->first; J <= decades->last; J += decades->step) {
        const int y = m_scale.ValueToY(static_cast<double>(J));
        if (y >= 0) {
            p.setPen(previous);
            p.drawLine(x0 - 15, y, xr, y);
            p.setPen(Qt::black);
            rightAligned(x0 - 15, y, fmt::sprintf("%lg", std::pow(10.0, static_cast<double>(J))));
        }
        int lastLabel = y;
        const int nextDecade = m_scale.ValueToY(static_cast<double>(J + 1));
        for (int k = 2; k <= 9; ++k) {
            const double value = static_cast<double>(J) + std::log10(static_cast<double>(k));
            if (value > m_scale.max)
                break;
            const int ky = m_scale.ValueToY(value);
            if (ky < 0 || lastLabel - ky <= cy || ky - nextDecade <= cy)
                continue;
            p.setPen(dotted);
            p.drawLine(x0 - 3, ky, xr, ky);
            p.setPen(Qt::black);
            rightAligned(x0 - 3, ky, fmt::sprintf("%lg", std::pow(10.0, value)));
            lastLabel = ky;
        }
    }
    const int firstY = m_scale.ValueToY(static_cast<double>(decades->first));
    int lastLabel = INT_MAX;
    for (int k = 1; k <= 9; ++k) {
        const double value = (decades->first - 1) + std::log10(static_cast<double>(k));
        if (value < m_scale.min)
            continue;
        const int ky = m_scale.ValueToY(value);
        if (ky <= firstY + cy || (lastLabel != INT_MAX && lastLabel - ky <= cy))
            continue;
        p.setPen(dotted);
        p.drawLine(x0 - 3, ky, xr, ky);
        p.setPen(Qt::black);
        rightAligned(x0 - 3, ky, fmt::sprintf("%lg", std::pow(10.0, value)));
        lastLabel = ky;
    }
    p.setPen(previous);
}

void SpreadRenderer::CentreCaption(QPainter& p, const std::string& text)
{
    const int width = m_client.width();
    const int x = std::max(width / 2 + m_layout.labelMargin / 2 - m_layout.extraRightMargin / 2 - TextWidth(text) / 2,
                           m_layout.labelMargin);
    p.setPen(Qt::black);
    Text(p, x, 0, text);
}

void SpreadRenderer::DrawBars(QPainter& p, const SpreadScene& scene)
{
    const CParams& params = scene.params;
    const CNoiseSuppressionFilter& filter = params.m_NoiseSuppressionFilter;
    const CSeisData* record = m_bars.mutes ? m_bars.mutes : m_bars.levels;
    if (!record) {
        CentreCaption(p, m_bars.caption);
        return;
    }
    const bool mutes = m_bars.mutes != nullptr;
    CentreCaption(p, mutes ? "Noise Suppression function in mV and mute samples bar graph in % "
                           : "Noise Suppression function and current data threshold bar graph in mV");
    const CGeophonesLocation& units = params.m_GeophonesLocation;
    const bool toStations = !scene.record.GeometryRecord();
    const auto column = [&](float coordinate) {
        return m_view.PositionToX(toStations ? units.CoordinateToStation(coordinate) : coordinate);
    };
    const float interval = record->m_fBaseInterval;
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(mutes ? QColor(0, 128, 0) : QColor(128, 128, 128));
    for (int trace = 0; trace < record->m_nChannels && trace < record->AllocatedChannels(); ++trace) {
        const float location = record->m_ReceiverLocations[static_cast<std::size_t>(trace)];
        const int left = column(location - interval / 2);
        const int right = column(location + interval / 2);
        int top = 0;
        if (mutes) {
            const int samples = std::max(record->m_nSamples, 1);
            top = m_scale.PercentToY(static_cast<double>(record->GetChannelMute(trace) * 100LL / samples));
        } else {
            const double level = filter.GetChannelLogRms(trace);
            if (level == CNoiseSuppressionFilter::kLowest)
                continue;
            top = m_scale.ValueToY(level);
        }
        p.drawRect(QRect(QPoint(left, top), QPoint(right, m_scale.Bottom())));
    }
    p.setBrush(Qt::NoBrush);
}

void SpreadRenderer::DrawThresholdCurve(QPainter& p, int yOffset, bool preview)
{
    if (m_curve.empty())
        return;
    QPolygon line;
    for (const ThresholdPoint& point : m_curve)
        line << QPoint(point.marker.x(), point.marker.y() + yOffset);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(line);
    const QImage& marker = m_markers[preview ? 1 : 0];
    for (const QPoint& point : line)
        p.drawImage(QPoint(point.x() - marker.width() / 2, point.y()), marker);
}

void SpreadRenderer::DrawThresholdLayer(QPainter& p, const SpreadScene& scene)
{
    if (!m_graphShown || m_scale.height <= 1)
        return;
    DrawBars(p, scene);
    DrawThresholdCurve(p, 0, false);
    if (m_bars.mutes && m_scale.height >= 2) {
        p.setClipping(false);
        const int cy = QFontMetrics(m_font).height();
        p.setPen(QColor(0, 128, 0));
        int last = INT_MIN;
        for (int k = 10; k >= 0; --k) {
            const int y = m_scale.top + ((10 - k) * 10 * m_scale.height) / 100 - cy / 2;
            if (last != INT_MIN && y - last <= 2 * cy)
                continue;
            Text(p, m_client.width() - m_layout.extraRightMargin + 1, y, fmt::sprintf("%d%%", k * 10));
            last = y;
        }
        p.setClipRect(DrawingArea());
    }
}

void SpreadRenderer::DrawThresholdPreview(QImage& picture, const SpreadScene&, int yOffset)
{
    QPainter p(&picture);
    p.setClipRect(DrawingArea());
    DrawThresholdCurve(p, yOffset, true);
}

bool SpreadRenderer::InGraphBand(QPoint point) const
{
    return m_graphShown && m_layout.graphBand > 0 && point.y() >= 0 && point.y() < m_layout.graphBand &&
           point.x() >= m_layout.labelMargin && point.x() <= m_client.width() - m_layout.extraRightMargin;
}

std::optional<ThresholdPoint> SpreadRenderer::HitThresholdPoint(QPoint point) const
{
    if (!InGraphBand(point))
        return std::nullopt;
    const QSize size = m_markers[0].size();
    for (const ThresholdPoint& candidate : m_curve) {
        const QRect rect(QPoint(candidate.marker.x() - size.width() / 2, candidate.marker.y()), size);
        if (rect.contains(point))
            return candidate;
    }
    return std::nullopt;
}
