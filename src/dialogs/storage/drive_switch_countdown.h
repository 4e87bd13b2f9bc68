#pragma once

// The countdown that the main frame shows, once a second, while the tape worker waits before it switches to another
// drive. Its button switches at once.

#include <memory>

class CMediaManager;
class CTimerProgressDlg;
class QWidget;

class DriveSwitchCountdown {
public:
    DriveSwitchCountdown();
    ~DriveSwitchCountdown();

    // The frame's one-second tick.
    void Update(CMediaManager& media, QWidget* mainWindow);

    // With the seconds left, or -1 when no switch is pending. True when the operator wants the switch now.
    bool Show(int secondsLeft, QWidget* mainWindow);
    bool IsShown() const;

private:
    std::unique_ptr<CTimerProgressDlg> m_dialog;
};
