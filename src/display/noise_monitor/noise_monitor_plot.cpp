#include "display/noise_monitor/noise_monitor_plot.h"

#include "display/plot/pixel_lines.h"
#include "model/params/params.h"
#include "model/record/record_types.h"
#include "network/acquisition/noise/noise_monitor_driver.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/printf.h>
#include <optional>

namespace {

constexpr std::array<float, 29> kScaleTable{
    0.0001f, 0.0002f, 0.0005f, 0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f,  0.2f,  0.5f,  1,      2,     5,
    10,      20,      50,      100,    200,    500,    1000,  2000,  5000,  10000, 20000, 50000, 100000, 200000};

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kOlive(128, 128, 0);

// What one count of the boards' converter is at each preamp gain.
double MillivoltsPerCount(int preampDb)
{
    switch (preampDb) {
    case 0: return 0.0026974;
    case 12: return 0.00067536;
    case 24: return 0.00016985;
    default: return 0.000042704;
    }
}

// Inactive and invalid channels have no trace to show.
unsigned DisplayFlagsOf(ChannelMode mode)
{
    return IsRecorded(mode) ? ChannelFlagsOf(mode) : 0u;
}

bool IsAuxKind(int kind)
{
    return kind == static_cast<int>(ChannelMode::Aux) || kind == static_cast<int>(ChannelMode::Pilot) ||
           kind == static_cast<int>(ChannelMode::Wacker);
}

} // namespace

bool StepNoiseMonitorScaleUp(float& scale)
{
    const float old = scale;
    if (scale >= kScaleTable.back())
        return false;
    if (scale < kScaleTable.front())
        scale = kScaleTable.front();
    else
        scale = *std::ranges::upper_bound(kScaleTable, scale);
    return scale != old;
}

bool StepNoiseMonitorScaleDown(float& scale)
{
    const float old = scale;
    if (scale <= kScaleTable.front())
        return false;
    if (scale > kScaleTable.back())
        scale = kScaleTable.back();
    else
        scale = *std::prev(std::ranges::lower_bound(kScaleTable, scale));
    return scale != old;
}

void CPlotNoiseMonitor::ApplySettings(const CParams& p)
{
    m_disp.SetStyle(CStyle::kWiggle);
    m_disp.SetChannelRange(1, kMaxChannels);
    m_disp.SetAuxChannelFlags({p.m_bAuxChanl[0], p.m_bAuxChanl[1], p.m_bAuxChanl[2], p.m_bAuxChanl[3]});
    m_disp.SetFirstAuxChannel(static_cast<unsigned>(std::max(p.m_FirstAuxChanl, 0)));
    m_disp.SetTraceTypeDisp(p.m_TraceTypeNoiseMonitorDisp);
    m_firstAux = static_cast<unsigned>(std::max(p.m_FirstAuxChanl, 0));
    m_blueEvery = std::max(p.m_iNoiseMonitorBlueTraceFreq, 1);
    m_dataScale = p.m_fNoiseMonitorScale;
    m_auxScale = p.m_fPilotAuxWackerNoiseMonitorScale;
    const int channels = std::min(m_channels, kMaxChannels);
    m_table.assign(static_cast<std::size_t>(std::max(channels, 0)), {});
    for (int index = 0; index < channels; ++index) {
        const ChannelMode mode = p.m_iChanlMode.at(index);
        m_table[index] = {DisplayFlagsOf(mode), p.GetChannelGainDb(index), p.m_iFreeze.at(index),
                          static_cast<int>(mode)};
    }
    // Every setting can move a column or rescale a trace: the whole picture is laid out and drawn again.
    m_layoutNeeded = true;
}

QColor CPlotNoiseMonitor::PenOf(int channel) const
{
    if (channel % m_blueEvery == 0)
        return kBlue;
    const int kind = channel >= 1 && channel <= static_cast<int>(m_table.size()) ? m_table[channel - 1].kind : 0;
    switch (static_cast<ChannelMode>(kind)) {
    case ChannelMode::Pilot: return kPurple;
    case ChannelMode::Aux: return kTeal;
    case ChannelMode::Wacker: return kOlive;
    default: return kBlack;
    }
}

