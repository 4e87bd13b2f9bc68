#include "widgets/application_look.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <clocale>
#include <cmath>
#include <numbers>

namespace {

// Three traces of a shot record with their positive lobes filled, on a canvas of 64 x 64 units.
QPixmap DrawIcon(int pixels)
{
    QPixmap icon(pixels, pixels);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 64.0, pixels / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(22, 58, 99));
    painter.drawRoundedRect(QRectF(1, 1, 62, 62), 11, 11);

    for (int trace = 0; trace < 3; ++trace) {
        const double baseline = 14 + 16 * trace;
        const double arrival = 21 + 11 * trace;
        QPainterPath wiggle({baseline, 7});
        QPainterPath lobe({baseline, 7});
        for (double y = 7; y <= 57; y += 0.5) {
            const double phase = std::pow(std::numbers::pi * (y - arrival) / 22, 2);
            const double ricker = 11 * (1 - 2 * phase) * std::exp(-phase);
            wiggle.lineTo(baseline + ricker, y);
            lobe.lineTo(baseline + std::max(ricker, 0.0), y);
        }
        painter.fillPath(lobe, QColor(255, 176, 46));
        painter.strokePath(wiggle, QPen(Qt::white, pixels < 32 ? 3.5 : 2.2, Qt::SolidLine, Qt::RoundCap));
    }
    return icon;
}

} // namespace

void SetUpApplicationLook()
{
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Plots are black on white and warnings red, so a dark desktop theme is not followed.
    QPalette palette(QColor(239, 239, 239));
    palette.setColor(QPalette::Highlight, QColor(38, 110, 184));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(239, 239, 239));
    QApplication::setPalette(palette);
    QApplication::setFont(QFont("DejaVu Sans", 9));
    QApplication::setWindowIcon(ProgramIcon());
    QLocale::setDefault(QLocale::c());
    // Qt adopts the user's locale for the C library as it starts; stored numbers must keep their point.
    std::setlocale(LC_NUMERIC, "C");
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int pixels : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(DrawIcon(pixels));
    return icon;
}
