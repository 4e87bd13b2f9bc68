#pragma once

#include "core/operator/progress_sink.h"
#include "widgets/zov_dialog.h"

#include <atomic>
#include <chrono>

class QProgressBar;

// The modeless window of start-up and shutdown. Every line of its list also goes to the error log. Without a window,
// before `CreateModeless` and after `DestroyWindow`, the operations do nothing.
class CStartupProgressDlg : public CZovDialog, public ProgressSink {
public:
    static constexpr const char* kStarting = "System Starting";
    static constexpr const char* kShuttingDown = "System Shutting Down";

    explicit CStartupProgressDlg(const std::string& caption = kStarting);
    ~CStartupProgressDlg() override;

    // The parent takes no input for as long as the window exists.
    bool CreateModeless(QWidget* parent);
    // First waits for Continue, if the operator has asked for a pause at the end.
    void DestroyWindow();

    void HideCancel();
    void HidePause();

    void SetProgressRange(int low, int high);
    void SetProgressStep(int step) { m_step = step; }
    // These wait while paused, and give the position before.
    int SetProgressPos(int position);
    int StepIt();

    void SetStatusText(std::string_view text);
    void AddLogLine(std::string_view text);
    void AddPlainLogLine(std::string_view text);
    void PumpMessages();

    // All that follows may be called from any thread.
    bool PostLogText(std::string_view text);
    bool PostPlainLogText(std::string_view text);
    bool PostStatusText(std::string_view text);
    bool PostStatusTextOnly(std::string_view text);

    void ShowStatus(std::string_view text) override;
    void ShowStatusOnly(std::string_view text) override;
    void AddLine(std::string_view text) override;
    void AddPlainLine(std::string_view text) override;
    bool IsCancelled() override;
    bool WaitWhilePaused() override;

protected:
    void OnOK() override {}
    void OnCancel() override;

private:
    bool OnOwnThread() const;
    bool Post(std::string_view text, std::function<void(const std::string&)> handler);
    void ShowPosted();
    bool PostLines(std::string_view text, bool stamp);
    void Append(std::string_view line, bool stamp);
    void TogglePause();
    void SetPaused(bool paused);
    void UpdatePercentText(int position);

    LabelField* m_status;
    LabelField* m_percent;
    QProgressBar* m_bar;
    QListWidget* m_log;
    LabelField* m_logFile;
    CheckField* m_pauseAtEnd;
    int m_step = 10;
    bool m_cancelHidden = false;
    bool m_pauseHidden = false;
    static constexpr std::chrono::milliseconds kPumpInterval{100};
    std::chrono::steady_clock::time_point m_lastPump;
    std::atomic<bool> m_exists = false;
    std::atomic<bool> m_paused = false;
    std::atomic<bool> m_cancelled = false;
    ButtonField* m_pause;
};