double CPlotNoiseMonitor::ScaleOf(const Channel& channel) const
{
    const float scale = IsAuxKind(channel.kind) ? m_auxScale : m_dataScale;
    if (!(scale > 0))
        return 0;
    return MillivoltsPerCount(channel.preampDb) * m_halfPitch / (100.0 * scale);
}

bool CPlotNoiseMonitor::NeedsLayout(const QRect& rect) const
{
    return m_layoutNeeded || rect != m_lastRect;
}

bool CPlotNoiseMonitor::Layout(QPainter& painter, const QRect& rect)
{
    m_lastRect = rect;
    m_columnChannels.clear();
    for (int channel = 1; channel <= static_cast<int>(m_table.size()); ++channel) {
        if (m_disp.IsChannelDisplayed(static_cast<unsigned>(channel), m_table[channel - 1].flags))
            m_columnChannels.push_back(channel);
    }
    if (m_columnChannels.empty())
        return false;

    const QFontMetrics metrics = painter.fontMetrics();
    m_charWidth = std::max(metrics.averageCharWidth(), 1);
    m_lineHeight = metrics.height() + metrics.leading();
    m_plotTop = 3 * m_lineHeight;
    m_plotWidth = rect.width();
    auto columns = static_cast<int>(m_columnChannels.size());
    m_pitch = (m_plotWidth - m_charWidth) * 100 / (columns + 1) - 1;
    m_halfPitch = m_pitch / 2;
    if (m_pitch < 1)
        return false;
    // Columns closer than three pixels run into each other: the window shows as many as it can keep apart.
    if (m_halfPitch <= 146) {
        m_pitch = 292;
        m_halfPitch = 146;
        columns = std::min(columns, (m_plotWidth - m_charWidth) * 100 / 292 - 1);
        if (columns <= 0)
            return false;
        m_columnChannels.resize(static_cast<std::size_t>(columns));
    }
    m_leftMargin = m_charWidth + m_halfPitch / 100;
    m_plotRows = rect.height() - (m_plotTop + m_lineHeight / 2 + 1);
    if (m_plotRows < kMinimumRows)
        return false;

    m_centres.resize(m_columnChannels.size());
    m_scales.resize(m_columnChannels.size());
    m_lastX.resize(m_columnChannels.size());
    m_colours.resize(m_columnChannels.size());
    for (std::size_t column = 0; column < m_columnChannels.size(); ++column) {
        m_centres[column] = m_leftMargin + m_pitch * static_cast<int>(column) / 100 + m_halfPitch / 100;
        m_colours[column] = PenOf(m_columnChannels[column]);
        m_scales[column] = ScaleOf(m_table[m_columnChannels[column] - 1]);
        m_lastX[column] = m_centres[column];
    }
    m_header = {};
    m_layoutNeeded = false;
    return true;
}

int CPlotNoiseMonitor::PixelOf(int column, float value) const
{
    const auto centre = m_centres[static_cast<std::size_t>(column)];
    const double offset = static_cast<double>(value) * m_scales[static_cast<std::size_t>(column)];
    const double limited = std::isnan(offset) ? 0.0 : std::clamp(std::round(offset), -32767.0, 32767.0);
    return std::clamp(centre + static_cast<int>(limited), centre - m_plotWidth, centre + m_plotWidth);
}

void CPlotNoiseMonitor::StartLastX(std::span<const float> block, int sample)
{
    for (std::size_t column = 0; column < m_columnChannels.size(); ++column) {
        const auto offset = static_cast<std::size_t>(m_columnChannels[column] - 1) * kBlockSamples + sample;
        m_lastX[column] = offset < block.size() ? PixelOf(static_cast<int>(column), block[offset]) : m_centres[column];
    }
}

