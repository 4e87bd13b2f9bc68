#include "display/framework/display_view.h"

#include "display/framework/display_window.h"

#include <QPainter>
#include <QProgressDialog>
#include <QRegion>
#include <QResizeEvent>
#include <QWindow>
#include <utility>

DisplayView::DisplayView(QWidget* parent) : CZovWnd(parent)
{
    // The picture covers the whole view: nothing is erased first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 90);
    m_mailbox.Open([this](ViewMessage& message) { return Handle(message); });
}

DisplayView::~DisplayView()
{
    m_mailbox.Close();
    ClosePrintProgress();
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

int DisplayView::Handle(ViewMessage& message)
{
    std::visit(Overloaded{
                   [this](ViewMsg::Picture& picture) {
                       m_kept.reset();
                       m_buffer.SetPicture(std::move(picture.image));
                       ++m_picturesShown;
                       update();
                   },
                   [this](ViewMsg::PicturePart& parts) { ShowParts(parts); },
                   [this](ViewMsg::Readout& readout) {
                       const bool none = readout.text.empty();
                       m_readoutAt = none ? QPoint(-1, -1) : readout.at;
                       m_buffer.DrawCursorTip(this, readout.at.x(), readout.at.y(), readout.text, none);
                   },
                   [this](ViewMsg::PrintProgress& progress) {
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
                       m_cancelPrint = std::move(progress.cancel);
                       m_progress->setWindowTitle(QString::fromStdString(progress.caption));
                       m_progress->setLabelText(QString::fromStdString(progress.text));
                       m_progress->show();
                   },
                   [this](ViewMsg::EndPrintProgress&) { ClosePrintProgress(); },
                   [this](ViewMsg::PrinterSetup&) { RunPrinterSetup(); },
               },
               message);
    return 0;
}

bool DisplayView::CanBeSeen() const
{
    const QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    return isVisible() && !top->isMinimized() && handle && handle->isExposed() && !visibleRegion().isEmpty();
}

// A view that cannot be seen says so when the next part comes, and the window stops drawing; when any of it comes
// into sight again, it is painted, and the window catches up with what it missed.
void DisplayView::TellShownIfSeen()
{
    if (m_toldHidden && m_window && CanBeSeen()) {
        m_toldHidden = false;
        m_window->Post(WindowMsg::Shown{true});
    }
}

void DisplayView::ShowParts(ViewMsg::PicturePart& parts)
{
    // Taken, whether they are drawn or not.
    ++m_picturesShown;
    if (!m_window)
        return;
    if (!CanBeSeen()) {
        if (!std::exchange(m_toldHidden, true))
            m_window->Post(WindowMsg::Shown{false});
        return;
    }
    // Painted at once, all the parts in one go, and sent to the screen: a later update would cost the GUI thread a
    // second turn of its event loop, ten times a second for the noise monitor.
    m_kept = std::move(parts.picture);
    repaint(parts.region);
}

template <class Draw>
void DisplayView::WithShownPicture(Draw&& draw)
{
    if (!m_kept) {
        draw(m_buffer.Picture());
        return;
    }
    m_kept->With([&](const QImage& kept) {
        // A kept picture of another size is being drawn anew, and comes whole; until then the last whole one shows.
        // Its size is rounded as the window rounds it, which matters at a resolution of 1.25 or 1.5.
        draw(kept.deviceIndependentSize().toSize() == size() && kept.devicePixelRatio() == devicePixelRatioF()
                 ? kept
                 : m_buffer.Picture());
    });
}

QImage DisplayView::Picture()
{
    QImage shown;
    WithShownPicture([&](const QImage& picture) { shown = picture.copy(); });
    return shown;
}

void DisplayView::RemoveReadout()
{
    m_readoutAt = {-1, -1};
    m_buffer.DrawCursorTip(this, 0, 0, {}, true);
}

void DisplayView::ClosePrintProgress()
{
    m_cancelPrint = {};
    if (m_progress) {
        m_progress->deleteLater();
        m_progress->hide();
        m_progress = nullptr;
    }
}

void DisplayView::showEvent(QShowEvent* event)
{
    CZovWnd::showEvent(event);
    TellShownIfSeen();
}

void DisplayView::paintEvent(QPaintEvent*)
{
    TellShownIfSeen();
    QPainter painter(this);
    WithShownPicture([&](const QImage& picture) {
        if (picture.isNull()) {
            painter.fillRect(rect(), Qt::white);
            return;
        }
        // A repaint only copies the last picture; a size that it does not fit yet shows white around it.
        const QSizeF pictureSize = picture.deviceIndependentSize();
        if (pictureSize.width() < width())
            painter.fillRect(QRectF(pictureSize.width(), 0, width() - pictureSize.width(), height()), Qt::white);
        if (pictureSize.height() < height())
            painter.fillRect(QRectF(0, pictureSize.height(), width(), height() - pictureSize.height()), Qt::white);
        m_buffer.EndDraw(&painter, picture);
    });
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
