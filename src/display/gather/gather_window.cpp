#include "display/gather/gather_window.h"

#include "core/operator/messages.h"
#include "display/framework/display_view.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "platform/drives.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <fmt/printf.h>

namespace {

int OffsetTrace(const CSeisData& record, int channel)
{
    for (int trace = 0; trace < record.m_nChannels; ++trace)
        if (record.GetChannelNumber(trace) >= channel)
            return trace;
    return 0;
}

bool IsSourceTrace(const CSeisData& record, int trace)
{
    return (record.m_ChannelFlags[trace] & (ChannelFlag::kAux | ChannelFlag::kPilot | ChannelFlag::kWacker)) == 0;
}

std::string PrintHeading(bool bruteStack, int channel)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64] = {};
    std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", &local);
    return fmt::sprintf("QV   %s   %s", bruteStack ? std::string("Brute Stack") : fmt::sprintf("Ch. %d", channel),
                        date);
}

} // namespace

GatherWindow::GatherWindow(DisplayView& view, int window, LiveParams& params, const CInitInfo* system)
    : DisplayWindow(view, fmt::sprintf("Gather %d", window + 1)), m_window(window), m_params(params), m_system(system)
{}

GatherWindow::~GatherWindow()
{
    Stop();
    m_printJob.Join();
}

void GatherWindow::OnStopping()
{
    m_printJob.Join();
}

std::int64_t GatherWindow::FirstShown() const
{
    const std::scoped_lock lock(m_publicLock);
    return m_firstShown;
}

void GatherWindow::OpenFile(const CParams& params, bool mayAsk)
{
    m_opened = true;
    const std::filesystem::path path = ResolvePath(GatherFileName(params.m_LogFileName, m_window));
    bool empty = params.m_iGatherFileOverwrite == 0;
    // A start of the program goes on with the survey's gather, so that a start nobody attends is never held up by
    // the question; a new line asks, with the observer at hand.
    if (std::filesystem::exists(path) && params.m_iGatherFileOverwrite == 2 && mayAsk) {
        const BoxAnswer answer = SendMessageBoxFmt(BoxStyle(BoxButtons::YesNo, BoxIcon::Question),
                                                   "GatherFile%d already exists.  Overwrite existing file (Yes) or "
                                                   "Append (No)\n\nWARNING: Gather files take up "
                                                   "a lot of disk space",
                                                   m_window + 1);
        empty = answer == BoxAnswer::Yes;
        if (!empty)
            PostMessageBox("It will take a while to read in the gather file dependent of file size");
    }
    m_file->Open(path, empty);
    m_printed->store(m_file->Count());
}

int GatherWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    const CSeisData* record = message.record.Get();
    if (!record || record->m_processingState == ProcessingState::Preview || record->m_nChannels <= 0 ||
        record->m_nSamples <= 0)
        return 0;
    const ParamsSnapshot params = m_params.Snapshot();
    if (!m_opened)
        OpenFile(*params, false);
    const auto n = static_cast<std::size_t>(m_window);
    const int channel = params->m_OffsetChanl[n];
    const int offsetTrace = OffsetTrace(*record, channel);
    m_equalisationDb = PreampEqualisationDb(record->m_ScaleFactors[offsetTrace]);
    const bool stack = GatherPlotSettingsOf(*params, m_window).bruteStack;

    GatherTrace trace{record->m_nFileNumber, channel, record->m_nSampleIntervalNs, record->m_nDelayMs / 1000.0, {}};
    const auto samples = static_cast<std::size_t>(record->m_nSamples);
    trace.samples.resize(samples);
    if (stack) {
        // The newest midpoint holds the shot's first trace, moved out like every other that is added to it.
        record->ApplyNmoCorrection(StackVelocities(*record), 0, trace.samples, params->GetNmoSettings());
    } else {
        const std::span<const float> from = record->GetTraceData(offsetTrace);
        std::copy_n(from.begin(), std::min(samples, from.size()), trace.samples.begin());
    }
    // The stack's traces are moved out of the record straight into the file's, so the record stays until they are
    // written; it goes back to the pool before the newest trace is.
    if (stack)
        AddToStack(*record, *params);
    else
        m_stacked = 0;
    message.record.Release();
    m_file->Append(trace);
    Invalidate();

    if (params->m_bGatherPrintContinuously[n])
        PrintContinuously(*params, false);
    return 0;
}

