#include "display/display_windows.h"

#include "display/framework/display_frame.h"
#include "display/framework/display_window.h"
#include "display/gather/gather_frame.h"
#include "display/noise/noise_frame.h"
#include "display/noise_monitor/noise_monitor_frame.h"
#include "display/shot/shot_frame.h"
#include "display/spectra/spectra_frame.h"
#include "display/trace_window/trace_frames.h"
#include "display/trigger/trigger_frame.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params.h"

#include <QMdiArea>
#include <QWidget>
#include <algorithm>

DisplayWindows::DisplayWindows(CInitInfo& config, LiveParams& params, DataElementPool& pool, WindowMailboxes& notices)
    : m_config(config), m_params(params), m_pool(pool), m_notices(notices)
{}

DisplayWindows::~DisplayWindows()
{
    DestroyFrames();
}

QMdiSubWindow* DisplayWindows::CreateFrame(WindowKind kind, QMdiArea& area)
{
    if (QMdiSubWindow* existing = Frame(kind))
        return existing;
    std::unique_ptr<DisplayFrame> frame;
    bool shown = false;
    const WindowVisibility& windows = m_config.m_Windows;
    // The window's thread opens the mailboxes when it starts, so the frame is made only once it can take them.
    // The windows that every survey has, by kind; gathers and the aux window come only where they are in use.
    using Maker = DisplayFrame* (*)(LiveParams&, const DisplayFrameLinks&, QWidget*);
    struct Simple {
        WindowKind kind;
        Maker make;
        bool WindowVisibility::*shown;
    };
    static constexpr Simple kSimple[] = {
        {WindowKind::Shot, MakeShotFrame, &WindowVisibility::m_bShowShotWnd},
        {WindowKind::Noise, MakeNoiseFrame, &WindowVisibility::m_bShowNoiseWnd},
        {WindowKind::Spectral, MakeSpectraFrame, &WindowVisibility::m_bShowSpectraWnd},
        {WindowKind::Trigger, MakeTriggerFrame, &WindowVisibility::m_bShowTriggerWnd},
        {WindowKind::Pilot, MakePilotFrame, &WindowVisibility::m_bShowPilotWnd},
    };
    if (const auto* simple = std::ranges::find(kSimple, kind, &Simple::kind); simple != std::end(kSimple)) {
        frame.reset(simple->make(m_params, LinksOf(kind), &area));
        shown = windows.*simple->shown;
    }
    switch (kind) {
    case WindowKind::Gather1:
    case WindowKind::Gather2:
    case WindowKind::Gather3: {
        // Only the gather windows in use are made.
        const int n = static_cast<int>(kind) - static_cast<int>(WindowKind::Gather1);
        const CParams& p = m_params.Live();
        const auto used = std::span(p.m_GatherWindowNdx)
                              .first(static_cast<std::size_t>(std::clamp(p.m_nGatherWindow, 0, kMaxGatherWindows)));
        if (std::ranges::find(used, n) == used.end())
            return nullptr;
        frame.reset(MakeGatherFrame(n, m_params, LinksOf(kind), &area));
        shown = windows.m_bShowGatherWnd[static_cast<std::size_t>(n)];
        break;
    }
    case WindowKind::Aux:
        // Only a system with aux channels of their own has the window; it is never hidden when made.
        if (!m_config.m_bAuxEnable)
            return nullptr;
        frame.reset(MakeAuxShotFrame(m_params, LinksOf(kind), &area));
        shown = true;
        break;
    case WindowKind::NoiseMonitor:
        frame.reset(MakeNoiseMonitorFrame(m_params, std::max(m_config.GetTotalChannels(), 0), LinksOf(kind), &area));
        shown = windows.m_bShowNoiseMonitorWnd;
        break;
    default:
        // A window that a higher layer makes is shown at once: it is opened for the test that uses it.
        if (const auto maker = m_makers.find(kind); maker != m_makers.end() && maker->second) {
            frame.reset(maker->second(m_params, LinksOf(kind), &area));
            shown = true;
        }
        break;
    }
    if (!frame)
        return nullptr;
    area.addSubWindow(frame.get());
    const bool placed = frame->RestorePlacement();
    if (placed) {
        m_unplaced.erase(kind);
    } else {
        m_unplaced.insert(kind);
        // The area placed the frame at its small first size: grown, it stays where the area put it, but inside.
        const QSize space = area.viewport()->size();
        const QSize size = space * 3 / 4;
        const QPoint placed = frame->pos();
        frame->setGeometry(QRect(QPoint(std::clamp(placed.x(), 0, std::max(space.width() - size.width(), 0)),
                                        std::clamp(placed.y(), 0, std::max(space.height() - size.height(), 0))),
                                 size));
    }
    // A window that its View item hid stays hidden until the item shows it again; one that was minimised comes back
    // minimised.
    frame->setVisible(shown);
    DisplayFrame* made = frame.release();
    m_frames[kind] = made;
    return made;
}

QMdiSubWindow* DisplayWindows::Frame(WindowKind kind) const
{
    const auto found = m_frames.find(kind);
    return found == m_frames.end() ? nullptr : found->second.data();
}

namespace {

// The frame stores its place and ends its window before it goes.
void EndFrame(DisplayFrame* frame)
{
    if (!frame)
        return;
    frame->AllowClosing();
    frame->End();
    delete frame;
}

} // namespace

void DisplayWindows::StorePlacements() const
{
    for (const auto& [kind, frame] : m_frames)
        if (frame)
            frame->StorePlacement();
}

void DisplayWindows::DestroyFrame(WindowKind kind)
{
    m_unplaced.erase(kind);
    const auto found = m_frames.find(kind);
    if (found == m_frames.end())
        return;
    EndFrame(found->second.data());
    m_frames.erase(found);
}

void DisplayWindows::DestroyFrames()
{
    for (auto& [kind, frame] : m_frames)
        EndFrame(frame.data());
    m_frames.clear();
    m_unplaced.clear();
}

DisplayFrameLinks DisplayWindows::LinksOf(WindowKind kind)
{
    DisplayFrameLinks links{.pool = &m_pool,
                            .system = &m_config,
                            .records = nullptr,
                            .commands = &Commands(kind),
                            .printers = m_printerFactory,
                            .saveParameters = m_saveParameters};
    // The shot window's reprocessed record changes the spectra of the same record.
    if (kind == WindowKind::Shot)
        links.reprocessed = [this] { Post(WindowKind::Spectral, DisplayCmd::SourceChanged{}); };
    if (kind == WindowKind::NoiseMonitor) {
        links.noiseBlocks = &m_notices.NoiseBlocks();
        links.noise = m_noise;
    } else {
        links.records = &m_notices.Of(kind);
    }
    return links;
}

void DisplayWindows::PublishOnGuiThread()
{
    if (std::this_thread::get_id() == m_guiThread)
        m_params.Publish();
}

bool DisplayWindows::Post(WindowKind kind, DisplayCommand command)
{
    PublishOnGuiThread();
    return Commands(kind).Post(std::move(command));
}

std::optional<int> DisplayWindows::Send(WindowKind kind, DisplayCommand command)
{
    PublishOnGuiThread();
    return Commands(kind).Send(std::move(command));
}

void DisplayWindows::UpdateSettings(WindowKind kind)
{
    Post(kind, DisplayCmd::NewSettings{});
    // The noise monitor shows the aux channels that the shot and the aux window choose.
    if (kind == WindowKind::Shot || kind == WindowKind::Aux)
        Post(WindowKind::NoiseMonitor, DisplayCmd::NewSettings{});
}
