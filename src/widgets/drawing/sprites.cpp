#include "widgets/drawing/sprites.h"

#include <QFile>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kSmallestSide = 4;

} // namespace

bool CBitmapObject::LoadFromResource(const QImage& image)
{
    if (!IsLoaded())
        m_image = image;
    m_current = m_previous = QRect(QPoint(), DrawnSize());
    return IsLoaded();
}

bool CBitmapObject::LoadFromFile(const std::filesystem::path& file)
{
    return LoadFromResource(QImage(QFile::decodeName(file.c_str())));
}

void CBitmapObject::Unload()
{
    m_image = {};
}

void CBitmapObject::Draw(QImage& picture, int x, int y)
{
    if (!IsLoaded())
        return;
    PlaceAt(x, y);
    QPainter(&picture).drawImage(m_current, m_image);
}

QSize CBitmapObject::DrawnSize() const
{
    const auto scaled = [this](int side) { return std::max(qRound(side * m_scale), std::min(side, kSmallestSide)); };
    const QSize size = m_image.deviceIndependentSize().toSize();
    return {scaled(size.width()), scaled(size.height())};
}

void CBitmapObject::PlaceAt(int x, int y)
{
    m_previous = m_current;
    m_current = QRect(QPoint(x, y), DrawnSize());
}

bool CBitmapObjectEx::LoadFromResource(const QImage& image)
{
    if (!CBitmapObject::LoadFromResource(image))
        return false;
    CreateMask();
    return true;
}

void CBitmapObjectEx::Unload()
{
    m_masked = {};
    ForgetBackground();
    CBitmapObject::Unload();
}

void CBitmapObjectEx::DrawTransparent(QImage& picture, int x, int y, const Blend& blend)
{
    if (!IsLoaded())
        return;
    PlaceAt(x, y);
    m_background.Restore(picture);
    m_background.Save(picture, m_current);

    QImage sprite = m_masked;
    QPainter painter(&picture);
    if (blend.fill) {
        QColor tint = *blend.fill;
        tint.setAlpha(blend.alpha);
        QPainter tinter(&sprite);
        tinter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        tinter.fillRect(sprite.rect(), tint);
    } else {
        painter.setOpacity(1 - blend.alpha / 255.0);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_current, sprite);
}

void CBitmapObjectEx::MoveTo(QImage& picture, int x, int y, const Blend& blend)
{
    DrawTransparent(picture, x, y, blend);
}

bool CBitmapObjectEx::RestoreBackground(QImage& picture)
{
    const bool restored = m_background.Restore(picture);
    ForgetBackground();
    return restored;
}

void CBitmapObjectEx::ForgetBackground()
{
    m_background.Free();
}

void CBitmapObjectEx::CreateMask()
{
    m_masked = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < m_masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_masked.scanLine(y));
        std::replace(line, line + m_masked.width(), m_keyColor.rgb(), QRgb{0});
    }
}
