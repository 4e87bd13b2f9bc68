#include "display/display_windows.h"

#include "display/framework/display_frame.h"
#include "display/framework/display_window.h"
#include "display/shot/shot_frame.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"

#include <QMdiArea>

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
    switch (kind) {
    case WindowKind::Shot:
        // The window's thread opens the mailboxes when it starts, so the frame is made only once it can take them.
        frame.reset(MakeShotFrame(m_params,
                                  {&m_pool, &m_config, &m_notices.Of(kind), &Commands(kind), m_printerFactory}, &area));
        shown = m_config.m_Windows.m_bShowShotWnd;
        break;
    default: return nullptr;
    }
    area.addSubWindow(frame.get());
    const bool placed = frame->RestorePlacement();
    if (!placed)
        frame->resize(area.size() * 3 / 4);
    if (shown)
        frame->show();
    else
        frame->showMinimized();
    DisplayFrame* made = frame.release();
    m_frames[kind] = made;
    return made;
}

QMdiSubWindow* DisplayWindows::Frame(WindowKind kind) const
{
    const auto found = m_frames.find(kind);
    return found == m_frames.end() ? nullptr : found->second.data();
}

void DisplayWindows::DestroyFrames()
{
    for (auto& [kind, frame] : m_frames) {
        if (!frame)
            continue;
        frame->AllowClosing();
        frame->End();
        delete frame.data();
    }
    m_frames.clear();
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
    if (kind == WindowKind::Shot)
        Post(WindowKind::NoiseMonitor, DisplayCmd::NewSettings{});
}
