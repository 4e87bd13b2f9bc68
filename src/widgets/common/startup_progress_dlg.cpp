#include "widgets/common/startup_progress_dlg.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "platform/qt_text.h"
#include "widgets/common/progress_dialogs.h"
#include "widgets/drawing/fonts.h"
#include "widgets/message_dialog.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <fmt/printf.h>

CStartupProgressDlg::CStartupProgressDlg(const std::string& caption)
    : CZovDialog(caption), m_bar(new QProgressBar), m_log(new QListWidget)
{
    IgnoreRememberedCenter();
    setWindowModality(Qt::WindowModal);
    // Closing this window, the only one at times, must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_bar->setTextVisible(false);
    m_log->setFont(FixedFont());
    m_log->setMinimumSize(700, 320);
    SetListBoxHorizontalExtent(*m_log);

    Form& form = Body();
    m_status = &form.Label("status", "").Centered().Wrapped();
    m_status->Widget()->setMinimumHeight(2 * fontMetrics().lineSpacing());
    Form& progress = form.Row();
    progress.Add("progress", m_bar);
    m_percent = &progress.Label("percent", " 0 %").Centered();
    m_percent->Widget()->setMinimumWidth(fontMetrics().horizontalAdvance(" 100% "));
    form.Add("log", m_log);
    m_logFile = &form.Label("logFile", "").Wrapped();
    m_pauseAtEnd = &form.Check("pauseAtEnd", "Pause Automatically At End To View Logging Information", false);

    OkButton().Show(false);
    m_pause = &AddButton("pause", "Pause", [this] { TogglePause(); });
    m_pause->MakeDefault();
    SetProgressRange(0, 100);
}

CStartupProgressDlg::~CStartupProgressDlg()
{
    DestroyWindow();
}

bool CStartupProgressDlg::CreateModeless(QWidget* parent)
{
    m_bar->setValue(m_bar->minimum());
    m_logFile->Set(fmt::sprintf("Info Logged In File: %s", GetErrorLogPath()));
    m_exists = true;
    ShowOver(*this, parent);
    PumpMessages();
    return true;
}

void CStartupProgressDlg::DestroyWindow()
{
    if (!m_exists)
        return;
    ShowPosted();
    if (!m_cancelled && !m_pauseHidden && m_pauseAtEnd->Value()) {
        HideCancel();
        SetPaused(true);
        m_pause->MakeDefault();
        WaitWhilePaused();
    }
    m_exists = false;
    SetPaused(false);
    hide();
}

void CStartupProgressDlg::HideCancel()
{
    m_cancelHidden = true;
    CancelButton().Show(false);
}

void CStartupProgressDlg::HidePause()
{
    m_pauseHidden = true;
    m_pause->Show(false);
    m_pauseAtEnd->Show(false);
}

void CStartupProgressDlg::SetProgressRange(int low, int high)
{
    m_bar->setRange(low, high);
    m_bar->setValue(std::max(m_bar->value(), low));
}

int CStartupProgressDlg::SetProgressPos(int position)
{
    if (!m_exists)
        return 0;
    WaitWhilePaused();
    const int previous = m_bar->value();
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    UpdatePercentText(position);
    return previous;
}

int CStartupProgressDlg::StepIt()
{
    if (!m_exists)
        return 0;
    const int span = m_bar->maximum() - m_bar->minimum();
    const int next = m_bar->value() + m_step;
    return SetProgressPos(next > m_bar->maximum() && span > 0 ? m_bar->minimum() + (next - m_bar->minimum()) % span
                                                              : next);
}

void CStartupProgressDlg::SetStatusText(std::string_view text)
{
    if (!m_exists)
        return;
    m_status->Set(std::string(text));
    AddLogLine(text);
}

void CStartupProgressDlg::AddLogLine(std::string_view text)
{
    Append(text, true);
}

void CStartupProgressDlg::AddPlainLogLine(std::string_view text)
{
    Append(text, false);
}

