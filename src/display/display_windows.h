#pragma once

#include "display/display_commands.h"
#include "display/framework/frame_links.h"
#include "display/framework/print_job.h"
#include "network/acquisition/delivery/window_mailboxes.h"

#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <thread>

class CInitInfo;
class DisplayFrame;
class LiveParams;
class NoiseMonitorDriver;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The set of display windows, and the way to each of them. Made on the GUI thread; it must go before what it is given.
class DisplayWindows {
public:
    DisplayWindows(CInitInfo& config, LiveParams& params, DataElementPool& pool, WindowMailboxes& notices);
    DisplayWindows(const DisplayWindows&) = delete;
    DisplayWindows& operator=(const DisplayWindows&) = delete;
    ~DisplayWindows();

    // Before the frames are made: where the windows print, in place of the printers of their settings.
    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }
    // Before the noise monitor is made: the ring it reads. Without it the monitor stays white.
    void SetNoiseSource(const NoiseMonitorDriver* noise) { m_noise = noise; }
    // How a window's keys make their change last: the survey saves its parameter files.
    void SetParameterSaver(std::function<void()> save) { m_saveParameters = std::move(save); }

    // A window of a higher layer, such as the line test's, is made by the maker that it gives here.
    using FrameMaker = std::function<DisplayFrame*(LiveParams&, const DisplayFrameLinks&, QWidget* parent)>;
    void SetFrameMaker(WindowKind kind, FrameMaker make) { m_makers[kind] = std::move(make); }

    // GUI thread. Adds the window's frame to the area, at its stored place and shown if the configuration says so. The
    // window takes records from then on. Null for a kind that has no window.
    QMdiSubWindow* CreateFrame(WindowKind kind, QMdiArea& area);
    // Null while the window does not exist.
    QMdiSubWindow* Frame(WindowKind kind) const;
    // True when some frame found no stored place and lies where the area first put it.
    bool AnyUnplaced() const { return !m_unplaced.empty(); }
    // Stores the place of every frame as it is now, without ending any.
    void StorePlacements() const;
    // Stores the frame's place and ends its window; for a gather window taken out of use.
    void DestroyFrame(WindowKind kind);
    // Stores the frames' places and ends the windows, with their prints. An area that goes first ends its frames too.
    void DestroyFrames();

    // Any thread; on the GUI thread the parameters are published first. False, or nothing, without such a window.
    bool Post(WindowKind kind, DisplayCommand command);
    std::optional<int> Send(WindowKind kind, DisplayCommand command);

    // After every change of a window's settings in the parameter set: the window reads them again. The noise monitor
    // follows the shot and the aux window's.
    void UpdateSettings(WindowKind kind);
    void UpdateShotDisp() { UpdateSettings(WindowKind::Shot); }

    CInitInfo& Config() const { return m_config; }
    LiveParams& Params() const { return m_params; }
    DataElementPool& Pool() const { return m_pool; }
    WindowMailboxes& Notices() const { return m_notices; }
    Mailbox<DisplayCommand>& Commands(WindowKind kind) { return m_commands[static_cast<std::size_t>(kind)]; }

private:
    void PublishOnGuiThread();
    DisplayFrameLinks LinksOf(WindowKind kind);

    CInitInfo& m_config;
    LiveParams& m_params;
    DataElementPool& m_pool;
    WindowMailboxes& m_notices;
    const std::thread::id m_guiThread = std::this_thread::get_id();
    std::array<Mailbox<DisplayCommand>, static_cast<std::size_t>(WindowKind::NoiseMonitor) + 1> m_commands;
    // The area owns the frames; one that it has deleted already reads as null here.
    std::map<WindowKind, QPointer<DisplayFrame>> m_frames;
    std::set<WindowKind> m_unplaced;
    PrinterFactory m_printerFactory;
    const NoiseMonitorDriver* m_noise = nullptr;
    std::function<void()> m_saveParameters;
    std::map<WindowKind, FrameMaker> m_makers;
};
