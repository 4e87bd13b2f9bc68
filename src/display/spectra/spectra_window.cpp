#include "display/spectra/spectra_window.h"

#include "core/operator/messages.h"
#include "display/framework/display_view.h"
#include "model/params/live_params.h"
#include "platform/drives.h"

#include <QPainter>
#include <QPrinter>

SpectraWindow::SpectraWindow(DisplayView& view, LiveParams& params) : DisplayWindow(view, "Spectra"), m_params(params)
{
    m_settings = SpectraSettingsOf(*m_params.Snapshot());
    m_screen.ApplySettings(m_settings);
}

SpectraWindow::~SpectraWindow()
{
    Stop();
    m_printJob.Join();
}

void SpectraWindow::OnStopping()
{
    m_printJob.Join();
    m_source.reset();
}

std::shared_ptr<const CSeisData> SpectraWindow::Spectra() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_spectra;
}

void SpectraWindow::Recompute()
{
    std::shared_ptr<CSeisData> spectra;
    if (m_source && *m_source) {
        spectra = std::make_shared<CSeisData>();
        if (!ComputeSpectra(**m_source, m_settings, m_screen.Disp(), *spectra))
            spectra.reset();
    }
    m_screen.NewSpectra();
    {
        const std::scoped_lock lock(m_publicLock);
        m_spectra = std::move(spectra);
    }
    Invalidate();
}

int SpectraWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    // The router waits while the window takes the record: the spectra are computed after it has let go.
    m_source = std::make_shared<RecordHold>(std::move(message.record));
    Post(WindowMsg::Command{DisplayCmd::SourceChanged{}});
    const ParamsSnapshot params = m_params.Snapshot();
    const int interval = params->m_nSpectralPrintInterval;
    if (interval != 0 && message.fileNumber % interval == 0)
        Post(WindowMsg::Command{DisplayCmd::Print{}});
    return m_source && *m_source ? 0 : -1;
}

int SpectraWindow::OnCommand(DisplayCommand& command)
{
    const ParamsSnapshot params = m_params.Snapshot();
    if (const auto printed = OnPrintingCommand(command, [&] { return Print(*params); }))
        return *printed;
    return std::visit(Overloaded{
                          [&](DisplayCmd::NewSettings& settings) {
                              // The display gain adjustment sends its state: the trace it works on is highlighted.
                              if (settings.settings) {
                                  m_selected = settings.settings->nPickChanl;
                                  Invalidate();
                                  return 0;
                              }
                              m_selected = -1;
                              m_settings = SpectraSettingsOf(*params);
                              m_screen.ApplySettings(m_settings);
                              Recompute();
                              return 0;
                          },
                          [&](DisplayCmd::VisitShown& visit) {
                              if (const std::shared_ptr<const CSeisData> spectra = Spectra(); spectra && visit.visit)
                                  visit.visit(*spectra, *spectra);
                              return 0;
                          },
                          [&](DisplayCmd::ChangeGain& change) {
                              m_screen.ChangeChannelGains(change.allTraces, change.channel, change.stepDb);
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::AutoScale&) {
                              m_screen.NewSpectra();
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::SourceChanged&) {
                              // The shot window has processed the record again: so are its spectra.
                              Recompute();
                              return 0;
                          },
                          [&](auto&) {
                              Invalidate();
                              return 0;
                          },
                      },
                      command);
}

bool SpectraWindow::Paint(QPainter& painter, const QRect& rect)
{
    const std::shared_ptr<const CSeisData> spectra = Spectra();
    return spectra && m_screen.Draw(painter, rect, *spectra, m_selected);
}

int SpectraWindow::Print(const CParams& params)
{
    std::shared_ptr<const CSeisData> spectra = Spectra();
    if (!spectra) {
        PostMessageBox("No data to print");
        return 0;
    }
    if (m_printJob.IsRunning())
        return 1;
    auto renderer = std::make_shared<CPlotSpectra>();
    renderer->CopyFrom(m_screen);
    bool wide = false;
    const bool thermal = IsThermalPrinter(params.m_SpectralPrinter.DeviceName(), &wide);
    renderer->SetPrinting(true, -1, thermal, wide);
    m_printJob.Start(
        params.m_SpectralPrinter, ResolvePath(params.m_DiskPath), m_printerFactory, "Spectra Printing",
        [spectra, renderer](QPrinter& printer, const PrintJob::Control&) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                PostMessageBox("Failed! Run Printer Setup First.");
                return;
            }
            renderer->NewSpectra();
            renderer->Draw(painter, printer.pageLayout().fullRectPixels(printer.resolution()), *spectra);
            painter.end();
        },
        [] {}, [](const std::string&) {});
    return 0;
}
