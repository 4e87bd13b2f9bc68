#include "display/framework/menu_view.h"

#include "display/framework/display_window.h"
#include "display/framework/view_menus.h"
#include "model/params/live_params.h"
#include "model/params/params.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

MenuView::MenuView(LiveParams& params, Parts parts, QWidget* parent)
    : DisplayView(parent), m_params(params), m_parts(std::move(parts))
{
    setObjectName(QString::fromStdString(m_parts.objectName));
}

void MenuView::FillContextMenu(QMenu& menu)
{
    if (m_parts.fillMenu)
        m_parts.fillMenu(menu);
}

void MenuView::RunPrinterSetup()
{
    if (m_parts.printer)
        RunWindowPrinterSetup(this, m_params, m_parts.printer(m_params.Live()), m_parts.printerName);
}

void MenuView::keyPressEvent(QKeyEvent* event)
{
    if (m_parts.key && m_parts.key(*event)) {
        event->accept();
        return;
    }
    DisplayView::keyPressEvent(event);
}

void MenuView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_parts.fillMenu)
        return;
    QMenu menu(this);
    FillContextMenu(menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

std::function<bool(QKeyEvent& event)> ReadoutStepKeys(std::shared_ptr<DisplayWindow*> window)
{
    return [window](QKeyEvent& event) {
        using To = DisplayCmd::ScrollTraces::To;
        if (!*window || (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right))
            return false;
        const To to = event.key() == Qt::Key_Left ? To::Back : To::Forward;
        (*window)->Post(WindowMsg::Command{DisplayCmd::ScrollTraces{to}});
        return true;
    };
}
