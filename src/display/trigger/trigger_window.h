#pragma once

#include "display/framework/display_window.h"
#include "display/framework/print_job.h"
#include "display/trigger/trigger_file.h"
#include "display/trigger/trigger_plot.h"

#include <mutex>
#include <vector>

class LiveParams;

// The gun monitor: every shot record of the run adds its 12-byte record to the survey's trigger file and a pair of
// bars to the screen. Each shot is tested against the interval and gun thresholds once, when it arrives. It prints a
// range of files on request, or this run's shots each time a print interval of them has come.
class TriggerWindow : public DisplayWindow {
public:
    TriggerWindow(DisplayView& view, LiveParams& params);
    ~TriggerWindow() override;

    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    // Any thread.
    std::filesystem::path FilePath() const;
    std::vector<TriggerRecord> ShownRecords() const;
    bool IsPrinting() const { return m_printJob.IsRunning(); }

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OnStopping() override;

private:
    void OpenFile(const CParams& params);
    // Records [first, first + count) of the file, in a print of their own.
    void Print(const CParams& params, std::int64_t first, std::int64_t count);

    LiveParams& m_params;
    PrinterFactory m_printerFactory;
    CPlotTrigger m_screen;
    TriggerFile m_file;
    bool m_opened = false;
    std::int64_t m_runStart = 0; // records of earlier runs
    std::int64_t m_printed = 0;  // of this run's, by the print interval
    PrintJob m_printJob;

    mutable std::mutex m_publicLock;
    std::vector<TriggerRecord> m_run; // this run's records, for the screen
    std::size_t m_firstShown = 0;
};
