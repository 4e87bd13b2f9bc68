#include "geometry/marine/streamer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <numeric>

namespace {

constexpr float kPresetSpacings[] = {1.5625f, 3.125f, 6.25f};

// A choice among the three presets or, past them, the custom value.
float Chosen(int& choice, float custom)
{
    if (choice >= 0 && choice < 3)
        return kPresetSpacings[choice];
    if (choice == 3)
        return custom;
    choice = 0;
    return kPresetSpacings[0];
}

} // namespace

Streamer::Streamer(const MarineGeometry& layout, std::vector<Channel> channels, float shot, GainStyle style, int radius)
    : m_layout(layout), m_channels(std::move(channels)), m_shot(shot), m_style(style), m_radius(radius)
{
    Apply(layout);
}

void Streamer::Apply(const MarineGeometry& layout)
{
    m_layout = layout;
    MarineGeometry& m = m_layout;
    switch (m.hydrophoneChoice) {
    case 0: m.hydrophones = 12; break;
    case 2: m.hydrophones = m.customHydrophones; break;
    default: m.hydrophoneChoice = 1; m.hydrophones = 24;
    }
    if (m.auxChoice >= 0 && m.auxChoice < 3)
        m.auxChannels = m.auxChoice;
    else if (m.auxChoice == 3)
        m.auxChannels = m.customAuxChannels;
    else
        m.auxChannels = m.auxChoice = 0;
    if (Size() < 2)
        return;
    if (!m.ComputeChannelLayout(Size()))
        ResetChannelModes();
    m.previousHydrophones = m.hydrophonesAvailable;
    m.previousFirstAux = m.firstAuxAvailable;
    m.previousLastAux = m.lastAuxAvailable;
    m.groupSpacing = Chosen(m.groupSpacingChoice, m.customGroupSpacing);
    m.shotInterval = Chosen(m.shotIntervalChoice, m.customShotInterval);
    LayOut();
    ApplyTaperGains();
}

bool Streamer::IsAux(int channel) const
{
    return channel + 1 >= m_layout.firstAuxAvailable && channel + 1 <= m_layout.lastAuxAvailable;
}

void Streamer::ResetChannelModes()
{
    for (int i = 0; i < Size(); ++i)
        m_channels[i].mode = i < m_layout.hydrophonesAvailable ? ChannelMode::Data
                             : IsAux(i)                        ? ChannelMode::Aux
                                                               : ChannelMode::Inactive;
}

void Streamer::SetDead(int channel, bool dead)
{
    if (channel < 0 || channel >= Size())
        return;
    m_channels[channel].mode = dead ? ChannelMode::Inactive : IsAux(channel) ? ChannelMode::Aux : ChannelMode::Data;
    LayOut();
    ApplyTaperGains();
}

void Streamer::LayOut()
{
    const float s = m_layout.groupSpacing;
    const int hydrophones = m_layout.hydrophonesAvailable;
    for (int i = 0; i < hydrophones; ++i)
        m_channels[i].position = m_shot + m_layout.shotToReceiverOffset + i * s;
    int next = hydrophones;
    float lastAux = 0;
    for (int m = 0; m < m_layout.auxAvailable; ++m, ++next)
        m_channels[next].position = lastAux = m_shot - s - m * s / 2;
    const bool withAux = m_layout.auxAvailable > 0;
    const float start =
        withAux ? lastAux - 2 * s : (hydrophones > 0 ? m_channels[hydrophones - 1].position : m_shot) + 2 * s;
    for (int k = 0; next < Size(); ++k, ++next)
        m_channels[next].position = withAux ? start - k * s / 4 : start + k * s / 4;
}

void Streamer::ApplyTaperGains()
{
    if (m_style != GainStyle::Taper && m_style != GainStyle::Roll)
        return;
    const float radius = m_radius * m_layout.groupSpacing;
    for (int i = 0; i < m_layout.hydrophonesAvailable; ++i)
        m_channels[i].gain = std::abs(m_channels[i].position - m_shot) <= radius ? kLowGainNdx : kHighGainNdx;
}

Streamer::Extent Streamer::GetExtent() const
{
    Extent extent;
    const float s = m_layout.groupSpacing;
    std::optional<float> ahead;
    std::optional<float> behind;
    for (int i = 0; i < Size(); ++i) {
        const float position = m_channels[i].position;
        if (position >= m_shot && (!ahead || position < *ahead))
            ahead = position;
        if (position < m_shot && (!behind || position > *behind))
            behind = position;
        if (i < m_layout.hydrophonesAvailable && position >= m_shot &&
            (!extent.nearestAhead || position < *extent.nearestAhead))
            extent.nearestAhead = position;
        if (i < m_layout.hydrophonesAvailable && position < m_shot &&
            (!extent.nearestBehind || position > *extent.nearestBehind))
            extent.nearestBehind = position;
    }
    extent.compressionAhead = ahead ? std::max(0.0f, *ahead - m_shot - 2 * s) : 0;
    extent.compressionBehind = behind ? std::max(0.0f, m_shot - *behind - 2 * s) : 0;
    extent.drawn = std::min(Size(), m_layout.hydrophonesAvailable + m_layout.auxAvailable);
    if (extent.drawn > 0) {
        const auto [low, high] =
            std::minmax_element(m_channels.begin(), m_channels.begin() + extent.drawn,
                                [](const Channel& a, const Channel& b) { return a.position < b.position; });
        extent.first = low->position;
        extent.last = high->position;
    }
    return extent;
}

