#include "dialogs/network/board_marker.h"

#include <QStyle>

BoardMarker::BoardMarker(QWidget* parent) : QLabel(parent)
{
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    setFixedSize(size, size);
}

void BoardMarker::Show(StatusLevel level)
{
    m_level = level;
    if (level == StatusLevel::Ok) {
        clear();
        return;
    }
    const auto icon = level == StatusLevel::Warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical;
    setPixmap(style()->standardIcon(icon).pixmap(size()));
}
