#include "model/config/init_info.h"
#include "survey/commands/topics.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QMdiArea& Area(CLogDoc& doc)
{
    return doc.Frame().Area();
}

// Tiles side by side or one above the other, as QMdiArea only tiles in a grid.
void Tile(QMdiArea& area, bool horizontally)
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : area.subWindowList())
        if (window->isVisible())
            shown.push_back(window);
    if (shown.isEmpty())
        return;
    const QRect space = area.viewport()->rect();
    const int count = static_cast<int>(shown.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = shown[i];
        window->showNormal();
        if (horizontally) {
            const int height = space.height() / count;
            window->setGeometry(0, i * height, space.width(), height);
        } else {
            const int width = space.width() / count;
            window->setGeometry(i * width, 0, width, space.height());
        }
    }
}

void StoreWindows(CLogDoc& doc)
{
    doc.Config().StoreWindowInfo();
}

} // namespace

void AddWindowCommands(CommandTable& table)
{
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
        Tile(Area(doc), true);
        StoreWindows(doc);
    });
    table.Add(CommandId::TileVertically, [](CLogDoc& doc) {
        Tile(Area(doc), false);
        StoreWindows(doc);
    });
    table.Add(CommandId::Cascade, [](CLogDoc& doc) {
        Area(doc).cascadeSubWindows();
        StoreWindows(doc);
    });
    table.Add(CommandId::RestoreVisibleWindows, [](CLogDoc& doc) {
        for (QMdiSubWindow* window : Area(doc).subWindowList())
            if (window->isVisible())
                window->showNormal();
        StoreWindows(doc);
    });
    table.Add(CommandId::RestoreAllWindows, [](CLogDoc& doc) {
        for (QMdiSubWindow* window : Area(doc).subWindowList())
            window->showNormal();
        doc.Config().m_Windows.m_bShowLogWnd = true;
        StoreWindows(doc);
    });
    table.Add(CommandId::NextWindow, [](CLogDoc& doc) { Area(doc).activateNextSubWindow(); });
}
