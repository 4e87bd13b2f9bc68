#pragma once

#include "display/framework/display_window.h"
#include "display/framework/print_job.h"
#include "display/shot/shot_plot.h"
#include "display/shot/shot_settings.h"

#include <memory>
#include <mutex>

class CInitInfo;
class LiveParams;
struct PrinterSetup;

// What sets the aux shot window and the pilot window apart: both draw a record's traces with the shot renderer, in
// their own kind and with their own settings, printer and print interval.
struct TraceWindowKind {
    const char* name;     // of the thread, and the print's caption
    const char* document; // of the print job
    PlotKind plot;
    bool horizontalTime;
    DispParams (*settings)(const CParams& params);
    CPlotDisp::AuxFlags (*auxShown)(const CParams& params);
    // The time window that had to be fitted to the record goes back into the settings.
    void (*storeWindow)(CParams& params, float start, float end);
    int CParams::*printInterval;
    PrinterSetup CParams::*printer;
    std::uint32_t printBit; // the print's hold on the record; 0 for a window that keeps its own copy
    // The window shows the pool's pilot record, which the next shot rebuilds: it takes a copy under its lock.
    bool copiesPilot;
};

// The aux shot and the pilot window.
class TraceWindow : public DisplayWindow {
public:
    TraceWindow(DisplayView& view, const TraceWindowKind& kind, LiveParams& params, DataElementPool* pool = nullptr,
                const CInitInfo* system = nullptr);
    ~TraceWindow() override;

    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    // Any thread.
    bool HasRecord() const;
    int ShownFileNumber() const;
    ShotTimeSpan ShownSpan(const CParams& params) const;
    bool IsPrinting() const { return m_printJob.IsRunning(); }
    void CancelPrint() { m_printJob.Cancel(); }

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OnStopping() override;

private:
    const CSeisData* Shown() const;
    void ApplySettings(const DispParams& settings, const CParams& params);
    int Print(const CParams& params);

    const TraceWindowKind& m_kind;
    LiveParams& m_params;
    DataElementPool* m_pool;
    const CInitInfo* m_system;
    PrinterFactory m_printerFactory;
    CPlotShot m_screen;
    CSeisData m_agcWork;
    CSeisData m_filterWork;
    // The record shown: a pool element, or the window's copy of the pilot. Shared with a print that runs.
    std::shared_ptr<RecordHold> m_hold;
    std::shared_ptr<CSeisData> m_copy;
    PrintJob m_printJob;

    mutable std::mutex m_publicLock;
    bool m_hasRecord = false;
    int m_fileNumber = 0;
    ShotTimeSpan m_span;
};

// The two kinds.
const TraceWindowKind& AuxShotWindowKind();
const TraceWindowKind& PilotWindowKind();
DispParams FillAuxShotDispParams(const CParams& params);
// The pilot settings as the pilot window takes them: without picks.
DispParams FillPilotDispParams(const CParams& params);
