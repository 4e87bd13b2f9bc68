#include "diagnostics/line_test/line_test_dlg.h"

#include "widgets/continue_flag.h"
#include "widgets/form/fields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <fmt/printf.h>

namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

} // namespace

CLineTestDlg::CLineTestDlg(Links links, QWidget* parent) : CZovDialog("Line Test", parent), m_links(std::move(links))
{
    Form& form = Body();
    form.Label("instructions", "Use the arrow keys to move from channel to channel.");
    Form& arrows = form.Row();
    const auto step = [this](int steps) {
        return [this, steps] {
            if (m_links.moveCursor)
                m_links.moveCursor(steps);
        };
    };
    arrows.Button("previousChannel", "<", step(-1));
    arrows.Button("nextChannel", ">", step(1));
    if (m_links.run.mode == LineTestRun::kBounceTestMode) {
        Form& progress = form.Row();
        m_bar = new QProgressBar;
        m_bar->setRange(0, 100);
        m_bar->setTextVisible(false);
        m_bar->hide();
        progress.Add("progress", m_bar);
        m_percent = &progress.Label("percent", "");
        Every(kTick, [this] { ShowProgress(); });
    }
    OkButton().Button()->hide();
    CancelButton().SetText("Exit");
    IgnoreRememberedCenter();
}

CLineTestDlg::~CLineTestDlg()
{
    EndTest();
}

void CLineTestDlg::OnInitDialog()
{
    if (parentWidget()) {
        // The lower right corner of the main window, where the dialog hides the least of the bars.
        adjustSize();
        const QRect frame = parentWidget()->geometry();
        move(frame.right() - width(), frame.bottom() - height());
    }
    // The test starts once the dialog is on the screen. Its window and the boards' set-up take some seconds, and the
    // keys pressed meanwhile then wait for this dialog, which handles them, instead of going to the main window, which
    // the dialog blocks once it is shown.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            StartTest();
    });
}

void CLineTestDlg::StartTest()
{
    m_run = std::make_unique<LineTestRun>(m_links.run);
    LineTestRun* run = m_run.get();
    m_windowOpen = m_links.openWindow && m_links.openWindow([run] { run->RecordProcessed(); });
    if (!m_windowOpen) {
        if (m_links.run.notify)
            m_links.run.notify("LINE TEST ABORT: UNABLE TO CREATE LINE TEST FRAME WINDOW",
                               "*** UNABLE TO CREATE LINE TEST FRAME WINDOW\n");
        m_run.reset();
        done(Rejected);
        return;
    }
    if (!m_run->Open()) {
        EndTest();
        done(Rejected);
    }
}

void CLineTestDlg::OnCancel()
{
    switch (m_state) {
    case State::Running:
        // The fit in hand stops, and the test waits before its next record.
        if (m_run)
            m_run->Pause();
        SetContinueFlag(false);
        m_state = State::Paused;
        break;
    case State::Paused:
        SetContinueFlag(true);
        if (m_run)
            m_run->Resume();
        m_state = State::Idle;
        break;
    case State::Idle:
        OfferReport();
        EndTest();
        CZovDialog::OnCancel();
        return;
    }
    m_progress = 0;
    SetReportedProgress(0);
    if (m_percent)
        m_percent->Set("");
    ShowState();
}

void CLineTestDlg::ShowProgress()
{
    if (m_state != State::Paused) {
        const bool fitting = m_progress >= 1;
        m_bar->setVisible(fitting);
        ShowControl("instructions", !fitting);
        const bool shown = m_progress > 1 && m_progress <= 100;
        if (shown)
            m_bar->setValue(static_cast<int>(m_progress));
        m_percent->Set(shown ? fmt::sprintf("%.0lf%%", m_progress) : "");
        const int reported = ReportedProgress();
        m_progress = std::abs(reported);
        if (m_progress >= 1 && m_progress <= 100) {
            m_state = State::Running;
        } else {
            m_percent->Set("");
            m_progress = 0;
            if (m_state == State::Running)
                m_state = State::Idle;
        }
        if (reported < -1)
            m_state = State::Idle;
    }
    ShowState();
}

void CLineTestDlg::ShowState()
{
    if (m_state == State::Paused) {
        ShowControl("instructions");
        if (m_bar)
            m_bar->hide();
    }
    CancelButton().SetText(m_state == State::Running ? "Stop" : m_state == State::Paused ? "Start over" : "Exit");
}

void CLineTestDlg::OfferReport()
{
    if (!m_windowOpen || !m_links.report || !m_links.ask || !m_links.log)
        return;
    // The worker stops first, so the report is of the last record and no new one replaces it meanwhile.
    const bool bounce = m_links.run.mode == LineTestRun::kBounceTestMode;
    if (m_run) {
        if (bounce)
            SetContinueFlag(false);
        m_run->RequestStop();
        WaitForWorker();
    }
    const std::vector<std::string> lines = m_links.report();
    if (lines.empty())
        return;
    if (bounce && m_links.showStatistics)
        m_links.showStatistics();
    if (!m_links.ask(bounce ? "Add Geophone Frequency/Damping/Resistance\nTest Report to the log file?"
                            : "Add Line Test Report to the log file?"))
        return;
    const bool printAlone = m_links.autoPrint && m_links.setAutoPrint && !m_links.autoPrint();
    if (printAlone)
        m_links.setAutoPrint(true);
    for (const std::string& line : lines)
        m_links.log(line);
    if (printAlone)
        m_links.setAutoPrint(false);
}

void CLineTestDlg::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && m_links.moveCursor) {
        m_links.moveCursor(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    CZovDialog::keyPressEvent(event);
}

void CLineTestDlg::WaitForWorker()
{
    // The worker's shots are served on this thread: it keeps serving them until the worker has ended.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (!m_run->HasEnded()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    QApplication::restoreOverrideCursor();
}

void CLineTestDlg::EndTest()
{
    if (m_run) {
        if (m_links.run.mode == LineTestRun::kBounceTestMode)
            SetContinueFlag(false);
        m_run->RequestStop();
        WaitForWorker();
        m_run->Close();
        SetContinueFlag(true);
    }
    // The window calls into the run after each record, so it goes first.
    if (m_windowOpen && m_links.closeWindow)
        m_links.closeWindow();
    m_windowOpen = false;
    m_run.reset();
}

bool RunInteractiveLineTest(int mode, CLineTestDlg::Links links, QWidget* parent)
{
    if (mode != LineTestRun::kLineTestMode && mode != LineTestRun::kBounceTestMode) {
        if (links.run.notify)
            links.run.notify(fmt::sprintf("THERE IS NO INTERACTIVE TEST OF MODE %d", mode),
                             "*** NO SUCH INTERACTIVE TEST\n");
        return false;
    }
    links.run.mode = mode;
    SetContinueFlag(true);
    SetReportedProgress(0);
    CLineTestDlg dialog(std::move(links), parent);
    dialog.DoModal();
    return true;
}