float Streamer::DisplayPosition(float position) const
{
    const Extent extent = GetExtent();
    return position >= m_shot ? position - extent.compressionAhead : position + extent.compressionBehind;
}

std::string Streamer::HydrophoneText() const
{
    return fmt::sprintf("Using Channel\n 1 to %d", m_layout.hydrophonesAvailable);
}

std::string Streamer::AuxText() const
{
    if (m_layout.auxAvailable > 0)
        return fmt::sprintf("Using Channel\n %d to %d", m_layout.firstAuxAvailable, m_layout.lastAuxAvailable);
    return m_layout.auxChannels > 0 ? "No AUX Available" : "No AUX Selected";
}

std::string Streamer::TotalSpacingText() const
{
    if (m_layout.hydrophones < 2)
        return "Total Spacing\n 0 m";
    return fmt::sprintf("Total Spacing\n%.4f m", (m_layout.hydrophones - 1) * m_layout.groupSpacing);
}

void DrawStreamer(QPainter& painter, const QRect& area, const Streamer& streamer)
{
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, QColor(192, 192, 192));
    painter.setPen(Qt::black);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const Streamer::Extent extent = streamer.GetExtent();
    if (streamer.Size() < 2 || extent.drawn == 0) {
        painter.restore();
        return;
    }

    const int margin = 3 * metrics.averageCharWidth() + 2;
    const int left = area.left() + margin;
    const int width = std::max(1, area.width() - 2 * margin);
    const int line = area.top() + area.height() / 2;
    const float shot = streamer.Shot();
    const float low = std::min(streamer.DisplayPosition(extent.first), shot);
    const float high = std::max(streamer.DisplayPosition(extent.last), shot);
    const float span = high - low;
    const auto x = [&](float displayed) {
        return span > 0 ? left + static_cast<int>(std::lround((displayed - low) / span * width)) : left + width / 2;
    };

    // The stretch between the shot and the streamer is dotted where it was shortened.
    const int shotX = x(shot);
    const int firstX = x(streamer.DisplayPosition(extent.first));
    const int lastX = x(streamer.DisplayPosition(extent.last));
    const auto stretch = [&](int from, int to, bool shortened) {
        painter.setPen(QPen(Qt::red, 1, shortened ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(from, line, to, line);
    };
    if (shotX < firstX)
        stretch(shotX, firstX, extent.compressionAhead > 0);
    if (shotX > lastX)
        stretch(lastX, shotX, extent.compressionBehind > 0);
    painter.setPen(Qt::black);
    painter.drawLine(std::max(firstX, std::min(shotX, lastX)), line, lastX, line);
    if (shotX > firstX && shotX < lastX)
        painter.drawLine(firstX, line, shotX, line);

    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    painter.drawPolygon(QPolygon({QPoint(shotX, line), QPoint(shotX - 5, line - 10), QPoint(shotX + 5, line - 10)}));

    std::vector<int> order(streamer.Size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](int i) { return streamer.Channels()[i].position; });
    int labelEnd = area.left() - 1;
    for (const int i : order) {
        if (i >= extent.drawn)
            continue;
        const Streamer::Channel& channel = streamer.Channels()[i];
        const int at = x(streamer.DisplayPosition(channel.position));
        const QColor colour = channel.mode == ChannelMode::Data       ? QColor(0, 128, 0)
                              : channel.mode == ChannelMode::Inactive ? QColor(Qt::black)
                              : channel.mode == ChannelMode::Invalid  ? QColor(Qt::black)
                                                                      : QColor(255, 0, 255);
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygon({QPoint(at, line), QPoint(at - 5, line + 10), QPoint(at + 5, line + 10)}));
        const QString number = QString::number(i + 1);
        const int textWidth = metrics.horizontalAdvance(number);
        const int textLeft = at - textWidth / 2;
        if (textLeft > labelEnd && textLeft + textWidth <= area.right()) {
            painter.setPen(Qt::black);
            painter.drawText(textLeft, line + 12 + metrics.ascent(), number);
            labelEnd = textLeft + textWidth + metrics.averageCharWidth() / 2;
        }
    }

    painter.setPen(Qt::black);
    const int labelY = area.top() + area.height() / 4 - metrics.height() / 2 + metrics.ascent();
    if (extent.nearestAhead) {
        const QString text = QString::fromStdString(fmt::sprintf("%.2f", *extent.nearestAhead - shot));
        if (shotX + 10 + metrics.horizontalAdvance(text) <= area.right())
            painter.drawText(shotX + 10, labelY, text);
    }
    if (extent.nearestBehind) {
        const QString text = QString::fromStdString(fmt::sprintf("%.2f", shot - *extent.nearestBehind));
        const int start = shotX - 10 - metrics.horizontalAdvance(text);
        if (start >= area.left())
            painter.drawText(start, labelY, text);
    }
    painter.restore();
}
