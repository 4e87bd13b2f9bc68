#include "core/settings/registry.h"
#include "dialogs/display/window_display_dialogs.h"
#include "display/display_windows.h"
#include "display/shot/shot_disp_ops.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "survey/commands/topics.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

QMdiArea& Area(CLogDoc& doc)
{
    return doc.Frame().Area();
}

QList<QMdiSubWindow*> ShownWindows(QMdiArea& area)
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : area.subWindowList())
        if (window->isVisible()) {
            window->showNormal();
            shown.push_back(window);
        }
    return shown;
}

// The least room of a tiled window: its title bar and a plot in which the traces can still be told apart.
constexpr QSize kLeastTile{200, 150};

// The places of `count` tiles in `bands` bands that fill the space.
std::vector<QRect> TilePlaces(const QRect& space, bool horizontally, int count, int bands)
{
    // Along the bands, and across them.
    const int along = horizontally ? space.height() : space.width();
    const int across = horizontally ? space.width() : space.height();
    std::vector<QRect> places;
    for (int band = 0, placed = 0; band < bands; ++band) {
        const int inBand = (count - placed) / (bands - band);
        const int bandStart = band * across / bands;
        const int bandEnd = (band + 1) * across / bands;
        for (int i = 0; i < inBand; ++i) {
            const int start = i * along / inBand;
            const int end = (i + 1) * along / inBand;
            places.push_back(horizontally ? QRect(bandStart, start, bandEnd - bandStart, end - start)
                                          : QRect(start, bandStart, end - start, bandEnd - bandStart));
        }
        placed += inBand;
    }
    return places;
}

// Side by side (vertically) or one above the other. Four windows or more go into as many bands as the square root of
// their number, so that none becomes a strip on a small screen: eight windows tiled side by side make two rows of four.
// No tile is smaller than kLeastTile: a small area takes more bands, and when even those cannot hold every window,
// `first` keeps a place of its own and the others share the rest, lying over each other.
void Tile(QMdiArea& area, bool horizontally, QMdiSubWindow* first)
{
    QList<QMdiSubWindow*> shown = ShownWindows(area);
    if (shown.isEmpty())
        return;
    if (first && shown.removeOne(first))
        shown.prepend(first);
    const QRect space = area.viewport()->rect();
    const int along = horizontally ? space.height() : space.width();
    const int across = horizontally ? space.width() : space.height();
    const int mostInBand = std::max(1, along / (horizontally ? kLeastTile.height() : kLeastTile.width()));
    const int mostBands = std::max(1, across / (horizontally ? kLeastTile.width() : kLeastTile.height()));
    const int count = static_cast<int>(shown.size());
    const int tiles = std::min(count, mostInBand * mostBands);
    const int squareBands = static_cast<int>(std::sqrt(static_cast<double>(tiles)));
    const int bands = std::clamp(std::max(squareBands, (tiles + mostInBand - 1) / mostInBand), 1, mostBands);

    const std::vector<QRect> places = TilePlaces(space, horizontally, tiles, bands);
    for (int i = 0; i < count; ++i) {
        const int place = i < tiles ? i : tiles == 1 ? 0 : 1 + (i - tiles) % (tiles - 1);
        shown[i]->setGeometry(places[static_cast<std::size_t>(place)]);
    }
    if (count > tiles)
        shown.front()->raise();
}

// Each window one title bar down and across from the one before, all of one size, the last reaching the far corner.
// The area's own cascade keeps a drawn view at its size hint, which is next to nothing.
void Cascade(QMdiArea& area)
{
    const QList<QMdiSubWindow*> shown = ShownWindows(area);
    if (shown.isEmpty())
        return;
    const QRect space = area.viewport()->rect();
    const int step = area.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.front());
    const int count = static_cast<int>(shown.size());
    const QSize size = space.size() - QSize(step, step) * (count - 1);
    for (int i = 0; i < count; ++i) {
        shown[i]->setGeometry(QRect(QPoint(i * step, i * step), size));
        shown[i]->raise();
    }
}

