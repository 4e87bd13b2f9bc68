#pragma once

#include "display/plot/plot_disp.h"
#include "model/limits.h"

#include <QColor>
#include <QImage>
#include <QLine>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class CParams;
class QPainter;

// Copies block n of the noise ring, every channel's samples one after the other; false when it is not there.
using NoiseBlockSource = std::function<bool(std::int64_t block, std::span<float> into)>;

// The noise monitor's chart recorder: one column per displayed channel, one pixel row per noise sample running down the
// picture, each trace swinging about its column's centre by the noise in mV. New blocks are drawn into the kept
// picture row by row; at the bottom the writing wraps to the top and wipes a band just ahead of itself.
class CPlotNoiseMonitor {
public:
    static constexpr int kBlockSamples = 40;
    static constexpr int kWipeAhead = 20;
    static constexpr int kMinimumRows = 41;

    explicit CPlotNoiseMonitor(int channels) : m_channels(channels) {}

    // The channels shown, their kinds, gains and scales, from the parameter set.
    void ApplySettings(const CParams& params);

    // Lays the picture out again when the settings or its size changed; then DrawAll is due. False: nothing can be
    // drawn.
    bool NeedsLayout(const QRect& rect) const;
    // Redraws the whole picture from the first block of the present sweep to the last block drawn.
    bool DrawAll(QPainter& painter, const QRect& rect, const NoiseBlockSource& source);
    // Draws the rows of blocks [first, end) below the last ones drawn.
    bool DrawNew(QPainter& painter, const QRect& rect, const NoiseBlockSource& source, std::int64_t first,
                 std::int64_t end);

    // For tests and the header: channel numbers of the columns, and their pens.
    const std::vector<int>& Columns() const { return m_columnChannels; }
    QColor PenOf(int channel) const;
    int CurrentRow() const { return m_row; }
    int PlotTop() const { return m_plotTop; }
    int PlotRows() const { return m_plotRows; }
    int ColumnCentre(int column) const { return m_centres.at(static_cast<std::size_t>(column)); }
    std::int64_t FirstBlockShown() const { return m_firstBlock; }
    std::int64_t EndBlockDrawn() const { return m_endBlock; }
    // The parts of the picture that the drawing since the last call changed: the band of new rows, and the header and
    // the top rows apart from it when the writing wrapped.
    QRegion TakeChanged() { return std::exchange(m_changed, QRegion()); }

private:
    struct Channel {
        unsigned flags = 0;
        int preampDb = 0;
        bool frozen = false;
        int kind = 0;
    };

    bool Layout(QPainter& painter, const QRect& rect);
    void DrawHeader(QPainter& painter);
    void PaintHeader(QPainter& painter) const;
    void DrawBlock(QPainter& painter, std::span<const float> block, int firstSample, std::int64_t index);
    void StartLastX(std::span<const float> block, int sample);
    int PixelOf(int column, float value) const;
    double ScaleOf(const Channel& channel) const;

    const int m_channels;
    CPlotDisp m_disp;
    std::vector<Channel> m_table; // by channel number less one
    int m_blueEvery = 10;
    float m_dataScale = 10;
    float m_auxScale = 10;
    unsigned m_firstAux = 0;

    bool m_layoutNeeded = true;
    QRect m_lastRect{-2, -2, 0, 0};
    int m_charWidth = 0;
    int m_lineHeight = 0;
    int m_pitch = 0; // hundredths of a pixel
    int m_halfPitch = 0;
    int m_plotTop = 0;
    int m_plotRows = 0;
    int m_plotWidth = 0;
    int m_leftMargin = 0;
    std::vector<int> m_columnChannels;
    std::vector<int> m_centres;
    std::vector<double> m_scales; // pixels per count
    std::vector<int> m_lastX;
    std::vector<QColor> m_colours; // each column's pen
    std::vector<QLine> m_lines;    // one row's segments of one colour
    QRegion m_changed;
    // The header as the layout drew it: each wrap shows it again without laying its labels out anew.
    QImage m_header;

    std::int64_t m_firstBlock = 0; // where row 0 of the present sweep starts
    int m_firstSample = 0;
    std::int64_t m_endBlock = 0; // one past the last block drawn
    int m_row = 0;
    std::vector<float> m_block;
};

// The noise monitor scale table, in mV, and its steps; each answers whether the value changed.
bool StepNoiseMonitorScaleUp(float& scale);
bool StepNoiseMonitorScaleDown(float& scale);
