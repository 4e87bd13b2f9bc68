#include "widgets/common/progress_dialogs.h"

#include "platform/event.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <fmt/printf.h>
#include <mutex>
#include <utility>

namespace {

std::mutex g_openLock;
std::vector<CProgressDlg*> g_openDialogs;

} // namespace

CProgressDlg::CProgressDlg(QWidget* parent) : CZovDialog("In Progress...", parent)
{
    m_text = &Body().Label("text", "").Centered().Wrapped(56);
    m_text->Widget()->setMinimumHeight(3 * fontMetrics().lineSpacing());
    OkButton().Show(false);
    CancelButton().SetText("&Cancel");
    CenterButtons();
}

CProgressDlg::~CProgressDlg()
{
    Publish(false);
}

void CProgressDlg::SetText(const std::string& text)
{
    m_text->Set(text);
}

void CProgressDlg::PostText(std::string text)
{
    Post([this, text = std::move(text)] { SetText(text); });
}

void CProgressDlg::PostCaption(std::string caption)
{
    Post([this, caption = std::move(caption)] { SetCaption(caption); });
}

void CProgressDlg::PostShowCancel(bool show)
{
    Post([this, show] { CancelButton().Show(show); });
}

void CProgressDlg::PostClose()
{
    Post([this] { OnClose(); });
}

bool CProgressDlg::WithOpenDialog(const std::function<void(CProgressDlg&)>& action)
{
    const std::lock_guard lock(g_openLock);
    if (g_openDialogs.empty())
        return false;
    action(*g_openDialogs.back());
    return true;
}

void CProgressDlg::setVisible(bool visible)
{
    Publish(visible);
    CZovDialog::setVisible(visible);
    if (visible && m_whenOpen)
        Post(std::exchange(m_whenOpen, {}));
    if (visible && std::exchange(m_closedEarly, false))
        PostClose();
}

void CProgressDlg::OnCancel()
{
    if (!m_stopEvent) {
        CZovDialog::OnCancel();
        return;
    }
    m_stopEvent->Set();
    CancelButton().Enable(false);
    SetText("Please wait for operation to complete...");
}

void CProgressDlg::OnClose()
{
    m_closedEarly = !isVisible();
    m_stopEvent = nullptr;
    CancelButton().Enable(true);
    CZovDialog::OnCancel();
}

void CProgressDlg::Post(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void CProgressDlg::Publish(bool open)
{
    const std::lock_guard lock(g_openLock);
    std::erase(g_openDialogs, this);
    if (open)
        g_openDialogs.push_back(this);
}

CTimerProgressDlg::CTimerProgressDlg(const std::string& caption) : CZovDialog(caption), m_bar(new QProgressBar)
{
    IgnoreRememberedCenter();
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    SetProgressRange(0, 100);
    m_status = &Body().Label("status", "").Centered();
    Body().Add("progress", m_bar);
    m_seconds = &Body().Label("seconds", "").Centered();
    OkButton().Show(false);
    CancelButton().SetText("Switch To Other Drive Now");
    CenterButtons();

    // The box appears unasked, so an Enter that was meant for another window must not switch drives.
    CancelButton().Button()->setAutoDefault(false);
}

bool CTimerProgressDlg::CreateModeless(QWidget* parent)
{
    m_bar->setValue(m_bar->minimum());
    ShowOver(*this, parent);
    return true;
}

void CTimerProgressDlg::DestroyWindow()
{
    hide();
}

void CTimerProgressDlg::SetStatusText(const std::string& text)
{
    m_status->Set(text);
}

void CTimerProgressDlg::SetProgressRange(int low, int high)
{
    m_bar->setRange(low, high);
    m_bar->setValue(std::max(m_bar->value(), low));
}

int CTimerProgressDlg::StepIt()
{
    if (!isVisible())
        return 0;
    QCoreApplication::processEvents();
    const int previous = m_bar->value();
    if (previous < m_bar->maximum()) {
        m_bar->setValue(std::min(previous + m_step, m_bar->maximum()));
        m_seconds->Set(fmt::sprintf("%d Sec", m_bar->maximum() - m_bar->value()));
    }
    return previous;
}

bool CTimerProgressDlg::IsCancelled()
{
    if (!isVisible())
        return true;
    QCoreApplication::processEvents();
    return std::exchange(m_buttonPressed, false);
}

void ShowOver(QWidget& dialog, QWidget* owner)
{
    if (owner && owner->window()->windowHandle()) {
        dialog.winId();
        dialog.windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    dialog.show();
}
