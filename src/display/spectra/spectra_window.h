#pragma once

#include "display/framework/display_window.h"
#include "display/framework/print_job.h"
#include "display/spectra/spectra_plot.h"

#include <memory>
#include <mutex>

class LiveParams;

// The spectra window: the amplitude spectrum in dB of every shown trace of the latest shot. The spectra are computed
// once a record, and again when the analysed window or the traces shown change, into a record of the window's own
// that holds only the spectra it shows.
class SpectraWindow : public DisplayWindow {
public:
    SpectraWindow(DisplayView& view, LiveParams& params);
    ~SpectraWindow() override;

    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    // Any thread; for tests. The spectra shown, copied.
    std::shared_ptr<const CSeisData> Spectra() const;
    bool IsPrinting() const { return m_printJob.IsRunning(); }

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OnStopping() override;

private:
    void Recompute();
    int Print(const CParams& params);

    LiveParams& m_params;
    PrinterFactory m_printerFactory;
    CPlotSpectra m_screen;
    SpectraSettings m_settings;
    int m_selected = -1; // the trace of the spectra that the gain adjustment works on
    std::shared_ptr<RecordHold> m_source;
    PrintJob m_printJob;

    mutable std::mutex m_publicLock;
    std::shared_ptr<CSeisData> m_spectra; // replaced, never changed, once shown: a print keeps the one it draws
};
