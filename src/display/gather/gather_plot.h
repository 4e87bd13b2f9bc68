#pragma once

#include "display/gather/gather_file.h"
#include "numeric/recursive_filter.h"

#include <QRect>
#include <span>
#include <string>

class CParams;
class QPainter;

enum class GatherGainStyle : int { Fixed = 0, Agc = 1, Normalize = 2 };

// A gather window's settings, with a typed or stored spacing of 0 or below taken as its default where it divides.
struct GatherPlotSettings {
    float startTime = 0;
    float endTime = 2.048f;
    GatherGainStyle gainStyle = GatherGainStyle::Fixed;
    int traceStyle = 0; // 0 variable area, 1 wiggle
    int agcWindow = 100;
    int agcThreshold = 0;
    int overlap = 0;
    int traceWidth = 8; // pixels between traces on the screen
    int displayGainDb = 60;
    int tracesPerInch = 10;
    bool displayFilter = false;
    int highCut = 0;
    int lowCut = 0;
    int notch = 0;
    int rollOffDb = 24;
    bool bruteStack = false;
};
GatherPlotSettings GatherPlotSettingsOf(const CParams& params, int window);

// What lifts a trace of the preamp gain that its millivolts per count stand for to the level of one at 36 dB: 36, 24,
// 12 or 0 dB for 0, 12, 24 or 36 dB. All traces of a gather are drawn by the last record's.
int PreampEqualisationDb(float millivoltsPerCount);

// The gain of a trace for its window: mean of each pixel row, through the display filter and the gather's AGC.
// The renderer draws traces side by side, newest on the right, one polyline a trace with at most one point a row.
class CPlotGather {
public:
    // Traces that fit the screen's rectangle at the window's spacing; at least 1.
    static int Capacity(const QRect& rect, const GatherPlotSettings& settings, int leftMargin);

    // Draws the traces at slots 0, 1, ... of the rectangle; `spacing` is the pixels between traces. On paper the header
    // goes first.
    bool Draw(QPainter& painter, const QRect& rect, std::span<const GatherTrace> traces,
              const GatherPlotSettings& settings, int equalisationDb, int spacing, const std::string& header = {});

    // The deflections of one trace's rows, in pixels; for tests.
    std::vector<int> TraceRows(const GatherTrace& trace, const GatherPlotSettings& settings, int equalisationDb,
                               int areaHeight, int spacing);
    int LeftMargin() const { return m_leftMargin; }
    int TopMargin() const { return m_topMargin; }

private:
    void DesignFilters(int intervalNs, const GatherPlotSettings& settings);

    int m_leftMargin = 40;
    int m_topMargin = 0;
    // The filters, designed anew only when what they are designed for changes.
    struct Design {
        int intervalNs = 0;
        int highCut = 0;
        int lowCut = 0;
        int notch = 0;
        int rollOff = 0;
        bool operator==(const Design&) const = default;
    } m_designed;
    RecursiveFilter m_highCut;
    RecursiveFilter m_lowCut;
    RecursiveFilter m_notch;
};
