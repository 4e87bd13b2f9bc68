#pragma once

#include "diagnostics/line_test/line_test_run.h"
#include "widgets/zov_dialog.h"

#include <memory>

// The small dialog that runs the interactive line test while the line test window shows its results. It sits in the
// lower right corner of its parent; the arrow keys and buttons move the window's read-out, and Exit ends the test:
// the worker is asked to stop and joined, the survey's settings go back to the boards, and the window closes.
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
    };

    CLineTestDlg(Links links, QWidget* parent = nullptr);
    ~CLineTestDlg() override;

    bool IsTestRunning() const { return m_run && m_run->IsRunning(); }

protected:
    void OnInitDialog() override;
    void OnOK() override {} // Enter does nothing: the observer leaves by Exit
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EndTest();
    void OfferReport();
    void EndWhenShown();

    Links m_links;
    std::unique_ptr<LineTestRun> m_run;
    bool m_windowOpen = false;
};

// The line test of the survey's interactive test mode (`CParams::m_iGeophoneTestSel`): 0 runs it; the bounce test of
// mode 1 is told to the operator as not available and runs nothing. Modal; gives whether the test ran.
bool RunInteractiveLineTest(int mode, CLineTestDlg::Links links, QWidget* parent);
