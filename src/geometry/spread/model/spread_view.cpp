#include "geometry/spread/model/spread_view.h"

#include "model/params/params.h"
#include "model/record/seis_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kSmallestWidth = 1e-9;

int ToColumn(double x)
{
    if (!std::isfinite(x))
        return x > 0 ? INT_MAX / 2 : INT_MIN / 2;
    return static_cast<int>(std::clamp(x, INT_MIN / 2.0, INT_MAX / 2.0));
}

} // namespace

SpreadGeometry LiveGeometry(const CParams& params, int channels)
{
    SpreadGeometry geometry;
    channels = std::clamp(channels, 0, kMaxChannels);
    geometry.channels.reserve(static_cast<std::size_t>(channels));
    for (int i = 0; i < channels; ++i)
        geometry.channels.push_back(params.GetGappedPhoneLocation(i));
    geometry.shot = params.m_fShotLocation;
    geometry.pc = params.m_GeometrySetting.m_fPCLocationX;
    return geometry;
}

SpreadGeometry RecordGeometry(const CSeisData& record)
{
    SpreadGeometry geometry;
    geometry.fromRecord = true;
    const int traces = std::clamp(record.m_nChannels, 0, static_cast<int>(record.m_ReceiverLocations.size()));
    geometry.channels.assign(record.m_ReceiverLocations.begin(), record.m_ReceiverLocations.begin() + traces);
    geometry.shot = record.m_fSourceLocation;
    return geometry;
}

double RoundToDecimals(double position, int decimals)
{
    if (decimals < 0 || decimals > 5 || !std::isfinite(position))
        return position;
    const double scale = std::pow(10.0, decimals);
    return std::round(position * scale) / scale;
}

void SpreadView::SetExtent(const SpreadGeometry& geometry, bool withShot, bool withPC)
{
    m_spreadMin = 1.0e9;
    m_spreadMax = -1.0e9;
    for (const double position : geometry.channels) {
        m_spreadMin = std::min(m_spreadMin, position);
        m_spreadMax = std::max(m_spreadMax, position);
    }
    if (geometry.channels.empty())
        m_spreadMin = m_spreadMax = geometry.shot;
    m_fullStart = m_spreadMin;
    m_fullEnd = m_spreadMax;
    const auto widen = [this](double position) {
        m_fullStart = std::min(m_fullStart, position);
        m_fullEnd = std::max(m_fullEnd, position);
    };
    if (withShot)
        widen(geometry.shot);
    if (withPC && !geometry.fromRecord)
        widen(geometry.pc);
    if (m_fullEnd - m_fullStart < kSmallestWidth) {
        m_fullStart -= 0.5;
        m_fullEnd += 0.5;
    }
    if (m_whole) {
        m_visibleStart = m_fullStart;
        m_visibleEnd = m_fullEnd;
    }
}

void SpreadView::SetZoom(double factor)
{
    if (factor == 1.0 || !(factor > 0)) {
        m_whole = true;
        m_visibleStart = m_fullStart;
        m_visibleEnd = m_fullEnd;
        return;
    }
    m_whole = false;
    const double centre = (m_visibleStart + m_visibleEnd) / 2;
    const double width = (m_fullEnd - m_fullStart) / factor;
    m_visibleStart = centre - width / 2;
    m_visibleEnd = centre + width / 2;
    if (m_visibleEnd > m_fullEnd) {
        m_visibleStart = m_fullEnd - width;
        m_visibleEnd = m_fullEnd;
    }
    if (m_visibleStart < m_fullStart) {
        m_visibleStart = m_fullStart;
        m_visibleEnd = m_fullStart + width;
    }
}

void SpreadView::ScrollTo(int position, int range)
{
    if (range <= 0)
        return;
    m_whole = false;
    const double width = m_visibleEnd - m_visibleStart;
    m_visibleStart = m_fullStart + static_cast<double>(position) / range * (m_fullEnd - m_fullStart);
    m_visibleEnd = m_visibleStart + width;
    if (m_visibleEnd > m_fullEnd) {
        m_visibleStart -= m_visibleEnd - m_fullEnd;
        m_visibleEnd = m_fullEnd;
    }
}

void SpreadView::SetColumns(int clientWidth, int leftMargin, int rightMargin)
{
    m_clientWidth = std::max(clientWidth, 1);
    m_left = leftMargin;
    m_right = rightMargin;
}

double SpreadView::Width() const
{
    return std::max(m_visibleEnd - m_visibleStart, kSmallestWidth);
}

int SpreadView::PositionToX(double position) const
{
    const int columns = std::max(m_clientWidth - m_left - m_right, 1);
    return ToColumn(m_left + (position - m_visibleStart) * columns / Width());
}

double SpreadView::XToPosition(int x, int pixels) const
{
    const int columns = std::max(m_clientWidth - m_left - m_right, 1);
    const double position = m_visibleStart + static_cast<double>(x - m_left) * Width() / columns;
    return RoundToDecimals(position, DecimalsForPixels(pixels));
}

int SpreadView::DecimalsForPixels(int pixels) const
{
    double v = Width() * pixels / m_clientWidth;
    int decimals = 0;
    while (v < 1 && decimals < 10) {
        v *= 10;
        ++decimals;
    }
    return decimals;
}

double SpreadView::FractionOf(double position) const
{
    return (position - m_fullStart) / (m_fullEnd - m_fullStart);
}
