#pragma once

#include <QRect>
#include <functional>
#include <string>
#include <vector>

class CParams;
class CSeisData;
class QPainter;

// The traces that the noise window draws a bar for: the noise settings' traces, less the aux group when the window
// leaves aux channels out.
std::vector<int> NoiseBarTraces(const CSeisData& record, const CParams& params);

// How many traces are above the peak noise threshold, from the first shown one to the end of the noise window's
// channel range, shown or not. A level at the threshold is not above it.
int CountNoisyTraces(const CSeisData& record, const CParams& params);

// The noise window's renderer: one bar per shown trace, its height the trace's noise in microbar on the window's fixed
// scale, red above the peak threshold and teal for an aux channel. On paper a noise test gets a page of its own that
// lists every shown channel with its preamp gain and noise.
class CPlotNoise {
public:
    void SetPrinting(bool printing, bool thermal = false, bool wideThermal = false);

    // False when nothing can be drawn: no bar fits, or no trace is shown.
    bool Draw(QPainter& painter, const QRect& rect, const CSeisData& record, const CParams& params);
    // A noise test's table, on the pages that follow; the painter's device makes the new pages.
    void DrawNoiseTestPages(QPainter& painter, const QRect& page, const CSeisData& record, const CParams& params,
                            const std::function<bool()>& newPage);

    // The layout of the last drawing; for tests.
    struct Layout {
        double pitch = 0;
        double halfWidth = 0;
        int bars = 0;
        int baseline = 0;
        int areaHeight = 0;
        int leftMargin = 0;
    };
    const Layout& GetLayout() const { return m_layout; }
    int BarCentre(int bar) const
    {
        return static_cast<int>(m_layout.leftMargin + m_layout.pitch * bar + m_layout.halfWidth);
    }

private:
    bool LayOut(const QRect& rect, int traces, int lineHeight, int charWidth);
    void DrawAxes(QPainter& painter, const QRect& rect, const CSeisData& record, const CParams& params,
                  const std::vector<int>& traces);
    void DrawBars(QPainter& painter, const CSeisData& record, const CParams& params, const std::vector<int>& traces);

    bool m_bPrinting = false;
    bool m_bThermal = false;
    bool m_bWideThermal = false;
    Layout m_layout;
    int m_lineHeight = 0;
    int m_charWidth = 0;
    int m_topMargin = 0;
};