void CPlotNoiseMonitor::DrawHeader(QPainter& painter)
{
    const QRect area(0, 0, m_plotWidth, m_plotTop);
    m_changed |= area;
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatio() : 1.0;
    if (m_header.isNull() || m_header.devicePixelRatio() != ratio) {
        m_header = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_RGB32);
        m_header.setDevicePixelRatio(ratio);
        if (const auto* picture = dynamic_cast<const QImage*>(device)) {
            // Of the picture's resolution, so that the labels come out as they would drawn into it.
            m_header.setDotsPerMeterX(picture->dotsPerMeterX());
            m_header.setDotsPerMeterY(picture->dotsPerMeterY());
        }
        m_header.fill(Qt::white);
        QPainter header(&m_header);
        header.setFont(painter.font());
        header.setRenderHints(painter.renderHints());
        PaintHeader(header);
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), m_header);
    painter.restore();
}

void CPlotNoiseMonitor::PaintHeader(QPainter& painter) const
{
    painter.setPen(kBlue);
    const int x0 = m_centres.front();
    const int x1 = x0 + m_halfPitch / 100;
    const int y = m_lineHeight;
    painter.drawLine(x0, y, x1, y);
    painter.drawLine(x0, m_lineHeight * 3 / 4, x0, m_lineHeight * 5 / 4);
    painter.drawLine(x1, m_lineHeight * 3 / 4, x1, m_lineHeight * 5 / 4);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(x1 + m_charWidth, m_lineHeight / 2 + metrics.ascent() / 2,
                     QString::fromStdString(fmt::sprintf("%g mVolts", m_dataScale)));

    int lastEnd = -1;
    const int baseline = m_lineHeight * 3 / 2 + metrics.ascent() / 2 + m_lineHeight / 2;
    for (std::size_t column = 0; column < m_columnChannels.size(); ++column) {
        const int channel = m_columnChannels[column];
        const std::string label = m_firstAux != 0 && static_cast<unsigned>(channel) >= m_firstAux
                                      ? fmt::sprintf("A%d", channel - static_cast<int>(m_firstAux) + 1)
                                      : fmt::sprintf("%d", channel);
        const QString text = QString::fromStdString(label);
        const int width = metrics.horizontalAdvance(text);
        const int left = m_centres[column] - width / 2;
        if (left <= lastEnd)
            continue;
        const QRect box(left, baseline - metrics.ascent(), width, metrics.height());
        if (m_table[channel - 1].frozen) {
            // A frozen channel's label stands out in inverted colours.
            painter.fillRect(box, kBlue);
            painter.setPen(Qt::white);
            painter.drawText(left, baseline, text);
            painter.setPen(kBlue);
        } else {
            painter.drawText(left, baseline, text);
        }
        lastEnd = left + width;
    }
}

namespace {

// Rows of the plot that a block changes, gathered into runs: the region is then united a few times a block, where a
// row at a time would unite it twice a sample.
class ChangedRows {
public:
    ChangedRows(QRegion& changed, int width) : m_changed(changed), m_width(width) {}
    ~ChangedRows() { Flush(); }
    ChangedRows(const ChangedRows&) = delete;
    ChangedRows& operator=(const ChangedRows&) = delete;

    void Add(int top, int rows)
    {
        if (m_rows > 0 && top >= m_top && top <= m_top + m_rows) {
            m_rows = std::max(m_rows, top + rows - m_top);
            return;
        }
        Flush();
        m_top = top;
        m_rows = rows;
    }

private:
    void Flush()
    {
        if (m_rows > 0)
            m_changed |= QRect(0, m_top, m_width, m_rows);
        m_rows = 0;
    }

    QRegion& m_changed;
    const int m_width;
    int m_top = 0;
    int m_rows = 0;
};

} // namespace