// Each shot adds to the midpoints behind the newest: the position n back takes the shot's trace 2 n d, d being the
// groups by which the streamer moved between shots. They are the positions behind the trace about to be appended.
void GatherWindow::AddToStack(const CSeisData& record, const CParams& params)
{
    const MarineGeometry& geometry = params.m_MarineGeometry;
    const double d = geometry.groupSpacing > 0 ? geometry.shotInterval / geometry.groupSpacing : 0;
    m_stacked = 0;
    if (!(d > 0))
        return;
    const int channels =
        m_system && m_system->GetTotalChannels() > 0 ? m_system->GetTotalChannels() : record.m_nChannels;
    m_stacked = std::max(static_cast<int>(channels / (2 * d)) - 1, 0);
    const std::int64_t count = m_file->Count() + 1;
    std::vector<std::int64_t> targets;
    std::vector<int> sources, positions;
    for (int back = m_stacked; back >= 1; --back) {
        const std::int64_t target = count - back - 1;
        const int source = static_cast<int>(2 * back * d + 0.5);
        if (target < 0 || source >= record.m_nChannels || !IsSourceTrace(record, source))
            continue;
        targets.push_back(target);
        sources.push_back(source);
        positions.push_back(back);
    }
    // Each midpoint's trace is moved out straight into its sum, where the file's block holds it, so that a shot
    // passes over its samples once; a long streamer's shot takes all the cores.
    const auto samples = static_cast<std::size_t>(record.m_nSamples);
    const std::vector<float>& velocities = StackVelocities(record);
    const NmoSettings nmo = params.GetNmoSettings();
    std::vector<PlannedMoveout>& planned = m_moveout.byPosition;
    planned.resize(std::max(planned.size(), static_cast<std::size_t>(m_stacked) + 1));
    const auto add = [&](std::size_t i, std::span<float> stored) {
        const int source = sources[i];
        // Only the length that both have: a stored trace of a shorter record keeps its own length.
        const std::span<float> sums = stored.first(std::min(stored.size(), samples));
        const std::optional<MoveoutTrace> geometry = record.MoveoutOf(source, nmo);
        if (!geometry) {
            std::vector<float> moved(samples);
            record.ApplyNmoCorrection(velocities, source, moved, nmo);
            std::ranges::transform(sums, moved, sums.begin(), std::plus<>());
            return;
        }
        // A position's source, its offset and the record's length are those of the plan unless the spread changed.
        const std::span<const float> input = record.GetTraceData(source);
        const std::size_t output = std::min(samples, input.size());
        PlannedMoveout& moveout = planned[static_cast<std::size_t>(positions[i])];
        if (moveout.source != source || moveout.geometry != *geometry || moveout.plan.inputSamples != input.size() ||
            moveout.plan.sources.size() != output) {
            PlanMoveOut(input.size(), velocities, *geometry, output, moveout.plan);
            moveout.source = source;
            moveout.geometry = *geometry;
        }
        AddMoveOut(moveout.plan, input, sums);
    };
    m_file->AddToTraces(targets, add);
}

const std::vector<float>& GatherWindow::StackVelocities(const CSeisData& record)
{
    StackMoveout& kept = m_moveout;
    if (kept.function == record.m_VelocityFunction && kept.samples == record.m_nSamples &&
        kept.intervalNs == record.m_nSampleIntervalNs)
        return kept.velocities;
    // Every plan was made with the velocities that are about to change.
    kept.byPosition.clear();
    kept.samples = -1;
    if (!record.InterpolateVelocityFunction(kept.velocities)) {
        kept.velocities.clear(); // a broken function moves nothing, and is told of at every shot
        return kept.velocities;
    }
    kept.function = record.m_VelocityFunction;
    kept.samples = record.m_nSamples;
    kept.intervalNs = record.m_nSampleIntervalNs;
    return kept.velocities;
}

void GatherWindow::Scroll(DisplayCmd::ScrollTraces::To to)
{
    using To = DisplayCmd::ScrollTraces::To;
    const std::int64_t count = m_file->Count();
    const std::int64_t newest = std::max<std::int64_t>(count - m_capacity, 0);
    const std::scoped_lock lock(m_publicLock);
    switch (to) {
    case To::Back: m_firstShown = std::max<std::int64_t>(m_firstShown - 1, 0); break;
    case To::Forward: m_firstShown = std::min(m_firstShown + 1, newest); break;
    case To::Last: m_firstShown = newest; break;
    case To::First: m_firstShown = 0; break;
    }
    m_hold = m_firstShown < newest;
}