void CStartupProgressDlg::PumpMessages()
{
    // Bringing the dialog up to date costs more than most steps between two of its lines; a few dozen times a second
    // looks the same to the observer, and a click waits no longer than that.
    const auto now = std::chrono::steady_clock::now();
    if (!m_exists || now - m_lastPump < kPumpInterval)
        return;
    m_lastPump = now;
    QCoreApplication::processEvents();
}

bool CStartupProgressDlg::PostLogText(std::string_view text)
{
    return text.empty() ? m_exists.load() : PostLines(text, true);
}

bool CStartupProgressDlg::PostPlainLogText(std::string_view text)
{
    return text.empty() ? m_exists.load() : PostLines(text, false);
}

bool CStartupProgressDlg::PostStatusText(std::string_view text)
{
    return Post(text, [this](const std::string& status) { SetStatusText(status); });
}

bool CStartupProgressDlg::PostStatusTextOnly(std::string_view text)
{
    return Post(text, [this](const std::string& status) { m_status->Set(status); });
}

void CStartupProgressDlg::ShowStatus(std::string_view text)
{
    PostStatusText(text);
    ShowPosted();
}

void CStartupProgressDlg::ShowStatusOnly(std::string_view text)
{
    PostStatusTextOnly(text);
    ShowPosted();
}

void CStartupProgressDlg::AddLine(std::string_view text)
{
    PostLines(text, true);
    ShowPosted();
}

void CStartupProgressDlg::AddPlainLine(std::string_view text)
{
    PostLines(text, false);
    ShowPosted();
}

bool CStartupProgressDlg::IsCancelled()
{
    if (OnOwnThread())
        PumpMessages();
    return m_exists && m_cancelled;
}

bool CStartupProgressDlg::WaitWhilePaused()
{
    if (OnOwnThread()) {
        PumpMessages();
        while (m_paused && m_exists)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        m_paused.wait(true);
    }
    return m_exists && m_cancelled;
}

void CStartupProgressDlg::OnCancel()
{
    if (m_cancelHidden || !Confirm(this, "Are you sure you want to CANCEL"))
        return;
    m_cancelled = true;
    SetPaused(false);
}

bool CStartupProgressDlg::OnOwnThread() const
{
    return QThread::currentThread() == thread();
}

bool CStartupProgressDlg::Post(std::string_view text, std::function<void(const std::string&)> handler)
{
    auto deliver = [handler = std::move(handler), copy = std::string(text.substr(0, kMaxMessageLength))] {
        handler(copy);
    };
    return m_exists && QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
}

// Texts take the queue even on the dialog's own thread, so that they keep their order with those of the workers.
void CStartupProgressDlg::ShowPosted()
{
    if (OnOwnThread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool CStartupProgressDlg::PostLines(std::string_view text, bool stamp)
{
    return Post(text, [this, stamp](const std::string& lines) {
        const auto together = LockErrorLog();
        for (const std::string_view line : Split(lines, '\n'))
            Append(line, stamp);
    });
}

void CStartupProgressDlg::Append(std::string_view line, bool stamp)
{
    if (!m_exists)
        return;
    m_log->addItem(ToQString(line));
    m_log->setCurrentRow(m_log->count() - 1);
    WriteErrorLogText(stamp, false, true, line);
}

void CStartupProgressDlg::TogglePause()
{
    SetPaused(!m_paused);
}

void CStartupProgressDlg::SetPaused(bool paused)
{
    m_paused = paused;
    m_paused.notify_all();
    m_pause->SetText(paused ? "Continue" : "Pause");
}

void CStartupProgressDlg::UpdatePercentText(int position)
{
    const int span = m_bar->maximum() - m_bar->minimum();
    const auto percent = span > 0 ? std::int64_t{position - m_bar->minimum()} * 100 / span : 0;
    m_percent->Set(fmt::sprintf("%d%%", percent == 100 ? percent : percent % 100));
}
