#pragma once

#include "display/plot/annotation.h"
#include "display/plot/trace_plot.h"

#include <QImage>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct DispParams;

// A print along the time axis, page by page. Each step may stop the print.
struct PrintPager {
    std::function<void(int page, int pages)> progress;
    std::function<bool()> cancelled;
    std::function<bool()> newPage; // false: the printer failed
};

// The shot window's renderer, once for the screen and once for the printer; the pilot window draws with the same one
// in its own kind. It takes its settings as a DispParams, keeps the time window inside the record and draws pick marks
// over a saved picture of the traces. Every call takes its lock.
class CPlotShot : public CCommonPlotTrace {
public:
    explicit CPlotShot(PlotKind kind = PlotKind::Shot);

    // New display settings (the window's settings and the display gain adjustment alike). `refraction` gives the
    // normalised gains their early window. The group of four aux channels is the aux window's, which shows those of
    // `auxShown`; every other window leaves the group out.
    void ApplySettings(const DispParams& settings, unsigned firstAuxChannel, bool refraction,
                       const CPlotDisp::AuxFlags& auxShown = {});
    // 1 AGC, 2 fixed gains; any other value changes nothing.
    void SetGainStyle(int style);
    // Moves display gains by `stepDb` over the display's channel range: every trace, one trace, or with trace -1 every
    // trace takes the gain of the first.
    void ChangeGain(bool allTraces, int trace, int stepDb);
    void SetPicks(const DispParams& settings);
    void SetRefraction(bool refraction);
    // The data or the settings have changed in a way the renderer cannot see.
    void MarkChanged(bool renormalise);

    // Where the record lies in time, for a window that has to be kept inside it.
    struct Bounds {
        float lower = 0;
        float upper = 0;
    };
    struct Outcome {
        bool drawn = false;
        // The time window had to be changed to fit the record; the window stores it back.
        std::optional<std::pair<float, float>> window;
    };

    // Draws `shown` into the rectangle, processed into the two work records as the settings ask. On a printer with a
    // pager the record goes over as many pages as the print scale needs.
    Outcome Draw(QPainter& painter, const QRect& rect, const CSeisData& shown, CSeisData& agcWork,
                 CSeisData& filterWork, const Bounds& bounds, const AnnotationContext& context,
                 const PrintPager* pager = nullptr);

    // The record as it is drawn, processed first when it has changed since.
    const CSeisData& ProcessedRecord(const CSeisData& shown, CSeisData& agcWork, CSeisData& filterWork);

    // The settings of the screen renderer, for the printer's.
    void CopySettingsFrom(CPlotShot& other);

    bool IsPickMode() const { return m_bPickMode; }
    std::optional<TraceReadout> Readout(QPoint point, const CSeisData& record);

private:
    bool Layout(const QRect& rect, const CSeisData& toDraw, const Bounds& bounds, const QFontMetrics& metrics,
                Outcome& outcome);
    void DrawPage(QPainter& painter, const CSeisData& toDraw, const CSeisData& shown, const AnnotationContext& context,
                  int selected);
    void DrawOverlay(QPainter& painter, const CSeisData& toDraw);

    std::recursive_mutex m_lock;
    bool m_bPickMode = false;
    int m_nPickChannel = -1;
    std::shared_ptr<const std::vector<float>> m_PickTimes;
    float m_fTopLimit = 0;
    float m_fBottomLimit = 0;
    bool m_bTop = true;
    bool m_bRenormalise = false;
    QImage m_SavedPicture; // the traces under the pick overlay
    bool m_bSavedValid = false;
    QRect m_LastRect;
};

// The display rule of a settings record: its channel range and its kinds of trace.
bool IsChannelDisplayed(const DispParams& settings, unsigned channel, unsigned flags);
