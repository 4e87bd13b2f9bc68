#include "diagnostics/line_test/line_test_dlg.h"

#include "widgets/form/fields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kLineTestMode = 0;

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
    m_run = std::make_unique<LineTestRun>(m_links.run);
    LineTestRun* run = m_run.get();
    m_windowOpen = m_links.openWindow && m_links.openWindow([run] { run->RecordProcessed(); });
    if (!m_windowOpen) {
        if (m_links.run.notify)
            m_links.run.notify("LINE TEST ABORT: UNABLE TO CREATE LINE TEST FRAME WINDOW",
                               "*** UNABLE TO CREATE LINE TEST FRAME WINDOW\n");
        m_run.reset();
        EndWhenShown();
        return;
    }
    if (!m_run->Open()) {
        EndTest();
        EndWhenShown();
    }
}

void CLineTestDlg::EndWhenShown()
{
    // The dialog is still on its way to the screen here, so it ends once it is there.
    QTimer::singleShot(0, this, [this] { done(Rejected); });
}

void CLineTestDlg::OnCancel()
{
    OfferReport();
    EndTest();
    CZovDialog::OnCancel();
}

void CLineTestDlg::OfferReport()
{
    if (!m_windowOpen || !m_links.report || !m_links.ask || !m_links.log)
        return;
    // The worker stops first, so the report is of the last record and no new one replaces it meanwhile.
    if (m_run)
        m_run->RequestStop();
    const std::vector<std::string> lines = m_links.report();
    if (lines.empty() || !m_links.ask("Add Line Test Report to the log file?"))
        return;
    for (const std::string& line : lines)
        m_links.log(line);
}

void CLineTestDlg::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && m_links.moveCursor) {
        m_links.moveCursor(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    CZovDialog::keyPressEvent(event);
}

void CLineTestDlg::EndTest()
{
    if (m_run) {
        // The worker's shots are served on this thread: it keeps serving them until the worker has ended.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_run->RequestStop();
        while (!m_run->HasEnded()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        m_run->Close();
        QApplication::restoreOverrideCursor();
    }
    // The window calls into the run after each record, so it goes first.
    if (m_windowOpen && m_links.closeWindow)
        m_links.closeWindow();
    m_windowOpen = false;
    m_run.reset();
}

bool RunInteractiveLineTest(int mode, CLineTestDlg::Links links, QWidget* parent)
{
    if (mode != kLineTestMode) {
        if (links.run.notify)
            links.run.notify("THE INTERACTIVE BOUNCE TEST IS NOT AVAILABLE.\n\nSET THE INTERACTIVE TEST MODE TO "
                             "THE LINE TEST, OR RUN THE BOUNCE SCRIPT.",
                             "*** INTERACTIVE BOUNCE TEST NOT AVAILABLE\n");
        return false;
    }
    CLineTestDlg dialog(std::move(links), parent);
    dialog.DoModal();
    return true;
}