void CPlotNoiseMonitor::DrawBlock(QPainter& painter, std::span<const float> block, int firstSample, std::int64_t index)
{
    std::optional<PixelLines> direct = PixelLines::Of(painter);
    ChangedRows wiped(m_changed, m_plotWidth);
    ChangedRows drawn(m_changed, m_plotWidth);
    for (int sample = firstSample; sample < kBlockSamples; ++sample) {
        const int wipe = m_plotTop + (m_row + kWipeAhead) % m_plotRows;
        painter.fillRect(QRect(0, wipe, m_plotWidth, 1), Qt::white);
        const int y = m_plotTop + m_row;
        wiped.Add(wipe, 1);
        drawn.Add(y, 2);
        // The columns in order, the neighbours of one colour in one call: the pen changes only between them.
        for (std::size_t column = 0; column < m_columnChannels.size();) {
            const QColor& colour = m_colours[column];
            m_lines.clear();
            for (; column < m_columnChannels.size() && m_colours[column] == colour; ++column) {
                const auto offset = static_cast<std::size_t>(m_columnChannels[column] - 1) * kBlockSamples + sample;
                const int x =
                    offset < block.size() ? PixelOf(static_cast<int>(column), block[offset]) : m_centres[column];
                m_lines.emplace_back(m_lastX[column], y, x, y + 1);
                m_lastX[column] = x;
            }
            if (direct) {
                direct->SetColour(colour);
                for (const QLine& line : m_lines)
                    direct->Line(line.p1(), line.p2());
            } else {
                painter.setPen(colour);
                painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
            }
        }
        if (++m_row >= m_plotRows) {
            // The next sample starts a new sweep at the top, which a full redraw begins with.
            m_row = 0;
            m_firstBlock = sample + 1 < kBlockSamples ? index : index + 1;
            m_firstSample = (sample + 1) % kBlockSamples;
            DrawHeader(painter);
        }
    }
}

bool CPlotNoiseMonitor::DrawAll(QPainter& painter, const QRect& rect, const NoiseBlockSource& source)
{
    if (NeedsLayout(rect) && !Layout(painter, rect))
        return false;
    painter.fillRect(rect, Qt::white);
    m_changed = rect;
    // A window made smaller keeps the newest rows that it has room for.
    const int blocksFit = std::max(m_plotRows / kBlockSamples, 1);
    while ((m_endBlock - m_firstBlock) * kBlockSamples - m_firstSample > m_plotRows) {
        m_firstBlock += blocksFit;
        m_firstSample = 0;
    }
    m_row = 0;
    DrawHeader(painter);
    m_block.resize(static_cast<std::size_t>(m_channels) * kBlockSamples);
    const std::int64_t start = m_firstBlock;
    const int startSample = m_firstSample;
    bool first = true;
    for (std::int64_t index = start; index < m_endBlock; ++index) {
        if (!source(index, m_block))
            continue;
        const int from = index == start ? startSample : 0;
        if (first) {
            StartLastX(m_block, from);
            first = false;
        }
        DrawBlock(painter, m_block, from, index);
    }
    return true;
}

bool CPlotNoiseMonitor::DrawNew(QPainter& painter, const QRect& rect, const NoiseBlockSource& source,
                                std::int64_t first, std::int64_t end)
{
    if (NeedsLayout(rect)) {
        // The first picture starts with these blocks; a later one draws again what the window showed.
        if (m_endBlock == 0 || first - m_endBlock > NoiseMonitorDriver::kRingBlocks) {
            m_firstBlock = first;
            m_firstSample = 0;
            m_endBlock = first;
        }
        if (!DrawAll(painter, rect, source))
            return false;
    }
    m_block.resize(static_cast<std::size_t>(m_channels) * kBlockSamples);
    for (std::int64_t index = first; index < end; ++index) {
        if (!source(index, m_block))
            continue;
        // After a missed block, or at the start of a picture, each trace begins at its own first sample.
        if (index != m_endBlock || m_endBlock == m_firstBlock)
            StartLastX(m_block, 0);
        DrawBlock(painter, m_block, 0, index);
        m_endBlock = index + 1;
    }
    return true;
}