void StoreWindows(CLogDoc& doc)
{
    doc.Config().StoreWindowInfo();
}

// A data window: its View and Maximize commands and the setting that keeps it shown or hidden.
struct DataWindow {
    WindowKind kind;
    CommandId view;
    std::vector<CommandId> maximize;
    bool WindowVisibility::*shown;
    int gather = -1; // the gather windows keep theirs in an array
    bool landOnly = false;
};

const std::vector<DataWindow>& DataWindows()
{
    static const std::vector<DataWindow> windows{
        {WindowKind::NoiseMonitor,
         CommandId::ViewNoiseMonitor,
         {CommandId::MaximizeNoiseMonitorHotKey, CommandId::MaximizeNoiseMonitor},
         &WindowVisibility::m_bShowNoiseMonitorWnd},
        {WindowKind::Shot,
         CommandId::ViewShot,
         {CommandId::MaximizeShotHotKey, CommandId::MaximizeShot},
         &WindowVisibility::m_bShowShotWnd},
        {WindowKind::Spectral,
         CommandId::ViewSpectra,
         {CommandId::MaximizeSpectra},
         &WindowVisibility::m_bShowSpectraWnd},
        {WindowKind::Noise, CommandId::ViewNoise, {CommandId::MaximizeNoise}, &WindowVisibility::m_bShowNoiseWnd},
        {WindowKind::Trigger,
         CommandId::ViewTrigger,
         {CommandId::MaximizeTrigger},
         &WindowVisibility::m_bShowTriggerWnd},
        {WindowKind::Gather1, CommandId::ViewGather1, {CommandId::MaximizeGather1}, nullptr, 0},
        {WindowKind::Gather2, CommandId::ViewGather2, {CommandId::MaximizeGather2}, nullptr, 1},
        {WindowKind::Gather3, CommandId::ViewGather3, {CommandId::MaximizeGather3}, nullptr, 2},
        {WindowKind::Pilot,
         CommandId::ViewPilot,
         {CommandId::MaximizePilot},
         &WindowVisibility::m_bShowPilotWnd,
         -1,
         true},
    };
    return windows;
}

QMdiSubWindow* FrameOf(CLogDoc& doc, WindowKind kind)
{
    const DisplayWindows* displays = doc.GetServices().displays;
    return displays ? displays->Frame(kind) : nullptr;
}

void BringShotWindowToFront(CLogDoc& doc)
{
    if (QMdiSubWindow* shot = FrameOf(doc, WindowKind::Shot); shot && shot->isVisible()) {
        shot->raise();
        Area(doc).setActiveSubWindow(shot);
    }
}

bool& ShownSetting(CLogDoc& doc, const DataWindow& window)
{
    WindowVisibility& visibility = doc.Config().m_Windows;
    return window.gather >= 0 ? visibility.m_bShowGatherWnd.at(static_cast<std::size_t>(window.gather))
                              : visibility.*window.shown;
}

// Hidden windows stay as they are, and keep their place for when they are shown again.
void HideChild(QMdiArea& area, QMdiSubWindow& child)
{
    if (area.activeSubWindow() == &child)
        area.activateNextSubWindow();
    child.hide();
}

void ShowChild(QMdiArea& area, QMdiSubWindow& child)
{
    if (child.isMinimized())
        child.showNormal();
    child.show();
    area.setActiveSubWindow(&child);
}

