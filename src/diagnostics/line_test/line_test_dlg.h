#pragma once

#include "diagnostics/line_test/line_test_run.h"
#include "widgets/zov_dialog.h"

#include <memory>

class QProgressBar;

// The small dialog that runs the interactive line or bounce test while the test's window shows its results. It sits
// in the lower right corner of its parent; the arrow keys and buttons move the window's read-out, and Exit ends the
// test: the worker is asked to stop and joined, the survey's settings go back to the boards, and the window closes.
// In the bounce test a bar shows the fit's progress, and while a record is fitted the button reads "Stop": it stops
// the fit and pauses before the next record, and "Start over" goes on.
class CLineTestDlg : public CZovDialog {
public:
    struct Links {
        LineTestRun::Services run;
        // Opens the line test window; `processed` is what it calls after each record. False when it could not.
        std::function<bool(std::function<void()> processed)> openWindow;
        std::function<void()> closeWindow;
        // Moves the window's read-out by so many channels.
        std::function<void(int steps)> moveCursor;
        // At the exit, while the window still shows its last record: the report's lines (none before the first
        // record), the operator's yes or no to a question, and the survey log.
        std::function<std::vector<std::string>()> report;
        std::function<bool(const std::string& question)> ask;
        std::function<void(const std::string& line)> log;
        // The survey log's live printing: whether it is on, and switching it in turn with the lines given to `log`,
        // the printer told. A report added to the log is printed, with live printing on for its lines alone.
        std::function<bool()> autoPrint = {};
        std::function<void(bool on)> setAutoPrint = {};
        // The bounce test, at the exit, while the window still holds its results: the statistics dialog.
        std::function<void()> showStatistics = {};
    };
    enum class State { Idle, Running, Paused };

    CLineTestDlg(Links links, QWidget* parent = nullptr);
    ~CLineTestDlg() override;

    bool IsTestRunning() const { return m_run && m_run->IsRunning(); }
    State CurrentState() const { return m_state; }
    // The bounce test's display, once a tick: the fit's progress, and the button for the state.
    void ShowProgress();

protected:
    void OnInitDialog() override;
    void OnOK() override {} // Enter does nothing: the observer leaves by Exit
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EndTest();
    void OfferReport();
    void StartTest();
    void WaitForWorker();

    void ShowState();

    Links m_links;
    std::unique_ptr<LineTestRun> m_run;
    bool m_windowOpen = false;
    State m_state = State::Idle;
    double m_progress = 0;
    QProgressBar* m_bar = nullptr;
    LabelField* m_percent = nullptr;
};

// The test of the survey's interactive test mode (`CParams::m_iGeophoneTestSel`): 0 the line test, 1 the bounce test.
// Modal; gives whether the test ran.
bool RunInteractiveLineTest(int mode, CLineTestDlg::Links links, QWidget* parent);
