#include "display/shot/shot_window.h"

#include "core/operator/messages.h"
#include "display/framework/display_view.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "model/shot/record_setup.h"

#include "platform/drives.h"

#include <QPainter>
#include <fmt/printf.h>

ShotWindow::ShotWindow(DisplayView& view, LiveParams& params, DataElementPool* pool, const CInitInfo* system)
    : DisplayWindow(view, "Shot"), m_params(params), m_pool(pool), m_system(system)
{
    const ParamsSnapshot snapshot = m_params.Snapshot();
    ApplySettings(FillShotDispParams(*snapshot), *snapshot);
}

ShotWindow::~ShotWindow()
{
    Stop();
    m_printJob.Join();
}

void ShotWindow::OnStopping()
{
    m_printJob.Join();
    m_shown.reset();
}

ShotTimeSpan ShotWindow::ShownSpan(const CParams& params) const
{
    const std::scoped_lock lock(m_publicLock);
    return m_hasRecord ? m_span : ShotTimeSpanOf(nullptr, params);
}

bool ShotWindow::HasRecord() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_hasRecord;
}

int ShotWindow::ShownIndex() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_shownIndex;
}

std::optional<TraceReadout> ShotWindow::LastReadout() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_lastReadout;
}

void ShotWindow::ApplySettings(const DispParams& settings, const CParams& params)
{
    m_screen.ApplySettings(settings, static_cast<unsigned>(params.m_FirstAuxChanl),
                           params.m_SurveyMode == SurveyMode::Refraction);
}

void ShotWindow::Refresh()
{
    m_screen.MarkChanged(false);
    Invalidate();
}

void ShotWindow::Reprocessed()
{
    Refresh();
    if (m_reprocessed)
        m_reprocessed();
}

int ShotWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    const ParamsSnapshot params = m_params.Snapshot();
    // The previous record's hold goes with it; a print that still runs keeps its own.
    m_shown = std::make_shared<RecordHold>(std::move(message.record));
    CSeisData* record = m_shown->Get();
    {
        const std::scoped_lock lock(m_publicLock);
        m_hasRecord = record != nullptr;
        m_shownIndex = m_shown->Index();
        m_span = ShotTimeSpanOf(record, *params);
        m_lastReadout.reset();
    }
    View().ShowReadout({-1, -1}, {});
    if (!record)
        return -1;
    m_screen.MarkChanged(false);
    Invalidate();

    // Every displayed channel is checked when the record arrives, whether the window is drawn or not.
    if (m_screen.HasOverdrivenDisplayedChannel(*record)) {
        RaiseAlarm(*params, AlarmCode::OverdrivenChannels, "ALARM: Overdriven channels! See red traces.");
    }
    if (params->m_nPrintInterval != 0 && message.fileNumber % params->m_nPrintInterval == 0)
        Post(WindowMsg::Command{DisplayCmd::Print{}});
    return 0;
}

int ShotWindow::OnCommand(DisplayCommand& command)
{
    const ParamsSnapshot params = m_params.Snapshot();
    if (const auto printed = OnPrintingCommand(command, [&] { return Print(*params); }))
        return *printed;
    return std::visit(Overloaded{
                          [&](DisplayCmd::NewSettings& settings) {
                              ApplySettings(settings.settings ? *settings.settings : FillShotDispParams(*params),
                                            *params);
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
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::AutoScale&) {
                              m_screen.SetRefraction(params->m_SurveyMode == SurveyMode::Refraction);
                              m_screen.MarkChanged(true);
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::DefaultParams&) {
                              RefitShown(*params, false);
                              return 0;
                          },
                          [&](DisplayCmd::RemapChannels&) {
                              RefitShown(*params, true);
                              return 0;
                          },
                          [&](DisplayCmd::QcCorrelate&) { return ProcessShown(command, *params); },
                          [&](DisplayCmd::QcSpike&) { return ProcessShown(command, *params); },
                          [&](DisplayCmd::QcFilter&) { return ProcessShown(command, *params); },
                          [&](DisplayCmd::VisitShown& visit) {
                              if (!m_shown || !*m_shown || !visit.visit)
                                  return 0;
                              const CSeisData& record = **m_shown;
                              visit.visit(record, m_screen.ProcessedRecord(record, m_agcWork, m_filterWork));
                              return 1;
                          },
                          [&](auto&) {
                              // A redraw: the record may have changed under the window, so it is drawn afresh.
                              Refresh();
                              return 0;
                          },
                      },
                      command);
}