void AddDataWindowCommands(CommandTable& table)
{
    for (const DataWindow& window : DataWindows()) {
        const auto exists = [&window](CLogDoc& doc) {
            return FrameOf(doc, window.kind) != nullptr && (!window.landOnly || !doc.Params().IsMarine());
        };
        table
            .Add(window.view,
                 [&window](CLogDoc& doc) {
                     QMdiSubWindow* child = FrameOf(doc, window.kind);
                     if (!child)
                         return;
                     const bool show = !child->isVisible();
                     if (show)
                         ShowChild(Area(doc), *child);
                     else
                         HideChild(Area(doc), *child);
                     ShownSetting(doc, window) = show;
                     StoreWindows(doc);
                 })
            .EnabledWhen(exists)
            .CheckedWhen([&window](CLogDoc& doc) {
                const QMdiSubWindow* child = FrameOf(doc, window.kind);
                return child && child->isVisible();
            });
        for (const CommandId id : window.maximize)
            table
                .Add(id,
                     [&window](CLogDoc& doc) {
                         if (QMdiSubWindow* child = FrameOf(doc, window.kind)) {
                             if (!child->isMaximized())
                                 child->showMaximized();
                             StoreWindows(doc);
                         }
                     })
                .EnabledWhen(exists);
    }
}

// A gain style for the gather window whose frame is active; false when no gather frame is.
bool SetActiveGatherGainStyle(CLogDoc& doc, CommandId id)
{
    for (const WindowKind kind : {WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3}) {
        QMdiSubWindow* gather = FrameOf(doc, kind);
        if (!gather || Area(doc).activeSubWindow() != gather)
            continue;
        const auto n = static_cast<std::size_t>(static_cast<int>(kind) - static_cast<int>(WindowKind::Gather1));
        doc.Params().m_GatherGainStyle[n] = id == CommandId::GainStyleFixed ? 0 : id == CommandId::GainStyleAgc ? 1 : 2;
        if (id == CommandId::GainStyleNormalize)
            gather->showNormal();
        doc.GetServices().displays->UpdateSettings(kind);
        return true;
    }
    return false;
}

} // namespace

