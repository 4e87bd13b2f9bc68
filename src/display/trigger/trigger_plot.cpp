#include "display/trigger/trigger_plot.h"

#include "display/plot/annotation.h"
#include "model/params/params.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <fmt/printf.h>

namespace {

const QColor kGreen(0, 255, 0);

template <class T>
T Positive(T value, T otherwise)
{
    return value > 0 ? value : otherwise;
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TriggerPlotSettings TriggerPlotSettingsOf(const CParams& p)
{
    const TriggerPlotSettings defaults;
    TriggerPlotSettings s;
    s.barWidth = Positive(p.m_iTriggerTraceWidth, defaults.barWidth);
    s.barsPerInch = Positive(p.m_iTriggerTracesPerInch, defaults.barsPerInch);
    s.intervalScale = Positive(p.m_fShotToShotScale, defaults.intervalScale);
    s.gunScale = Positive(p.m_fGunAmpScale, defaults.gunScale);
    s.intervalThreshold = p.m_fShotToShotThres;
    s.gunThreshold = p.m_fGunAmpThres;
    return s;
}

bool IsLateShot(const TriggerRecord& record, const TriggerPlotSettings& settings)
{
    return record.interval > settings.intervalThreshold;
}

bool IsWeakGun(const TriggerRecord& record, const TriggerPlotSettings& settings)
{
    return record.gunMbar < settings.gunThreshold;
}

int CPlotTrigger::Capacity(const QRect& rect, const TriggerPlotSettings& settings, int leftMargin)
{
    return std::max((rect.width() - leftMargin) / std::max(settings.barWidth, 1), 0);
}

bool CPlotTrigger::LayOut(QPainter& painter, const QRect& rect, bool printing, const TriggerPlotSettings& settings)
{
    const QFontMetrics metrics = painter.fontMetrics();
    m_lineHeight = metrics.height() + metrics.leading();
    m_charWidth = std::max(metrics.averageCharWidth(), 1);
    m_leftMargin = metrics.horizontalAdvance("0.00") + 3 * m_charWidth;
    m_topMargin = printing ? 4 * metrics.height() + 1 : metrics.height() * 3 / 2 + 1;
    if (!printing)
        m_barWidth = settings.barWidth;
    if (rect.height() < 50)
        return false;
    const int area = std::max(rect.height() - 3 * (m_lineHeight / 2) - m_topMargin, 0);
    m_halfHeight = area / 2;
    m_zero = m_topMargin + m_halfHeight;
    return rect.width() - m_leftMargin >= m_barWidth;
}

void CPlotTrigger::DrawGrid(QPainter& painter, const QRect& rect, const TriggerPlotSettings& settings, bool labels)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int halfAscent = metrics.ascent() / 2;
    if (labels) {
        painter.setPen(Qt::black);
        painter.drawText(0, m_topMargin - 3 * (m_lineHeight / 2) + metrics.ascent(), "Sec");
        painter.drawText(0, m_zero + halfAscent, "0.00");
        painter.drawText(0, m_zero + m_halfHeight + m_lineHeight + metrics.ascent() / 2, "mBar");
    }
    painter.setPen(Qt::black);
    painter.drawLine(m_leftMargin, m_zero, rect.width(), m_zero);
    const struct {
        double scale;
        int direction;
    } axes[] = {{settings.intervalScale, -1}, {settings.gunScale, 1}};
    for (const auto& [scale, direction] : axes) {
        const double step = GetNiceTickStep(0, scale, 5);
        if (!(step > 0))
            continue;
        for (double value = step; value <= scale * 1.0001; value += step) {
            const int y = m_zero + direction * static_cast<int>(m_halfHeight * value / scale);
            painter.setPen(Qt::blue);
            painter.drawLine(m_leftMargin, y, rect.width(), y);
            if (labels) {
                painter.setPen(Qt::black);
                const bool whole = direction > 0 && step > 100;
                painter.drawText(0, y + halfAscent, Latin1(fmt::sprintf(whole ? "%.0lf" : "%.2lf", value)));
            }
        }
    }
}

void CPlotTrigger::DrawBars(QPainter& painter, int origin, int slot, const TriggerRecord& record,
                            const TriggerPlotSettings& settings)
{
    const int left = origin + slot * m_barWidth + 2;
    const int right = origin + (slot + 1) * m_barWidth;
    if (right <= left)
        return;
    const int up =
        std::clamp(static_cast<int>(m_halfHeight * record.interval / settings.intervalScale), 0, m_halfHeight);
    const int down = std::clamp(static_cast<int>(m_halfHeight * record.gunMbar / settings.gunScale), 0, m_halfHeight);
    const QColor upColour = IsLateShot(record, settings) ? QColor(Qt::red) : QColor(Qt::blue);
    const QColor downColour = IsWeakGun(record, settings) ? QColor(Qt::red) : kGreen;
    if (up > 0)
        painter.fillRect(QRect(QPoint(left, m_zero - up), QPoint(right - 1, m_zero - 1)), upColour);
    if (down > 0)
        painter.fillRect(QRect(QPoint(left, m_zero + 1), QPoint(right - 1, m_zero + down)), downColour);
}

bool CPlotTrigger::Draw(QPainter& painter, const QRect& rect, std::span<const TriggerRecord> records,
                        const TriggerPlotSettings& settings)
{
    painter.save();
    painter.translate(rect.topLeft());
    QFont font("Times New Roman");
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(13);
    painter.setFont(font);
    const QRect local(0, 0, rect.width(), rect.height());
    const bool laidOut = LayOut(painter, local, false, settings);
    if (laidOut) {
        DrawGrid(painter, local, settings, true);
        const int capacity = Capacity(local, settings, m_leftMargin);
        for (int slot = 0; slot < capacity && slot < static_cast<int>(records.size()); ++slot)
            DrawBars(painter, m_leftMargin, slot, records[slot], settings);
    }
    painter.restore();
    return laidOut;
}

void CPlotTrigger::Print(QPainter& painter, const QRect& page, int dotsPerInch, std::span<const TriggerRecord> records,
                         const TriggerPlotSettings& settings, const std::string& heading,
                         const std::function<bool()>& newPage)
{
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPointSizeF(7.0);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    if (records.empty()) {
        painter.drawText(0, metrics.ascent(), "Must have at least one shot to print out Trigger traces");
        return;
    }
    m_barWidth = std::max(dotsPerInch / settings.barsPerInch, 3);
    const QRect local(0, 0, page.width(), page.height());
    if (!LayOut(painter, local, true, settings))
        return;
    painter.setPen(Qt::black);
    painter.drawText(250, metrics.ascent(), Latin1(heading));
    painter.drawText(250, m_lineHeight + metrics.ascent(), "Bar Up: Shot Interval, Bar Down: Gun Amplitude RMS");
    DrawGrid(painter, local, settings, true);

    // The strip of bars runs on from page to page: each page goes on where the last one ended.
    int origin = m_leftMargin;
    int lastLabelEnd = -1;
    std::size_t next = 0;
    while (next < records.size()) {
        int drawnOnPage = 0;
        for (std::size_t index = next; index < records.size(); ++index) {
            const int x = origin + static_cast<int>(index - next) * m_barWidth;
            if (x >= page.width() - m_barWidth)
                break;
            const QString label = Latin1(fmt::sprintf("%d", records[index].fileNumber));
            const int width = metrics.horizontalAdvance(label) + m_charWidth;
            if (x - width / 2 > lastLabelEnd && x < page.width() - width / 2) {
                painter.setPen(Qt::black);
                painter.drawText(x - width / 2, m_topMargin - m_lineHeight, label);
                lastLabelEnd = x + width / 2;
            }
            DrawBars(painter, origin, static_cast<int>(index - next), records[index], settings);
            ++drawnOnPage;
        }
        next += static_cast<std::size_t>(drawnOnPage);
        if (next >= records.size() || drawnOnPage == 0 || !newPage())
            break;
        origin = m_leftMargin;
        lastLabelEnd = -1;
        DrawGrid(painter, local, settings, false);
    }
}
