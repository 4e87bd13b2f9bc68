#include "widgets/zov_wnd.h"

#include <utility>

CZovWnd::CZovWnd(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void CZovWnd::OnMouseMove(QMouseEvent&)
{
    if (std::exchange(m_trackingArmed, false))
        setCursor(Qt::ArrowCursor);
}

void CZovWnd::OnMouseLeave()
{
    m_trackingArmed = true;
}

void CZovWnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(*event);
}

void CZovWnd::leaveEvent(QEvent*)
{
    OnMouseLeave();
}
