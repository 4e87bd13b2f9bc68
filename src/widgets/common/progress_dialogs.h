#pragma once

#include "widgets/zov_dialog.h"

class Event;
class QProgressBar;

// The modal "In Progress..." box. It lives on the GUI thread, and outlives the worker that reports to it.
class CProgressDlg : public CZovDialog {
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // With a stop event, Cancel only sets it; the dialog stays until the worker closes it.
    void SetStopEvent(Event* stop) { m_stopEvent = stop; }
    Event* StopEvent() const { return m_stopEvent; }

    void SetText(const std::string& text);

    // From any thread, also before the dialog has opened. A closed dialog ends as a cancelled one does.
    void PostText(std::string text);
    void PostCaption(std::string caption);
    void PostShowCancel(bool show);
    void PostClose();

    // Runs `action` from the dialog's own loop once it is open. A worker started so asks the operator over the window
    // that stands for it, never before that window is served.
    void WhenOpen(std::function<void()> action) { m_whenOpen = std::move(action); }

    // From any thread: calls `action` with the dialog that is open, for the Post operations. False when none is.
    static bool WithOpenDialog(const std::function<void(CProgressDlg&)>& action);

    void setVisible(bool visible) override;

protected:
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnClose();
    void Post(std::function<void()> action);
    void Publish(bool open);

    LabelField* m_text;
    Event* m_stopEvent = nullptr;
    bool m_closedEarly = false;
    std::function<void()> m_whenOpen;
};

// The modeless countdown, in seconds, while a tape drive is not ready. The main window stays usable.
class CTimerProgressDlg : public CZovDialog {
public:
    explicit CTimerProgressDlg(const std::string& caption = "Waiting For Drive To Be Ready");

    bool CreateModeless(QWidget* parent);
    void DestroyWindow();

    void SetStatusText(const std::string& text);
    void SetProgressRange(int low, int high);
    void SetProgressStep(int step) { m_step = step; }

    // Gives the position before the step.
    int StepIt();

    // True once for each press of the button, and whenever there is no window.
    bool IsCancelled();

protected:
    void OnOK() override {}
    void OnCancel() override { m_buttonPressed = true; }

private:
    LabelField* m_status;
    QProgressBar* m_bar;
    LabelField* m_seconds;
    int m_step = 1;
    bool m_buttonPressed = false;
};

// Shows a dialog that was made without a parent above `owner`, whose child it does not become.
void ShowOver(QWidget& dialog, QWidget* owner);
