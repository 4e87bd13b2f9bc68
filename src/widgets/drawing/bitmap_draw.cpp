#include "widgets/drawing/bitmap_draw.h"

#include "platform/qt_text.h"
#include "widgets/drawing/fonts.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

constexpr QColor kTipColor(255, 255, 194);
constexpr QColor kTipFrameColor(192, 192, 192);
constexpr int kTipPadding = 2;
constexpr int kCursorSize = 16;

// The place of a box along one axis: after the cursor if it fits there, else before it.
int BesideCursor(int cursor, int length, int room)
{
    const int after = cursor + kCursorSize;
    return after + length <= room ? after : std::max(0, std::min(cursor - kCursorSize, room) - length);
}

} // namespace

CBitmapDraw::Preparation CBitmapDraw::PrepareBuffer(const QWidget& window)
{
    const qreal ratio = window.devicePixelRatioF();
    if (!m_picture.isNull() && m_picture.size() == window.size() * ratio && m_picture.devicePixelRatio() == ratio)
        return Preparation::Kept;
    m_picture = QImage(window.size() * ratio, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::white);
    m_valid = false;
    return m_picture.isNull() ? Preparation::Failed : Preparation::Created;
}

QImage* CBitmapDraw::BeginDraw(const QWidget& window, bool& fullRedraw, bool fill)
{
    fullRedraw = false;
    if (PrepareBuffer(window) == Preparation::Failed)
        return nullptr;
    fullRedraw = !m_valid;
    if (fullRedraw && fill)
        m_picture.fill(Qt::white);
    return &m_picture;
}

bool CBitmapDraw::EndDraw(QPainter* target, const QImage& picture)
{
    if (!target || picture.isNull())
        return false;
    target->drawImage(0, 0, picture);
    if (!m_tipRect.isEmpty())
        PaintTip(*target);
    m_valid = true;
    return true;
}

void CBitmapDraw::SetPicture(QImage picture)
{
    m_picture = std::move(picture);
    m_valid = true;
}

void CBitmapDraw::DrawCursorTip(QWidget* window, int x, int y, const std::string& text, bool remove)
{
    if (window)
        window->update(m_tipRect);
    m_tipLines.clear();
    m_tipRect = {};
    if (remove || text.empty())
        return;

    const QFontMetrics metrics(FixedFont());
    QSize size(kTipPadding, kTipPadding);
    for (const std::string_view piece : Tokens(text, ",\n")) {
        m_tipLines.append(ToQString(Trim(piece)));
        size.setWidth(std::max(size.width(), metrics.horizontalAdvance(m_tipLines.back())));
        size.rheight() += metrics.height() + kTipPadding;
    }
    size += QSize(2 * kTipPadding + 2, 2);

    const QSize room = window ? window->size() : m_picture.deviceIndependentSize().toSize();
    m_tipRect =
        QRect({BesideCursor(x, size.width(), room.width()), BesideCursor(y, size.height(), room.height())}, size);
    if (window)
        window->update(m_tipRect);
}

void CBitmapDraw::PaintTip(QPainter& painter) const
{
    painter.save();
    painter.fillRect(m_tipRect, kTipFrameColor);
    const QRect box = m_tipRect.adjusted(1, 1, -1, -1);
    painter.fillRect(box, kTipColor);
    painter.setPen(Qt::black);
    painter.setFont(FixedFont());
    const QFontMetrics metrics = painter.fontMetrics();
    QPoint pen = box.topLeft() + QPoint(kTipPadding, kTipPadding + metrics.ascent());
    for (const QString& line : m_tipLines) {
        painter.drawText(pen, line);
        pen.ry() += metrics.height() + kTipPadding;
    }
    painter.restore();
}