AnnotationContext ShotWindow::ContextOf(const CParams& p) const
{
    AnnotationContext context;
    context.surveyType = static_cast<int>(p.m_SurveyType);
    context.displayFilter = p.m_bShotDisplayFilter;
    context.displaySpike = p.m_SpikeA.m_bSpikeOn;
    context.displayCorrelation = p.m_CorrelationA.m_bCorrelationOn;
    context.agc = p.m_bAgcOn;
    context.agcWindow = p.m_nAgcWndSz;
    context.script = p.m_CmdScript2.GetUserValue() != 0;
    context.scriptName = p.m_CmdScript2.GetName();
    context.startVelocity = p.m_fStartVelocity;
    context.velocityIncrement = p.m_fVelocityIncrement;
    context.stackCount = p.m_iStackCount.Get();
    if (m_pool)
        if (const CSeisData* current = m_pool->Find(p.m_iCurDataNdx.Get()))
            context.stateText = current->GetDataStateText();
    return context;
}

bool ShotWindow::Paint(QPainter& painter, const QRect& rect)
{
    if (!m_shown || !*m_shown)
        return false;
    const ParamsSnapshot params = m_params.Snapshot();
    const CSeisData& record = **m_shown;
    const ShotTimeSpan span = ShotTimeSpanOf(&record, *params);
    const CPlotShot::Outcome outcome =
        m_screen.Draw(painter, rect, record, m_agcWork, m_filterWork, {span.lower, span.upper}, ContextOf(*params));
    if (outcome.window) {
        // The window did not fit the record: the parameter set takes the one that was drawn.
        const auto [start, end] = *outcome.window;
        m_params.Change([start, end](CParams& p) {
            p.m_fStartTime = start;
            p.m_fEndTime = end;
        });
    }
    return outcome.drawn;
}

std::string ShotWindow::ReadoutAt(QPoint point)
{
    const ParamsSnapshot params = m_params.Snapshot();
    // Found with the tool tips off too: the context menu offers the amplitude under the pointer as a spike threshold.
    std::optional<TraceReadout> readout;
    if (m_shown && *m_shown)
        readout = m_screen.Readout(point, **m_shown);
    {
        const std::scoped_lock lock(m_publicLock);
        m_lastReadout = readout;
    }
    if (!readout || !params->m_bShotWndToolTipsEnable)
        return {};
    return fmt::sprintf("ch %4d (%6.5f s , %+5.6g mV)", readout->channel, readout->time, readout->scaledValue);
}

int ShotWindow::Print(const CParams& params)
{
    if (!m_shown || !*m_shown) {
        PostMessageBox("No data to print");
        return 0;
    }
    if (m_printJob.IsRunning())
        return 0;
    // The print holds its own bit on the record before it starts, so the pool cannot hand the record to the next shot
    // while the page is still being drawn.
    auto hold = std::make_shared<RecordHold>(m_shown->Share(InUse::kShotPrint));
    auto renderer = std::make_shared<CPlotShot>();
    renderer->CopySettingsFrom(m_screen);
    bool wide = false;
    const bool thermal = IsThermalPrinter(params.m_ShotPrinter.DeviceName(), &wide);
    renderer->SetPrinting(true, params.m_fPrintScale, thermal, wide);
    const ShotTimeSpan span = ShotTimeSpanOf(hold->Get(), params);
    const AnnotationContext context = ContextOf(params);
    DisplayView& view = View();
    view.ShowPrintProgress("SHOT PRINTING", "In process...", [this] { CancelPrint(); });
    const bool started = m_printJob.Start(
        params.m_ShotPrinter, ResolvePath(params.m_DiskPath), m_printerFactory, "Shot Printing",
        [hold, renderer, span, context](QPrinter& printer, const PrintJob::Control& control) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                PostMessageBox("Failed! Run Printer Setup First.");
                return;
            }
            CSeisData agcWork;
            CSeisData filterWork;
            const PrintPager pager{
                [&](int page, int pages) { control.progress(fmt::sprintf("Printing page %d of %d", page, pages)); },
                [&] { return control.Cancelled(); },
                [&] { return printer.newPage(); },
            };
            const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
            renderer->Draw(painter, page, **hold, agcWork, filterWork, {span.lower, span.upper}, context, &pager);
            painter.end();
        },
        [&view] { view.EndPrintProgress(); },
        [&view, this](const std::string& text) {
            view.ShowPrintProgress("SHOT PRINTING", text, [this] { CancelPrint(); });
        });
    if (!started)
        view.EndPrintProgress();
    return 0;
}

