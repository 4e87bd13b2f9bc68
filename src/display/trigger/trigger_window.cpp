#include "display/trigger/trigger_window.h"

#include "core/operator/messages.h"
#include "display/framework/display_view.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "platform/drives.h"

#include <QPainter>
#include <QPrinter>
#include <ctime>

TriggerWindow::TriggerWindow(DisplayView& view, LiveParams& params) : DisplayWindow(view, "Trigger"), m_params(params)
{}

TriggerWindow::~TriggerWindow()
{
    Stop();
    m_printJob.Join();
}

void TriggerWindow::OnStopping()
{
    m_printJob.Join();
}

std::filesystem::path TriggerWindow::FilePath() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_file.Path();
}

std::vector<TriggerRecord> TriggerWindow::ShownRecords() const
{
    const std::scoped_lock lock(m_publicLock);
    return {m_run.begin() + static_cast<std::ptrdiff_t>(std::min(m_firstShown, m_run.size())), m_run.end()};
}

void TriggerWindow::OpenFile(const CParams& params)
{
    // The file of the run's first survey stays the one in use for the whole run.
    m_opened = true;
    const std::scoped_lock lock(m_publicLock);
    if (m_file.Open(ResolvePath(TriggerFileName(params.m_LogFileName))))
        m_runStart = m_file.Count();
}

int TriggerWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    const CSeisData* record = message.record.Get();
    if (!record || record->m_processingState == ProcessingState::Preview)
        return 0;
    const ParamsSnapshot params = m_params.Snapshot();
    if (!m_opened)
        OpenFile(*params);
    const TriggerRecord line = TriggerRecordOf(*record, *params);
    message.record.Release();
    m_file.Append(line);
    std::size_t runCount = 0;
    {
        const std::scoped_lock lock(m_publicLock);
        m_run.push_back(line);
        runCount = m_run.size();
    }
    Invalidate();

    // Tested once, on arrival, and not when a bar is drawn, so that a view that scrolls raises nothing of its own.
    const TriggerPlotSettings settings = TriggerPlotSettingsOf(*params);
    if (IsLateShot(line, settings))
        RaiseAlarm(*params, AlarmCode::TriggerTime, "ALARM: Trigger time threshold exceeded.");
    if (IsWeakGun(line, settings))
        RaiseAlarm(*params, AlarmCode::GunAmplitude, "ALARM: Gun amplitude threshold exceeded.");

    // The interval counts this run's shots, and each print takes the next interval of them.
    const int interval = params->m_iTriggerPrintInterval;
    if (interval > 0 && runCount % static_cast<std::size_t>(interval) == 0) {
        Print(*params, m_runStart + m_printed, interval);
        m_printed += interval;
    }
    return 0;
}

int TriggerWindow::OnCommand(DisplayCommand& command)
{
    const ParamsSnapshot params = m_params.Snapshot();
    return std::visit(Overloaded{
                          [&](DisplayCmd::Print&) {
                              // The manual range, from the first file at or after its start.
                              const auto first =
                                  TriggerFile::FindFileNumber(m_file.Path(), params->m_iTriggerManualStartTrace);
                              Print(*params, first.value_or(m_file.Count()), params->m_iTriggerManualNumTraces);
                              return 0;
                          },
                          [&](DisplayCmd::SetUpPrinter&) {
                              View().AskPrinterSetup();
                              return 0;
                          },
                          [&](DisplayCmd::NewLine&) {
                              {
                                  const std::scoped_lock lock(m_publicLock);
                                  m_firstShown = m_run.size();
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

bool TriggerWindow::Paint(QPainter& painter, const QRect& rect)
{
    const TriggerPlotSettings settings = TriggerPlotSettingsOf(*m_params.Snapshot());
    std::vector<TriggerRecord> shown;
    {
        const std::scoped_lock lock(m_publicLock);
        // When the newest bar would fall past the last slot the view jumps on by half a screen.
        const int capacity = CPlotTrigger::Capacity(rect, settings, m_screen.LeftMargin());
        const auto step = static_cast<std::size_t>(std::max((capacity - 1) / 2, 1));
        while (capacity > 0 && m_run.size() - std::min(m_firstShown, m_run.size()) > static_cast<std::size_t>(capacity))
            m_firstShown += step;
        shown.assign(m_run.begin() + static_cast<std::ptrdiff_t>(std::min(m_firstShown, m_run.size())), m_run.end());
    }
    return m_screen.Draw(painter, rect, shown, settings);
}

void TriggerWindow::Print(const CParams& params, std::int64_t first, std::int64_t count)
{
    if (m_printJob.IsRunning() || count <= 0)
        return;
    const std::filesystem::path path = m_file.Path();
    const TriggerPlotSettings settings = TriggerPlotSettingsOf(params);
    m_printJob.Start(
        params.m_TriggerPrinter, ResolvePath(params.m_DiskPath), m_printerFactory, "Trigger Printing",
        [path, first, count, settings](QPrinter& printer, const PrintJob::Control&) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                PostMessageBox("Failed! Run Printer Setup First.");
                return;
            }
            const std::vector<TriggerRecord> records = TriggerFile::Read(path, first, count);
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char date[64] = {};
            std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", &local);
            CPlotTrigger renderer;
            const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
            renderer.Print(painter, page, printer.resolution(), records, settings, std::string("QV  ") + date,
                           [&] { return printer.newPage(); });
            painter.end();
        },
        [] {}, [](const std::string&) {});
}
