#pragma once

#include "display/plot/annotation.h"
#include "display/plot/trace_plot.h"
#include "model/record/velocity_function.h"

#include <array>
#include <optional>

// What the velocity analysis tells its plot: the analysis window, the trial velocities and the display settings that
// it keeps fixed.
struct NmoPlotSettings {
    float startTime = 0; // seconds, from the trigger
    float endTime = 0;
    float startVelocity = 0; // m/s, of the first trace
    float velocityIncrement = 1;
    int agcWindow = 100;
    int traceOverlap = 0;
    int configuredChannels = 0;
};

// The renderer of a gather of constant-velocity stacks, one trace a trial velocity with time running down, and of the
// velocity function drawn over it as red squares joined by lines. It remembers where it drew each point, so that the
// mouse can find it again. It is not printed.
class CNmoPlot : public CCommonPlotTrace {
public:
    static constexpr int kPointSize = 10;
    static constexpr int kMinChannelRange = 101;

    CNmoPlot();

    // Fixed display processing, the analysis window and a channel range wide enough for every trial velocity.
    void Init(const NmoPlotSettings& settings);
    // The velocities of the traces changed; the window stays.
    void SetVelocityRange(float startVelocity, float increment);

    // The gather. False when nothing could be laid out.
    bool Paint(QPainter& painter, const QRect& rect, const CSeisData& record, CSeisData& agcWork);
    // The record's velocity function, over a gather that Paint has laid out.
    void PaintVelocityFunction(QPainter& painter, const CSeisData& record);

    // Moves display gains by `stepDb`: every trace, one channel, or with channel -1 every trace takes the first's.
    void EditGain(bool allTraces, int channel, int stepDb);

    // The mouse's place in the gather: a trace position (0 at the first trace's baseline) and a sample position within
    // the shown window. Nothing when it lies before either, or before the first layout.
    std::optional<float> PixelXToTracePos(int x) const;
    std::optional<float> PixelYToTimeFrac(int y) const;
    // The point of the function drawn within 5 pixels of `point` in both directions, or -1.
    int HitTestFunctionPoint(QPoint point) const;
    // Where the last overlay put the function's points; (0, 0) for a point not drawn.
    const std::array<QPoint, kVelocityPoints>& PointPositions() const { return m_PointPositions; }
    // The pixel of a time and velocity, as the overlay places a point.
    QPoint PixelOf(const CSeisData& record, float time, float velocity) const;

private:
    NmoPlotSettings m_settings;
    bool m_bLaidOut = false; // by the last Paint
    int m_nLastTraceCount = -1;
    std::array<QPoint, kVelocityPoints> m_PointPositions{};
};