void ShotWindow::RefitShown(const CParams& params, bool remap)
{
    if (m_system && m_shown && *m_shown) {
        CSeisData& record = **m_shown;
        const auto lock = record.Lock();
        // Only an empty record moves to a new layout: one that holds a shot keeps the channels it was shot with.
        if (!remap)
            setDefaultParams(record, params, *m_system);
        else if (record.IsEmpty())
            RemapChannels(record, params, *m_system);
        record.SetDataChanged(true);
    }
    Reprocessed();
}

int ShotWindow::ProcessShown(const DisplayCommand& command, const CParams& p)
{
    namespace Qc = QcAnswer;
    if (!m_shown || !*m_shown)
        return Qc::kNoRecord;
    CSeisData& record = **m_shown;
    const bool stageOn =
        std::visit(Overloaded{
                       [&](const DisplayCmd::QcCorrelate&) { return p.m_CorrelationB.m_bCorrelationOn; },
                       [&](const DisplayCmd::QcSpike&) { return p.m_SpikeB.m_bSpikeOn; },
                       [&](const DisplayCmd::QcFilter& filter) {
                           return filter.useScript || p.m_ThirdHighPassFilter.GetEnable() ||
                                  p.m_ThirdLowPassFilter.GetEnable() || p.m_ThirdStopBandFilter.GetEnable();
                       },
                       [&](const auto&) { return false; },
                   },
                   command);
    if (!stageOn)
        return Qc::kDone;
    if (record.GetInUseFlags() & (InUse::kTapeSaver | InUse::kDiskSaver | InUse::kKeepLayout))
        return Qc::kBeingSaved;
    if (record.IsEmpty())
        return Qc::kEmpty;
    const auto lock = record.Lock();
    const auto result = [](ProcessResult r) { return static_cast<int>(r); };
    if (std::holds_alternative<DisplayCmd::QcCorrelate>(command)) {
        if (p.m_SpikeB.m_bSpikeOn) {
            const int spiked = result(record.Spike(p.m_SpikeB));
            if (spiked < 0) {
                if (spiked == -2)
                    Reprocessed();
                return spiked;
            }
        }
        const int correlated = result(record.CorrelateWithPilot(p.m_CorrelationB));
        if (correlated == 0)
            return Qc::kOfCorrelation;
        if (correlated == 2)
            return Qc::kOfCorrelation + 2;
        if (correlated == 1) {
            record.ComputePilotQuality(p.m_CorrelationB);
            record.ApplyPilotSymmetry(p.m_CorrelationB, p.m_SpikeB);
        }
        Reprocessed();
        return correlated > 0 ? Qc::kDone : correlated + Qc::kOfCorrelation;
    }
    if (std::holds_alternative<DisplayCmd::QcSpike>(command)) {
        const int spiked = result(record.Spike(p.m_SpikeB));
        if (spiked == 0)
            return 0;
        Reprocessed();
        return spiked < 0 ? spiked : Qc::kDone;
    }
    bool failed = false;
    if (std::get<DisplayCmd::QcFilter>(command).useScript) {
        CCmdScript script = p.m_CmdScript1;
        failed = record.ApplyScript(script) < ProcessResult::Refused;
    } else {
        CHighPassFilter lowCut = p.m_ThirdHighPassFilter;
        CLowPassFilter highCut = p.m_ThirdLowPassFilter;
        CStopBandFilter notch = p.m_ThirdStopBandFilter;
        for (CGenericCmd* filter : {static_cast<CGenericCmd*>(&lowCut), static_cast<CGenericCmd*>(&highCut),
                                    static_cast<CGenericCmd*>(&notch)})
            if (!failed && filter->GetEnable())
                failed = record.ApplyCmd(*filter) < ProcessResult::Refused;
    }
    Reprocessed();
    return failed ? Qc::kFailed : Qc::kDone;
}
