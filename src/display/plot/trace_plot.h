#pragma once

#include "display/plot/plot_disp.h"
#include "display/plot/plot_param.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <array>
#include <optional>
#include <span>
#include <vector>

class CSeisData;
class QFontMetrics;
class PixelLines;
class QPainter;

// The kinds of plot, which are also the modes of the display dialogs that serve several windows.
enum class PlotKind : int { Shot = 0, AuxShot = 1, Spectra = 3, NmoVelocity = 5, Pilot = 6 };

// What lies under the mouse.
struct TraceReadout {
    int trace = -1;
    int sample = -1;
    int channel = 0;
    double time = 0;        // seconds
    float value = 0;        // counts
    double scaledValue = 0; // millivolts
};

// The drawing engine that the trace renderers share: it lays a record out on a rectangle of a painter and draws each
// displayed trace as a wiggle, as variable area or both, coloured by the kind of channel. A trace longer than the time
// axis has pixels is reduced to a minimum and a maximum per pixel row, so a trace never costs more than 3 points a row.
// It knows no window: the caller hands it a painter and a rectangle, for the screen or a printer page.
class CCommonPlotTrace {
public:
    static constexpr int kMaxContinuationChannel = 1056;
    // The amplitude factor's divisor: a gain of CPlotParam::kFullSwingGain swings a trace one band.
    static constexpr double kAmplitudeDivisor = 3162277660.0;

    explicit CCommonPlotTrace(PlotKind kind);

    PlotKind Kind() const { return m_kind; }
    CPlotDisp& Disp() { return m_disp; }
    const CPlotDisp& Disp() const { return m_disp; }
    CPlotParam& Param() { return m_param; }
    const CPlotParam& Param() const { return m_param; }

    // The settings of another renderer: plot and processing parameters, blue trace and grid intervals.
    void CopyFrom(const CCommonPlotTrace& other);

    void SetHorizontalTimeAxis(bool horizontal) { m_bHorizontal = horizontal; }
    bool IsHorizontalTimeAxis() const { return m_bHorizontal; }
    void SetBlueTraceInterval(int channels) { m_nBlueTraceInterval = channels; }
    int GetBlueTraceInterval() const { return m_nBlueTraceInterval; }
    void SetGridInterval(float seconds) { m_fGridInterval = seconds; }
    float GetGridInterval() const { return m_fGridInterval; }

    // Moves display gains by `stepDb` over the plot's channel range: every trace, one channel, or with channel -1 every
    // channel takes the gain of the first.
    void ChangeChannelGains(bool allTraces, int channel, int stepDb);

    // Printing: pixels per sample along a vertical time axis (0 or below fits one page), and the printer's make.
    void SetPrinting(bool printing, float pixelsPerSample = -1, bool thermal = false, bool wideThermal = false);
    bool IsPrinting() const { return m_bPrinting; }
    bool IsThermalPrinter() const { return m_bThermal; }
    bool IsWideThermalPrinter() const { return m_bThermal && m_bWideThermal; }

    // The header of a shot or aux shot goes on two lines, as on paper, when one would not fit the screen's width.
    // Taken by the next layout.
    void SetTwoHeaderLines(bool two) { m_bTwoHeaderLines = two; }
    bool HasTwoHeaderLines() const;

    // Finds the displayed traces and the samples of the time window within [lower, upper] seconds, and lays the
    // plot out on the rectangle. False when nothing can be drawn.
    bool Prepare(const CSeisData& record, const QRect& rect, const QFontMetrics& font);

    // Lays out for `displayed` traces; the window's samples must be set. False when the plot does not fit.
    bool ComputeLayout(const QRect& rect, const QFontMetrics& font, int displayed);
    void AllocTraceBuffers();
    void BuildPixelSampleMap();

    // The amplitude pixel of a sample, clipped; not-a-number is drawn as 0 and the infinities at the clip.
    int SampleToPixel(float value) const;

    // `selectedTrace` is a trace index drawn in green, or -1.
    void DrawTraces(QPainter& painter, const CSeisData& record, int selectedTrace);
    void DrawPickMarks(QPainter& painter, const CSeisData& record, std::span<const float> pickTimesMs);
    void DrawTimeLimitLines(QPainter& painter, float timeA, float timeB, bool aSolid);

    // Whether a channel that this plot displays is overdriven; asked once when a record arrives, drawn or not.
    bool HasOverdrivenDisplayedChannel(const CSeisData& record) const;

    int TraceIndexAtPoint(QPoint point, const CSeisData& record) const;
    double TimeAtPoint(QPoint point) const;
    std::optional<TraceReadout> GetReadoutAtPoint(QPoint point, const CSeisData& record) const;

    // Multi-page prints: the page that the next drawing is for. True while a page follows.
    int PageCount() const { return m_nPages; }
    int CurrentPage() const { return m_nCurrentPage; }
    // Moves to the next page of a print along the time axis; false after the last.
    bool AdvancePage();

    // Layout values, for the annotation and the derived renderers.
    struct Layout {
        int charWidth = 0;
        int lineHeight = 0;
        int timeOrigin = 0;
        int bandStart = 0;
        int spacing = 0; // hundredths of a pixel
        int halfSpacing = 0;
        int width = 0;
        int height = 0;
        int axisPixels = -1; // P: the length of the time axis on this page
        int displayed = 0;
        int firstTrace = 0;
        float windowStart = 0;
        float windowEnd = 0;
        int windowSamples = 0; // N on this page
        int firstSample = 0;   // of the window
        int pageFirstSample = 0;
        int pageOffset = 0;
    };
    const Layout& GetLayout() const { return m_layout; }
    // The position of the k-th displayed trace's baseline.
    int BaselineOf(int position) const;

private:
    struct Pens {
        QColor normal;
        QColor firstPass; // of style 2's variable area under the wiggle
    };
    enum class PassKind { Area, Wiggle };

    QPoint At(int amplitude, int row) const;
    Pens PensFor(const CSeisData& record, int trace, int selectedTrace) const;
    // With `direct`, the trace's line goes straight into the picture in the painter's pen colour.
    void DrawTrace(QPainter& painter, std::span<const float> samples, int channel, bool allZero, PassKind kind,
                   PixelLines* direct);

    PlotKind m_kind;
    CPlotDisp m_disp;
    CPlotParam m_param;
    bool m_bHorizontal = false;
    int m_nBlueTraceInterval = 10;
    float m_fGridInterval = 0.01f;

    bool m_bPrinting = false;
    float m_fPixelsPerSample = -1;
    bool m_bThermal = false;
    bool m_bWideThermal = false;
    bool m_bTwoHeaderLines = false;
    int m_nPages = 1;
    int m_nCurrentPage = 0;
    int m_nFullLength = 0;

    Layout m_layout;
    int m_nBaseline = 0;
    int m_nAmplitudeScale = 0;
    double m_lfAmplitudeFactor = 0;
    int m_nClipLimit = 0;
    std::vector<int> m_PixelToSample;
    std::vector<QPoint> m_Points;
    std::vector<int> m_DisplayedTraces; // record trace indexes, in drawing order
    std::array<int, kMaxContinuationChannel + 1> m_Continuation{};
};
