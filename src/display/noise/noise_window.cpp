#include "display/noise/noise_window.h"

#include "core/operator/messages.h"
#include "display/framework/display_view.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "model/shot/record_setup.h"
#include "platform/drives.h"

#include <QPainter>

NoiseWindow::NoiseWindow(DisplayView& view, LiveParams& params, const CInitInfo* system)
    : DisplayWindow(view, "Noise"), m_params(params), m_system(system)
{}

NoiseWindow::~NoiseWindow()
{
    Stop();
    m_printJob.Join();
}

void NoiseWindow::OnStopping()
{
    m_printJob.Join();
    m_shown.reset();
}

bool NoiseWindow::HasRecord() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_shownIndex >= 0;
}

int NoiseWindow::ShownIndex() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_shownIndex;
}

int NoiseWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    const ParamsSnapshot params = m_params.Snapshot();
    m_shown = std::make_shared<RecordHold>(std::move(message.record));
    const CSeisData* record = m_shown->Get();
    {
        const std::scoped_lock lock(m_publicLock);
        m_shownIndex = record ? m_shown->Index() : -1;
    }
    Invalidate();
    if (!record)
        return -1;
    // Tested here, once a record: a repaint, a print or a window too small to show every bar changes nothing.
    if (!record->IsEmpty() && CountNoisyTraces(*record, *params) >= params->m_nNumChanAbovePeakNoiseThres)
        RaiseAlarm(*params, AlarmCode::PeakNoise, "ALARM: Peak noise threshold exceeded by %d channels.",
                   params->m_nNumChanAbovePeakNoiseThres);
    if (params->m_nNoisePrintInterval != 0 && message.fileNumber % params->m_nNoisePrintInterval == 0)
        Post(WindowMsg::Command{DisplayCmd::Print{}});
    return 0;
}

int NoiseWindow::OnCommand(DisplayCommand& command)
{
    const ParamsSnapshot params = m_params.Snapshot();
    if (const auto printed = OnPrintingCommand(command, [&] { return Print(*params); }))
        return *printed;
    return std::visit(Overloaded{
                          [&](DisplayCmd::DefaultParams&) {
                              if (m_system && m_shown && *m_shown) {
                                  CSeisData& record = **m_shown;
                                  const auto lock = record.Lock();
                                  setDefaultParams(record, *params, *m_system);
                                  record.SetDataChanged(true);
                              }
                              Invalidate();
                              return 0;
                          },
                          [&](auto&) {
                              Invalidate();
                              return 0;
                          },
                      },
                      command);
}

bool NoiseWindow::Paint(QPainter& painter, const QRect& rect)
{
    if (!m_shown || !*m_shown)
        return false;
    const ParamsSnapshot params = m_params.Snapshot();
    return m_screen.Draw(painter, rect, **m_shown, *params);
}

int NoiseWindow::Print(const CParams& params)
{
    if (!m_shown || !*m_shown) {
        PostMessageBox("No data to print");
        return 0;
    }
    if (m_printJob.IsRunning())
        return 1;
    // The print's own bit keeps the record from the next shot until the page is out.
    auto hold = std::make_shared<RecordHold>(m_shown->Share(InUse::kNoisePrint));
    auto snapshot = m_params.Snapshot();
    bool wide = false;
    const bool thermal = IsThermalPrinter(params.m_NoisePrinter.DeviceName(), &wide);
    const bool started = m_printJob.Start(
        params.m_NoisePrinter, ResolvePath(params.m_DiskPath), m_printerFactory, "Noise Printing",
        [hold, snapshot, thermal, wide](QPrinter& printer, const PrintJob::Control& control) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                PostMessageBox("Failed! Run Printer Setup First.");
                return;
            }
            CPlotNoise renderer;
            renderer.SetPrinting(true, thermal, wide);
            const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
            const CSeisData& record = **hold;
            renderer.Draw(painter, page, record, *snapshot);
            if (record.m_bNoiseTest && !control.Cancelled())
                renderer.DrawNoiseTestPages(painter, page, record, *snapshot, [&] { return printer.newPage(); });
            // A roll printer feeds the paper out past its tear bar, on a page of its own that holds only a short line.
            if (thermal && printer.newPage())
                painter.drawLine(0, 0, 0, wide ? 400 : 300);
            painter.end();
        },
        [] {}, [](const std::string&) {});
    return started ? 0 : 1;
}
