#include "display/framework/display_frame.h"

#include "display/framework/display_view.h"
#include "display/framework/display_window.h"
#include "widgets/window_placement.h"

#include <QCloseEvent>
#include <QTimer>

DisplayFrame::DisplayFrame(std::string placementName, const std::string& title, QWidget* parent)
    : QMdiSubWindow(parent), m_placementName(std::move(placementName))
{
    setObjectName(QString::fromStdString(m_placementName));
    setWindowTitle(QString::fromStdString(title));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

DisplayFrame::~DisplayFrame()
{
    End();
}

void DisplayFrame::SetContent(DisplayView* view, std::unique_ptr<DisplayWindow> window)
{
    m_view = view;
    m_window = std::move(window);
    setWidget(view);
    m_window->Start();
    view->Attach(*m_window);
}

bool DisplayFrame::RestorePlacement()
{
    CWndPlacement placement;
    return placement.RestoreWindow(m_placementName, *this);
}

void DisplayFrame::StorePlacement()
{
    CWndPlacement placement;
    placement.StoreWindow(m_placementName, *this);
}

void DisplayFrame::End()
{
    if (m_ended)
        return;
    m_ended = true;
    // A hidden frame keeps its place too, for when its View item shows it again.
    StorePlacement();
    if (m_view)
        m_view->Detach();
    if (m_window)
        m_window->Stop();
}

void DisplayFrame::closeEvent(QCloseEvent* event)
{
    if (m_closingAllowed) {
        End();
        QMdiSubWindow::closeEvent(event);
        return;
    }
    event->ignore();
    QTimer::singleShot(0, this, [this] { showMinimized(); });
}
