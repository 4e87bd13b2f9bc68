#include "widgets/window_placement.h"

#include "core/settings/registry.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <atomic>

namespace {

constexpr std::string_view kSection = "WindowsPosition";
constexpr std::string_view kStackingOrder = "stackingOrder";

std::atomic<bool> g_keepPositions = true;

// Qt remembers the normal rectangle of a top-level window only; a frame inside another has to be restored to tell it.
QRect NormalRect(QWidget& window)
{
    const Qt::WindowStates state = window.windowState();
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return window.geometry();
    if (window.isWindow())
        return window.normalGeometry();
    window.setWindowState(Qt::WindowNoState);
    const QRect rect = window.geometry();
    window.setWindowState(state);
    return rect;
}

// A frame inside another stays within it: the outer one may have become smaller since the placement was stored.
QRect FitInto(QRect rect, const QRect& bounds)
{
    rect.setSize(rect.size().boundedTo(bounds.size()));
    rect.moveRight(std::min(rect.right(), bounds.right()));
    rect.moveBottom(std::min(rect.bottom(), bounds.bottom()));
    rect.moveLeft(std::max(rect.left(), bounds.left()));
    rect.moveTop(std::max(rect.top(), bounds.top()));
    return rect;
}

} // namespace

struct CWndPlacement::Value {
    const char* name;
    int CWndPlacement::*member;
};

const CWndPlacement::Value CWndPlacement::kValues[] = {
    {"showCmd", &CWndPlacement::m_showCommand},
    {"flags", &CWndPlacement::m_flags},
    {"ptMinPosition.x", &CWndPlacement::m_minX},
    {"ptMinPosition.y", &CWndPlacement::m_minY},
    {"ptMaxPosition.x", &CWndPlacement::m_maxX},
    {"ptMaxPosition.y", &CWndPlacement::m_maxY},
    {"left", &CWndPlacement::m_left},
    {"right", &CWndPlacement::m_right},
    {"top", &CWndPlacement::m_top},
    {"bottom", &CWndPlacement::m_bottom},
};

void SetKeepWindowPositions(bool keep)
{
    g_keepPositions = keep;
}

bool KeepWindowPositions()
{
    return g_keepPositions;
}

void CWndPlacement::Load(std::string_view name)
{
    if (!KeepWindowPositions())
        return;
    const Settings::Batch batch(TheSettings());
    for (const Value& value : kValues)
        this->*value.member = GetRegProfileInt(kSection, name, value.name, this->*value.member);
}

void CWndPlacement::Save(std::string_view name) const
{
    const Settings::Batch batch(TheSettings());
    for (const Value& value : kValues)
        WriteRegProfileInt(kSection, name, value.name, this->*value.member);
}

bool CWndPlacement::RestoreWindow(std::string_view name, QWidget& window)
{
    if (!KeepWindowPositions())
        return false;
    Load(name);
    if (m_right <= m_left || m_bottom <= m_top)
        return false;
    QRect rect(QPoint(m_left, m_top), QPoint(m_right - 1, m_bottom - 1));
    if (const QWidget* outer = window.isWindow() ? nullptr : window.parentWidget(); outer && !outer->rect().isEmpty())
        rect = FitInto(rect, outer->rect());
    if (std::ranges::none_of(QGuiApplication::screens(),
                             [&](const QScreen* screen) { return screen->geometry().intersects(rect); }))
        return false;

    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(rect);
    if (m_showCommand == kMinimized || m_showCommand == kMaximized)
        window.setWindowState(m_showCommand == kMinimized ? Qt::WindowMinimized : Qt::WindowMaximized);
    return true;
}

void CWndPlacement::StoreWindow(std::string_view name, QWidget& window)
{
    m_showCommand = window.isMinimized() ? kMinimized : window.isMaximized() ? kMaximized : kNormal;
    const QRect rect = NormalRect(window);
    m_left = rect.x();
    m_top = rect.y();
    m_right = rect.x() + rect.width();
    m_bottom = rect.y() + rect.height();
    Save(name);
}

void StoreStackingOrder(std::string_view name, const QMdiArea& area)
{
    QStringList names;
    for (const QMdiSubWindow* frame : area.subWindowList(QMdiArea::StackingOrder))
        if (!frame->objectName().isEmpty())
            names.push_back(frame->objectName());
    WriteRegProfileString(kSection, name, kStackingOrder, names.join(',').toStdString());
}

void RestoreStackingOrder(std::string_view name, QMdiArea& area)
{
    if (!KeepWindowPositions())
        return;
    const QString stored = QString::fromStdString(GetRegProfileString(kSection, name, kStackingOrder));
    const QList<QMdiSubWindow*> frames = area.subWindowList();
    QList<QMdiSubWindow*> stacked;
    for (const QString& frameName : stored.split(',', Qt::SkipEmptyParts)) {
        const auto found =
            std::ranges::find_if(frames, [&](const QMdiSubWindow* frame) { return frame->objectName() == frameName; });
        if (found != frames.end())
            stacked.push_back(*found);
    }
    // Activating a frame restacks the others, so the active one is chosen first: the top one that is open.
    const auto open = std::ranges::find_if(stacked.rbegin(), stacked.rend(), [](const QMdiSubWindow* frame) {
        return frame->isVisible() && !frame->isMinimized();
    });
    if (open != stacked.rend())
        area.setActiveSubWindow(*open);
    for (QMdiSubWindow* frame : stacked)
        frame->raise();
    // The area lays a minimised frame along its bottom edge, where the others would bury it: it goes over them all.
    for (QMdiSubWindow* frame : stacked)
        if (frame->isMinimized())
            frame->raise();
}
