#include "display/framework/display_view.h"

#include "display/framework/display_window.h"

#include <QPainter>
#include <QProgressDialog>
#include <QRegion>
#include <QResizeEvent>
#include <QWindow>
#include <cstring>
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
    // One update for all the pieces, so that they are painted and sent to the screen in one go.
    QRegion changed;
    for (const ViewMsg::PicturePart::Piece& piece : parts.pieces)
        if (CopyIn(piece))
            changed |= QRectF(piece.at, QSizeF(piece.image.size()) / piece.image.devicePixelRatio()).toAlignedRect();
    if (!changed.isEmpty())
        update(changed);
}

bool DisplayView::CopyIn(const ViewMsg::PicturePart::Piece& piece)
{
    // A piece fits only the picture that it came from; a picture of a new size is on its way.
    QImage& picture = m_buffer.Picture();
    if (picture.isNull() || picture.devicePixelRatio() != piece.image.devicePixelRatio())
        return false;
    const QRectF place(piece.at, QSizeF(piece.image.size()) / piece.image.devicePixelRatio());
    if (!QRectF(QPointF(0, 0), QSizeF(picture.size()) / picture.devicePixelRatio()).contains(place))
        return false;
    const QPoint pixel = (piece.at * picture.devicePixelRatio()).toPoint();
    const int pixelBytes = picture.depth() / 8;
    if (picture.format() == piece.image.format() && picture.depth() % 8 == 0 &&
        QPointF(pixel) == piece.at * picture.devicePixelRatio()) {
        // Pieces come ten times a second from the noise monitor: their rows are copied in, without a painter to set up.
        const auto bytes = static_cast<std::size_t>(piece.image.width()) * static_cast<std::size_t>(pixelBytes);
        for (int row = 0; row < piece.image.height(); ++row)
            std::memcpy(picture.scanLine(pixel.y() + row) + static_cast<std::ptrdiff_t>(pixel.x()) * pixelBytes,
                        piece.image.constScanLine(row), bytes);
    } else {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(piece.at, piece.image);
    }
    return true;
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
