#pragma once

// The trace plot of one document: time down the window, one column per trace, channel numbers and gains above and time
// lines across. Drawing holds the record's lock; nothing is drawn while a read or write of the program runs.

#include "display/plot/trace_plot.h"
#include "model/record/seis_data.h"

#include <QWidget>
#include <functional>

class CTapeDoc;
class QPainter;

// The time and channel window of a view, in seconds and channel numbers.
struct ViewWindow {
    float startTime = 0;
    float endTime = 1000; // the plot clips it to the record
    unsigned firstChannel = 1;
    unsigned lastChannel = 1024;
    int style = CStyle::kVariableArea;
};

// The display settings that a new view takes: the last ones chosen in any view.
struct ViewDefaults {
    ViewWindow window;
    bool agc = false;
    int agcWindow = 100;
    bool normalize = true;
    int overlap = 0;
};

class CTapeView : public QWidget {
public:
    CTapeView(CTapeDoc& doc, const ViewDefaults& defaults, std::function<bool()> busy, QWidget* parent = nullptr);

    CTapeDoc& Document() { return m_doc; }
    CCommonPlotTrace& Plot() { return m_plot; }
    const ViewWindow& Window() const { return m_window; }
    void SetWindow(const ViewWindow& window);
    void SetAgc(bool on, int window);
    void SetNormalize(bool on);
    void SetOverlap(int overlap);

    // A read replaced the record: the processing and the layout are done again at the next drawing.
    void RecordChanged();

    // Draws the plot on a rectangle of any painter; printing adds the file number. False when nothing could be drawn.
    bool Draw(QPainter& painter, const QRect& rect, bool printing);

    // What the plot shows now, for the text export: record trace indexes and the samples of the time window.
    struct Shown {
        std::vector<int> traces;
        int firstSample = 0;
        int samples = 0;
    };
    Shown ShownTraces() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTapeDoc& m_doc;
    std::function<bool()> m_busy;
    ViewWindow m_window;
    CCommonPlotTrace m_plot{PlotKind::Shot};
    CSeisData m_agcOutput;
    bool m_laidOut = false;
};
