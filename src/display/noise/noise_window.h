#pragma once

#include "display/framework/display_window.h"
#include "display/framework/print_job.h"
#include "display/noise/noise_plot.h"

#include <memory>
#include <mutex>

class CInitInfo;
class LiveParams;

// The noise window: the last record's noise as one bar per channel. Each record is tested against the peak noise
// alarm once, when it arrives, whether the window is drawn, minimised or too narrow for its bars. It prints on a thread
// of its own, with a page of figures for a noise test.
class NoiseWindow : public DisplayWindow {
public:
    NoiseWindow(DisplayView& view, LiveParams& params, const CInitInfo* system = nullptr);
    ~NoiseWindow() override;

    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    // Any thread.
    bool HasRecord() const;
    int ShownIndex() const;
    bool IsPrinting() const { return m_printJob.IsRunning(); }
    void CancelPrint() { m_printJob.Cancel(); }

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OnStopping() override;

private:
    int Print(const CParams& params);

    LiveParams& m_params;
    const CInitInfo* m_system;
    PrinterFactory m_printerFactory;
    CPlotNoise m_screen;
    std::shared_ptr<RecordHold> m_shown; // shared with a print that runs
    PrintJob m_printJob;

    mutable std::mutex m_publicLock;
    int m_shownIndex = -1;
};