void AddWindowCommands(CommandTable& table)
{
    // A right-click in the log window: what it shows and prints. Cancel keeps the parameter files as they were.
    table.Add(CommandId::LogParameters, [](CLogDoc& doc) {
        if (CLogDlg(doc.Params(), &doc.Frame()).DoModal())
            doc.SaveParameterFiles();
    });
    table.Add(CommandId::ViewLog, [](CLogDoc& doc) { doc.Frame().ShowLogWindow(!doc.Frame().IsLogWindowShown()); })
        .CheckedWhen([](CLogDoc& doc) { return doc.Frame().IsLogWindowShown(); });
    table.Add(CommandId::MaximizeLog, [](CLogDoc& doc) {
        if (QMdiSubWindow* log = doc.Frame().LogWindow()) {
            log->show();
            log->showMaximized();
            StoreWindows(doc);
        }
    });
    table.Add(CommandId::TileHorizontally, [](CLogDoc& doc) {
        Tile(Area(doc), true, FrameOf(doc, WindowKind::Shot));
        StoreWindows(doc);
    });
    table.Add(CommandId::TileVertically, [](CLogDoc& doc) {
        Tile(Area(doc), false, FrameOf(doc, WindowKind::Shot));
        StoreWindows(doc);
    });
    // A new survey's first start lays the windows out side by side, and their places are stored at once: a run that
    // ends without a close, killed or in a power cut, finds them so at the next start, as a close would have stored.
    table.Add(CommandId::LayOutFirstStart, [](CLogDoc& doc) {
        Tile(Area(doc), false, FrameOf(doc, WindowKind::Shot));
        const Settings::Batch batch(TheSettings());
        StoreWindows(doc);
        if (const DisplayWindows* displays = doc.GetServices().displays)
            displays->StorePlacements();
        doc.Frame().StoreWindowPlaces();
    });
    table.Add(CommandId::Cascade, [](CLogDoc& doc) {
        Cascade(Area(doc));
        StoreWindows(doc);
    });
    // Key 0: each window shown, maximised or minimised, goes back to the place that it had, and they lie over each
    // other as they did, but for the shot window, which comes to the front.
    table.Add(CommandId::RestoreVisibleWindows, [](CLogDoc& doc) {
        QMdiArea& area = Area(doc);
        QMdiSubWindow* const active = area.activeSubWindow();
        const QList<QMdiSubWindow*> stacked = area.subWindowList(QMdiArea::StackingOrder);
        // The maximised ones first: while one is, the area maximises each window that it activates.
        for (const bool maximized : {true, false})
            for (QMdiSubWindow* window : stacked)
                if (window->isVisible() && window->isMaximized() == maximized)
                    window->showNormal();
        for (QMdiSubWindow* window : stacked)
            window->raise();
        if (active && active->isVisible())
            area.setActiveSubWindow(active);
        BringShotWindowToFront(doc);
        StoreWindows(doc);
    });
    // Shows the hidden windows too, and keeps them shown at the next start.
    table.Add(CommandId::RestoreAllWindows, [](CLogDoc& doc) {
        for (const DataWindow& window : DataWindows())
            if (QMdiSubWindow* child = FrameOf(doc, window.kind)) {
                child->showNormal();
                ShownSetting(doc, window) = true;
            }
        if (QMdiSubWindow* log = doc.Frame().LogWindow())
            log->showNormal();
        doc.Config().m_Windows.m_bShowLogWnd = true;
        // A window shown again at its place may lie over the shot window, where the next shot is seen.
        BringShotWindowToFront(doc);
        StoreWindows(doc);
    });
    AddDataWindowCommands(table);

    // Hot keys 6 and 8 act on the shot window.
    const auto hasShotWindow = [](CLogDoc& doc) { return FrameOf(doc, WindowKind::Shot) != nullptr; };
    table
        .Add(CommandId::AutoScaleTraces,
             [](CLogDoc& doc) { doc.GetServices().displays->Post(WindowKind::Shot, DisplayCmd::AutoScale{}); })
        .EnabledWhen(hasShotWindow);
    // Printing and the shot window's gain steps and styles; a gain style only while the shot window is the active one.
    for (const CommandId id : ShotDisplayCommands()) {
        const bool ofActiveWindow =
            id == CommandId::GainStyleAgc || id == CommandId::GainStyleNormalize || id == CommandId::GainStyleFixed;
        table
            .Add(id,
                 [id, ofActiveWindow](CLogDoc& doc) {
                     QMdiSubWindow* shot = FrameOf(doc, WindowKind::Shot);
                     if (ofActiveWindow && SetActiveGatherGainStyle(doc, id))
                         return;
                     if (shot && (!ofActiveWindow || Area(doc).activeSubWindow() == shot))
                         RunShotDisplayCommand(id, *doc.GetServices().displays);
                 })
            .EnabledWhen(hasShotWindow);
    }
    // The setting is stored with the tape drives.
    table
        .Add(CommandId::ViewTapeStatusBar,
             [](CLogDoc& doc) {
                 bool& shown = doc.Config().m_Tape.m_bShowTapeStatus;
                 shown = !doc.Frame().IsTapeStatusBarShown();
                 doc.Frame().ShowTapeStatusBar(shown);
             })
        .CheckedWhen([](CLogDoc& doc) { return doc.Frame().IsTapeStatusBarShown(); });
    table
        .Add(CommandId::ViewGeometryToolBar,
             [](CLogDoc& doc) {
                 bool& shown = doc.Config().m_Windows.m_bShowGeometryToolBar;
                 shown = !doc.Frame().IsGeometryToolBarShown();
                 doc.Frame().ShowGeometryToolBar(shown);
                 StoreWindows(doc);
             })
        .CheckedWhen([](CLogDoc& doc) { return doc.Frame().IsGeometryToolBarShown(); });
    table.Add(CommandId::NextWindow, [](CLogDoc& doc) { Area(doc).activateNextSubWindow(); });
}
