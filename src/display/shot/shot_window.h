#pragma once

#include "display/framework/display_window.h"
#include "display/framework/print_job.h"
#include "display/shot/shot_plot.h"
#include "display/shot/shot_settings.h"

#include <mutex>
#include <optional>

class CInitInfo;
class LiveParams;
class CParams;

// The window that shows each shot: its record, processed and drawn by the screen renderer, a read-out under the
// pointer, printing on a thread of its own, and the quality-check processing of the shown record. Its settings come
// from the parameter set; a command without a settings record makes it read them again.
class ShotWindow : public DisplayWindow {
public:
    // Without the configuration, new defaults and a new channel layout leave the shown record's channel table alone.
    ShotWindow(DisplayView& view, LiveParams& params, DataElementPool* pool = nullptr,
               const CInitInfo* system = nullptr);
    ~ShotWindow() override;

    // Before Start; tests print to files.
    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }
    // Before Start: told each time the shown record has been processed again.
    void OnReprocessed(std::function<void()> told) { m_reprocessed = std::move(told); }

    // Any thread.
    ShotTimeSpan ShownSpan(const CParams& params) const;
    bool HasRecord() const;
    std::optional<TraceReadout> LastReadout() const;
    void CancelPrint() { m_printJob.Cancel(); }
    bool IsPrinting() const { return m_printJob.IsRunning(); }
    int ShownIndex() const;

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    std::string ReadoutAt(QPoint point) override;
    void OnStopping() override;

private:
    void ApplySettings(const DispParams& settings, const CParams& params);
    void Refresh();
    void Reprocessed();
    int Print(const CParams& params);
    int ProcessShown(const DisplayCommand& command, const CParams& params);
    // New defaults, or with `remap` a new channel layout, for the shown record's channel table.
    void RefitShown(const CParams& params, bool remap);
    AnnotationContext ContextOf(const CParams& params) const;

    LiveParams& m_params;
    DataElementPool* m_pool;
    const CInitInfo* m_system;
    PrinterFactory m_printerFactory;
    std::function<void()> m_reprocessed;
    CPlotShot m_screen;
    CSeisData m_agcWork;
    CSeisData m_filterWork;
    std::shared_ptr<RecordHold> m_shown; // shared with a print that runs
    PrintJob m_printJob;

    mutable std::mutex m_publicLock; // over what other threads read
    ShotTimeSpan m_span;
    bool m_hasRecord = false;
    int m_shownIndex = -1;
    std::optional<TraceReadout> m_lastReadout;
};
