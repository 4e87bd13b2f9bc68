#pragma once

#include <QWidget>

// The base of the display windows. It reports every move of the pointer, and starts each visit with the arrow cursor,
// whichever one the window set during the last.
class CZovWnd : public QWidget {
public:
    explicit CZovWnd(QWidget* parent = nullptr);

protected:
    // A window that overrides these calls them first.
    virtual void OnMouseMove(QMouseEvent& event);
    virtual void OnMouseLeave();

private:
    void mouseMoveEvent(QMouseEvent* event) final;
    void leaveEvent(QEvent* event) final;

    bool m_trackingArmed = true;
};