int GatherWindow::OnCommand(DisplayCommand& command)
{
    const ParamsSnapshot params = m_params.Snapshot();
    const auto n = static_cast<std::size_t>(m_window);
    return std::visit(Overloaded{
                          [&](DisplayCmd::ScrollTraces& scroll) {
                              Scroll(scroll.to);
                              Invalidate();
                              return 0;
                          },
                          [&](DisplayCmd::Print&) {
                              if (!m_opened)
                                  OpenFile(*params, false);
                              const std::int64_t first =
                                  m_file->FindFileNumber(params->m_GatherManualStartTrace[n]).value_or(m_file->Count());
                              Print(*params, first, first + std::max(params->m_GatherManualNumTraces[n], 1), false,
                                    true);
                              return 0;
                          },
                          [&](DisplayCmd::PrintRemaining&) {
                              // The line's last page: what continuous printing has not printed yet, waited for.
                              m_printJob.Join();
                              PrintContinuously(*params, true);
                              m_printJob.Join();
                              return 0;
                          },
                          [&](DisplayCmd::SetUpPrinter&) {
                              View().AskPrinterSetup();
                              return 0;
                          },
                          [&](DisplayCmd::NewLine&) {
                              // The new line's gather file lies beside its survey log.
                              m_printJob.Join();
                              OpenFile(*params, true);
                              {
                                  const std::scoped_lock lock(m_publicLock);
                                  m_firstShown = m_file->Count();
                                  m_hold = false;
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

bool GatherWindow::Paint(QPainter& painter, const QRect& rect)
{
    const ParamsSnapshot params = m_params.Snapshot();
    if (!m_opened)
        OpenFile(*params, false);
    const GatherPlotSettings settings = GatherPlotSettingsOf(*params, m_window);
    m_capacity = CPlotGather::Capacity(rect, settings, m_screen.LeftMargin());
    const std::int64_t count = m_file->Count();
    std::int64_t first = 0;
    {
        const std::scoped_lock lock(m_publicLock);
        const std::int64_t newest = std::max<std::int64_t>(count - m_capacity, 0);
        if (!m_hold)
            m_firstShown = std::max(m_firstShown, newest);
        m_firstShown = std::clamp<std::int64_t>(m_firstShown, 0, std::max(newest, m_firstShown));
        if (m_hold && m_firstShown >= newest)
            m_hold = false;
        first = std::min(m_firstShown, count);
    }
    std::vector<GatherTrace> traces;
    for (std::int64_t index = first; index < count && index < first + m_capacity; ++index)
        if (std::optional<GatherTrace> trace = m_file->Read(index))
            traces.push_back(std::move(*trace));
    return m_screen.Draw(painter, rect, traces, settings, m_equalisationDb, settings.traceWidth);
}

void GatherWindow::PrintContinuously(const CParams& params, bool everything)
{
    const std::int64_t end = m_file->Count() - m_stacked;
    const std::int64_t waiting = end - m_printed->load();
    if (waiting <= 0 || (!everything && waiting < m_pageCapacity->load()))
        return;
    Print(params, m_printed->load(), end, true, everything);
}

void GatherWindow::Print(const CParams& params, std::int64_t first, std::int64_t end, bool continuous, bool everything)
{
    if (m_printJob.IsRunning())
        return;
    const auto n = static_cast<std::size_t>(m_window);
    const GatherPlotSettings settings = GatherPlotSettingsOf(params, m_window);
    const std::string heading = PrintHeading(settings.bruteStack, params.m_OffsetChanl[n]);
    const int equalisation = m_equalisationDb;
    m_printJob.Start(
        params.m_GatherPrinter[n], ResolvePath(params.m_DiskPath), m_printerFactory, "Gather Printing",
        [file = m_file, printed = m_printed, pageCapacity = m_pageCapacity, first, end, continuous, everything,
         settings, heading, equalisation](QPrinter& printer, const PrintJob::Control& control) {
            const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
            const int spacing = std::max(printer.resolution() / settings.tracesPerInch, 1);
            CPlotGather renderer;
            // The page's capacity is known once the printer is: a continuous print waits for a whole page.
            const int capacity = std::max((page.width() - 2 * spacing - 60) / spacing, 1);
            pageCapacity->store(capacity);
            std::int64_t from = first;
            if (continuous && !everything && end - from < capacity)
                return;
            QPainter painter;
            if (!painter.begin(&printer)) {
                PostMessageBox("Failed! Run Printer Setup First.");
                return;
            }
            bool firstPage = true;
            do {
                if (!firstPage && !printer.newPage())
                    break;
                const std::int64_t to = std::min(end, from + capacity);
                if (continuous && !everything && to - from < capacity)
                    break;
                std::vector<GatherTrace> traces;
                for (std::int64_t index = from; index < to; ++index)
                    if (std::optional<GatherTrace> trace = file->Read(index))
                        traces.push_back(std::move(*trace));
                renderer.Draw(painter, page, traces, settings, equalisation, spacing, heading);
                from = to;
                if (continuous)
                    printed->store(from);
                firstPage = false;
            } while (from < end && !control.Cancelled());
            painter.end();
        },
        [] {}, [](const std::string&) {});
}
