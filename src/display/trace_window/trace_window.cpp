#include "display/trace_window/trace_window.h"

#include "core/operator/messages.h"
#include "display/framework/display_view.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "model/shot/record_setup.h"
#include "platform/drives.h"

#include <QPainter>

namespace {

CPlotDisp::AuxFlags NoAuxGroup(const CParams&)
{
    return {};
}

CPlotDisp::AuxFlags AuxChannelsShown(const CParams& p)
{
    return {p.m_bAuxChanl[0], p.m_bAuxChanl[1], p.m_bAuxChanl[2], p.m_bAuxChanl[3]};
}

void StoreAuxWindow(CParams& p, float start, float end)
{
    p.m_fAuxStartTime = start;
    p.m_fAuxEndTime = end;
}

void StorePilotWindow(CParams& p, float start, float end)
{
    p.m_PilotDispParams.fStartTime = start;
    p.m_PilotDispParams.fEndTime = end;
}

const TraceWindowKind kAuxShot{
    .name = "Aux Shot",
    .document = "Aux Shot Printing",
    .plot = PlotKind::AuxShot,
    .horizontalTime = true,
    .settings = FillAuxShotDispParams,
    .auxShown = AuxChannelsShown,
    .storeWindow = StoreAuxWindow,
    .printInterval = &CParams::m_nAuxPrintInterval,
    .printer = &CParams::m_AuxShotPrinter,
    .printBit = InUse::kAuxPrint,
    .copiesPilot = false,
};

const TraceWindowKind kPilot{
    .name = "Pilot",
    .document = "Pilot Printing",
    .plot = PlotKind::Pilot,
    .horizontalTime = false,
    .settings = FillPilotDispParams,
    .auxShown = NoAuxGroup,
    .storeWindow = StorePilotWindow,
    .printInterval = &CParams::m_nPilotPrintInterval,
    .printer = &CParams::m_PilotPrinter,
    .printBit = 0,
    .copiesPilot = true,
};

} // namespace

const TraceWindowKind& AuxShotWindowKind()
{
    return kAuxShot;
}

const TraceWindowKind& PilotWindowKind()
{
    return kPilot;
}

DispParams FillAuxShotDispParams(const CParams& p)
{
    DispParams s;
    s.nStyle = p.m_nAuxStyle;
    s.bClip = p.m_bAuxClip;
    s.fStartTime = p.m_fAuxStartTime;
    s.fEndTime = p.m_fAuxEndTime;
    // The aux group and the channel after it, as the settings have always had it.
    s.uiMinChannel = p.m_FirstAuxChanl;
    s.uiMaxChannel = p.m_FirstAuxChanl + 4;
    s.bAgcOn = p.m_bAuxAgcOn;
    s.bNormalizeOn = p.m_bAuxNormalizeOn;
    s.nAgcWndSz = p.m_nAuxAgcWndSz;
    s.nTraceOverlap = p.m_nAuxTraceOverlap;
    // Aux traces are shown as recorded: no display filter, spike, correlation or script.
    s.m_bFrequencyFilterOn = false;
    s.m_Spike.m_bSpikeOn = false;
    s.m_Correlation.m_bCorrelationOn = false;
    s.m_TraceTypeDisp.CopyFrom(p.m_TraceTypeAuxDisp);
    return s;
}

DispParams FillPilotDispParams(const CParams& p)
{
    DispParams s;
    s.CopyFrom(p.m_PilotDispParams);
    s.bFirstBreakPick = false;
    s.pickTimesMs = nullptr;
    s.nPickChanl = -1;
    s.fTopLimit = 0;
    s.fBottomLimit = 0;
    s.bTop = true;
    s.bClip = p.m_PilotDispParams.bClip;
    return s;
}

TraceWindow::TraceWindow(DisplayView& view, const TraceWindowKind& kind, LiveParams& params, DataElementPool* pool,
                         const CInitInfo* system)
    : DisplayWindow(view, kind.name), m_kind(kind), m_params(params), m_pool(pool), m_system(system),
      m_screen(kind.plot)
{
    m_screen.SetHorizontalTimeAxis(kind.horizontalTime);
    const ParamsSnapshot snapshot = m_params.Snapshot();
    ApplySettings(m_kind.settings(*snapshot), *snapshot);
}

TraceWindow::~TraceWindow()
{
    Stop();
    m_printJob.Join();
}

void TraceWindow::OnStopping()
{
    m_printJob.Join();
    m_hold.reset();
    m_copy.reset();
}

const CSeisData* TraceWindow::Shown() const
{
    if (m_copy)
        return m_copy.get();
    return m_hold ? m_hold->Get() : nullptr;
}

bool TraceWindow::HasRecord() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_hasRecord;
}

int TraceWindow::ShownFileNumber() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_fileNumber;
}

ShotTimeSpan TraceWindow::ShownSpan(const CParams& params) const
{
    const std::scoped_lock lock(m_publicLock);
    return m_hasRecord ? m_span : ShotTimeSpanOf(nullptr, params);
}

void TraceWindow::ApplySettings(const DispParams& settings, const CParams& params)
{
    m_screen.ApplySettings(settings, static_cast<unsigned>(std::max(params.m_FirstAuxChanl, 0)),
                           params.m_SurveyMode == SurveyMode::Refraction, m_kind.auxShown(params));
}

int TraceWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    const ParamsSnapshot params = m_params.Snapshot();
    if (m_kind.copiesPilot) {
        // Taken while the router waits, before the next shot can rebuild the pilot record.
        m_hold.reset();
        const CSeisData* pilot = m_pool ? m_pool->PilotRecord() : nullptr;
        auto copy = std::make_shared<CSeisData>();
        bool copied = false;
        if (pilot) {
            const auto lock = pilot->Lock();
            copied = pilot->m_nChannels > 0 && pilot->CopyTo(*copy);
        }
        m_copy = copied ? std::move(copy) : nullptr;
    } else {
        m_hold = std::make_shared<RecordHold>(std::move(message.record));
    }
    const CSeisData* record = Shown();
    {
        const std::scoped_lock lock(m_publicLock);
        m_hasRecord = record != nullptr;
        m_fileNumber = record ? record->m_nFileNumber : 0;
        m_span = ShotTimeSpanOf(record, *params);
    }
    m_screen.MarkChanged(true);
    Invalidate();
    if (!record)
        return -1;
    if (m_screen.HasOverdrivenDisplayedChannel(*record))
        RaiseAlarm(*params, AlarmCode::OverdrivenChannels, "ALARM: Overdriven channels! See red traces.");
    const int interval = params.get()->*m_kind.printInterval;
    const int fileNumber = m_kind.copiesPilot ? record->m_nFileNumber : message.fileNumber;
    if (interval != 0 && fileNumber % interval == 0)
        Post(WindowMsg::Command{DisplayCmd::Print{}});
    return 0;
}

int TraceWindow::OnCommand(DisplayCommand& command)
{
    const ParamsSnapshot params = m_params.Snapshot();
    if (const auto printed = OnPrintingCommand(command, [&] { return Print(*params); }))
        return *printed;
    return std::visit(Overloaded{
                          [&](DisplayCmd::NewSettings& settings) {
                              ApplySettings(settings.settings ? *settings.settings : m_kind.settings(*params), *params);
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::SetGainStyle& style) {
                              m_screen.SetGainStyle(style.agc ? 1 : 2);
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::ChangeGain& change) {
                              m_screen.ChangeGain(change.allTraces, change.channel, change.stepDb);
                              m_screen.MarkChanged(false);
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::DefaultParams&) {
                              CSeisData* record = m_copy ? m_copy.get() : (m_hold ? m_hold->Get() : nullptr);
                              if (m_system && record) {
                                  const auto lock = record->Lock();
                                  setDefaultParams(*record, *params, *m_system);
                                  record->SetDataChanged(true);
                              }
                              m_screen.MarkChanged(false);
                              Invalidate();
                              return 0;
                          },
                          [&](auto&) {
                              m_screen.MarkChanged(false);
                              Invalidate();
                              return 0;
                          },
                      },
                      command);
}

bool TraceWindow::Paint(QPainter& painter, const QRect& rect)
{
    const CSeisData* record = Shown();
    if (!record)
        return false;
    const ParamsSnapshot params = m_params.Snapshot();
    const ShotTimeSpan span = ShotTimeSpanOf(record, *params);
    const CPlotShot::Outcome outcome =
        m_screen.Draw(painter, rect, *record, m_agcWork, m_filterWork, {span.lower, span.upper}, {});
    if (outcome.window) {
        const auto [start, end] = *outcome.window;
        m_params.Change([this, start, end](CParams& p) { m_kind.storeWindow(p, start, end); });
    }
    return outcome.drawn;
}

int TraceWindow::Print(const CParams& params)
{
    const CSeisData* shown = Shown();
    if (!shown) {
        PostMessageBox("No data to print");
        return 0;
    }
    if (m_printJob.IsRunning())
        return 1;
    // The print holds the record of its own: a bit on a pool element, or the window's copy of the pilot.
    std::shared_ptr<RecordHold> hold;
    if (m_hold && m_kind.printBit != 0)
        hold = std::make_shared<RecordHold>(m_hold->Share(m_kind.printBit));
    std::shared_ptr<const CSeisData> copy = m_copy;
    const CSeisData* record = copy ? copy.get() : hold ? hold->Get() : nullptr;
    if (!record)
        return 0;
    auto renderer = std::make_shared<CPlotShot>(m_kind.plot);
    renderer->CopySettingsFrom(m_screen);
    renderer->SetHorizontalTimeAxis(m_kind.horizontalTime);
    const PrinterSetup& setup = params.*m_kind.printer;
    bool wide = false;
    const bool thermal = IsThermalPrinter(setup.DeviceName(), &wide);
    renderer->SetPrinting(true, -1, thermal, wide);
    const ShotTimeSpan span = ShotTimeSpanOf(record, params);
    const bool started = m_printJob.Start(
        setup, ResolvePath(params.m_DiskPath), m_printerFactory, m_kind.document,
        [hold, copy, record, renderer, span](QPrinter& printer, const PrintJob::Control&) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                PostMessageBox("Failed! Run Printer Setup First.");
                return;
            }
            CSeisData agcWork;
            CSeisData filterWork;
            const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
            const PrintPager pager{{}, {}, [&] { return printer.newPage(); }};
            renderer->Draw(painter, page, *record, agcWork, filterWork, {span.lower, span.upper}, {}, &pager);
            painter.end();
        },
        [] {}, [](const std::string&) {});
    return started ? 0 : 1;
}
