#include "display/framework/display_view.h"

#include "display/framework/display_window.h"

#include <QPainter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QThread>

DisplayView::DisplayView(QWidget* parent) : CZovWnd(parent)
{
    // The picture covers the whole view: nothing is erased first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 90);
}

DisplayView::~DisplayView()
{
    EndPrintProgress();
}

void DisplayView::Attach(DisplayWindow& window)
{
    m_window = &window;
    SendSize();
}

void DisplayView::Detach()
{
    m_window = nullptr;
}

void DisplayView::SendSize()
{
    if (m_window && !size().isEmpty())
        m_window->Post(WindowMsg::Resized{size(), devicePixelRatioF()});
}

void DisplayView::ShowPicture(QImage picture)
{
    QMetaObject::invokeMethod(
        this,
        [this, picture = std::move(picture)]() mutable {
            m_buffer.SetPicture(std::move(picture));
            update();
        },
        Qt::QueuedConnection);
}

void DisplayView::ShowReadout(QPoint at, std::string text)
{
    QMetaObject::invokeMethod(
        this,
        [this, at, text = std::move(text)] {
            m_readoutAt = text.empty() ? QPoint(-1, -1) : at;
            m_buffer.DrawCursorTip(this, at.x(), at.y(), text, text.empty());
        },
        Qt::QueuedConnection);
}

void DisplayView::RemoveReadout()
{
    m_readoutAt = {-1, -1};
    m_buffer.DrawCursorTip(this, 0, 0, {}, true);
}

void DisplayView::ShowPrintProgress(std::string caption, std::string text, std::function<void()> cancel)
{
    QMetaObject::invokeMethod(
        this,
        [this, caption = std::move(caption), text = std::move(text), cancel = std::move(cancel)]() mutable {
            if (!m_progress) {
                // Not modal: the observer goes on working while the printer runs.
                m_progress = new QProgressDialog(this);
                m_progress->setObjectName("printProgress");
                m_progress->setRange(0, 0);
                m_progress->setMinimumDuration(0);
                m_progress->setAutoClose(false);
                m_progress->setAutoReset(false);
                connect(m_progress, &QProgressDialog::canceled, this, [this] {
                    if (m_cancelPrint)
                        m_cancelPrint();
                });
            }
            m_cancelPrint = std::move(cancel);
            m_progress->setWindowTitle(QString::fromStdString(caption));
            m_progress->setLabelText(QString::fromStdString(text));
            m_progress->show();
        },
        Qt::QueuedConnection);
}

void DisplayView::EndPrintProgress()
{
    auto close = [this] {
        m_cancelPrint = {};
        if (m_progress) {
            m_progress->deleteLater();
            m_progress->hide();
            m_progress = nullptr;
        }
    };
    if (thread() == QThread::currentThread())
        close();
    else
        QMetaObject::invokeMethod(this, close, Qt::QueuedConnection);
}

void DisplayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_buffer.Picture().isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // A repaint only copies the last picture; a size that it does not fit yet shows white around it.
    const QSizeF pictureSize = QSizeF(m_buffer.Picture().size()) / m_buffer.Picture().devicePixelRatio();
    if (pictureSize.width() < width())
        painter.fillRect(QRectF(pictureSize.width(), 0, width() - pictureSize.width(), height()), Qt::white);
    if (pictureSize.height() < height())
        painter.fillRect(QRectF(0, pictureSize.height(), width(), height() - pictureSize.height()), Qt::white);
    m_buffer.EndDraw(&painter);
}

void DisplayView::resizeEvent(QResizeEvent* event)
{
    CZovWnd::resizeEvent(event);
    SendSize();
}

void DisplayView::OnMouseMove(QMouseEvent& event)
{
    CZovWnd::OnMouseMove(event);
    if (m_window)
        m_window->Post(WindowMsg::PointerMoved{event.position().toPoint()});
}

void DisplayView::OnMouseLeave()
{
    CZovWnd::OnMouseLeave();
    RemoveReadout();
    if (m_window)
        m_window->Post(WindowMsg::PointerLeft{});
}

void DisplayView::focusOutEvent(QFocusEvent* event)
{
    CZovWnd::focusOutEvent(event);
    RemoveReadout();
}
