// The geophone test plot's picture: a band per parameter with a bar per channel from the band's reference line, the
// channel numbers above, and the read-out of the cursor's channel at the bottom.

#include "diagnostics/bounce_test/bounce_plot.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <fmt/printf.h>

#include <cmath>

namespace {

constexpr double kBarShare = 0.9;
constexpr double kNarrowestColumn = 2.0 / kBarShare;
constexpr double kAutoScale = 3; // an automatic band reaches this many references above its reference
constexpr double kReliabilityLow = 50, kReliabilityHigh = 150;
const QColor kBlue(0, 0, 255);

struct Band {
    BounceParam param;
    const char* caption;
    int display; // index of the cable set's display values; -1 for none
};
constexpr std::array<Band, 4> kFullBands{{{BounceParam::Frequency, "Freq. Hz", 0},
                                          {BounceParam::Damping, "Damping", 1},
                                          {BounceParam::Resistance, "R, Ohm", 2},
                                          {BounceParam::Sensitivity, "Sens.(V/cm/sec)", 3}}};
constexpr std::array<Band, 2> kShortBands{
    {{BounceParam::Resistance, "R, Ohm", 2}, {BounceParam::Reliability, "Test Reliability,%", -1}}};

struct Scale {
    double low = 0, high = 1, reference = 0.5;
    std::string bottom, top, middle;
};

Scale ScaleOf(const Band& band, const CableNumbers* display, double reference)
{
    Scale s;
    if (display && display->maximum < 1e10 &&
        !(display->value == 0 && display->minimum == 0 && display->maximum == 0) &&
        display->minimum != display->maximum) {
        s = {display->minimum,
             display->maximum,
             display->value,
             fmt::sprintf("%g", display->minimum),
             fmt::sprintf("%g", display->maximum),
             fmt::sprintf("%g", display->value)};
        if (band.param == BounceParam::Resistance)
            s.middle = "M";
    } else {
        switch (band.param) {
        case BounceParam::Frequency:
        case BounceParam::Sensitivity: {
            const char* middle = band.param == BounceParam::Frequency ? "%.1lf" : "%.3lf";
            s = {0,
                 (kAutoScale + 1) * reference,
                 reference,
                 "0.0",
                 fmt::sprintf("%.1lf", (kAutoScale + 1) * reference),
                 fmt::sprintf(middle, reference)};
            break;
        }
        case BounceParam::Damping: s = {0, 1, reference, "0.0", "1.0", fmt::sprintf("%.1lf", reference)}; break;
        case BounceParam::Resistance:
            s = {0,  (kAutoScale + 1) * reference, reference, "0", fmt::sprintf("%.0lf", (kAutoScale + 1) * reference),
                 "M"};
            break;
        case BounceParam::Reliability:
            s = {kReliabilityLow,
                 kReliabilityHigh,
                 reference,
                 fmt::sprintf("%.0lf%%", kReliabilityLow),
                 "",
                 fmt::sprintf("%.0lf%%", reference >= kReliabilityLow ? reference : 100.0)};
            break;
        }
    }
    if (!(s.high > s.low)) {
        s.low = 0;
        s.high = 1;
    }
    if (!(s.reference >= s.low && s.reference <= s.high))
        s.reference = (s.low + s.high) / 2;
    return s;
}

} // namespace

void CPlotLineRudTest::MoveCursor(int steps)
{
    int last = 0;
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].state != State::Untested)
            ++last;
    m_cursor = std::clamp(m_cursor + steps, 0, std::max(last - 1, 0));
}

std::string CPlotLineRudTest::StatusText() const
{
    if (m_noGeophones || m_tests == 0)
        return "CAN NOT DETECT ANY GEOPHONES!";
    int column = 0;
    const Channel* shown = nullptr;
    int number = 0;
    for (std::size_t i = 0; i < m_channels.size() && !shown; ++i) {
        if (m_channels[i].state == State::Untested)
            continue;
        if (column++ == m_cursor) {
            shown = &m_channels[i];
            number = static_cast<int>(i) + 1;
        }
    }
    std::string text = fmt::sprintf("Total tests %d, Test displayed %d, ch#%d: ", m_tests, m_tests, number);
    if (!shown)
        return text;
    const Channel& c = *shown;
    using enum BounceParam;
    const auto mark = [&](BounceParam p) { return (c.failedBits & (1 << static_cast<int>(p))) != 0 ? '*' : ' '; };
    const auto value = [&](BounceParam p) { return c.value[Index(p)]; };
    switch (c.state) {
    case State::Untested: break;
    case State::NotInterpretable:
        text += fmt::sprintf("CAN NOT INTERPRET CHANNEL%s", c.clipped ? "(CLIPPED)" : "");
        break;
    case State::Open:
        text += "OPEN CHANNEL ";
        text += m_options.fullDisplay ? fmt::sprintf("R=%.0lf Ohm%c", value(Resistance), mark(Resistance))
                                      : fmt::sprintf("Resistance=%.0lf Ohm ", value(Resistance));
        break;
    case State::Geophone:
        if (m_options.fullDisplay) {
            text += fmt::sprintf("f=%.1lfHz%c ", value(Frequency), mark(Frequency));
            text += fmt::sprintf("h=%.3lf%c ", value(Damping), mark(Damping));
            text += fmt::sprintf("R=%.0lfohm%c ", value(Resistance), mark(Resistance));
            text += fmt::sprintf("Sensitivity=%.3lf(V/cm/sec) ", value(Sensitivity));
            text += fmt::sprintf("Reliability=%.1lf%%%c ", value(Reliability), mark(Reliability));
        } else {
            text += fmt::sprintf("Resistance=%.0lf Ohm ", value(Resistance));
            text += fmt::sprintf("Reliability=%.1lf %% ", value(Reliability));
            text += fmt::sprintf("f=%.1lf Hz", value(Frequency));
        }
        break;
    }
    return text;
}

bool CPlotLineRudTest::Draw(QPainter& painter, const QRect& rect) const
{
    if (!HasResults())
        return false;
    QFont font("Times New Roman");
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics metrics(font, painter.device());
    const int lineHeight = metrics.height() + metrics.leading();
    const int ascent = metrics.ascent();

    std::vector<int> columns; // channel indexes, in channel order
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].state != State::Untested)
            columns.push_back(static_cast<int>(i));

    // The captions stand on their side in the left margin, beside the scale's labels.
    const double left = std::max(50, lineHeight + metrics.horizontalAdvance("00000") + 6);
    const double top = 2.0 * lineHeight;
    const double width = rect.width() - left;
    double column = width / (static_cast<double>(columns.size()) + 1);
    double halfWidth = column * kBarShare * 0.5;
    std::size_t shown = columns.size();
    if (halfWidth <= 1) {
        column = kNarrowestColumn;
        halfWidth = 1;
        shown = std::min(shown, static_cast<std::size_t>(std::max(width / column - 1, 0.0)));
    }
    const std::span<const Band> bands =
        m_options.fullDisplay ? std::span<const Band>(kFullBands) : std::span<const Band>(kShortBands);
    const double bandHeight = (rect.height() - 2.0 * lineHeight - top - 1) / static_cast<double>(bands.size());
    if (bandHeight <= 0 || column <= 0)
        return false;
    const auto x = [&](std::size_t i) { return left + (static_cast<double>(i) + 1) * column; };
    const auto blue = [&](int index) { return m_options.blueEvery > 0 && (index + 1) % m_options.blueEvery == 0; };

    // Channel numbers over their columns, where they do not run into the one before.
    double freeFrom = left;
    for (std::size_t i = 0; i < shown && !m_noGeophones; ++i) {
        const QString number = QString::number(columns[i] + 1);
        const double w = metrics.horizontalAdvance(number);
        const double at = x(i) - w / 2;
        if (at < freeFrom)
            continue;
        painter.setPen(blue(columns[i]) ? kBlue : QColor(Qt::black));
        painter.drawText(QPointF(at, ascent), number);
        freeFrom = at + w + metrics.averageCharWidth();
    }

    QFont captionFont("Arial");
    captionFont.setPointSize(9);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        const std::size_t p = Index(band.param);
        const CableNumbers* display =
            band.display >= 0 ? &m_options.display[static_cast<std::size_t>(band.display)] : nullptr;
        const Scale scale = ScaleOf(band, display, m_reference[p].value);
        const QRectF area(left, top + static_cast<double>(b) * bandHeight, width, bandHeight - 2);
        const auto y = [&](double value) {
            const double share = (value - scale.low) / (scale.high - scale.low);
            return area.bottom() - std::clamp(share, 0.0, 1.0) * area.height();
        };
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        const double referenceY = y(scale.reference);
        painter.drawLine(QPointF(area.left(), referenceY), QPointF(area.right(), referenceY));
        const auto label = [&](const std::string& text, double at) {
            const QString s = QString::fromStdString(text);
            painter.drawText(QPointF(left - 3 - metrics.horizontalAdvance(s), at), s);
        };
        label(scale.top, area.top() + ascent);
        label(scale.bottom, area.bottom() - 2);
        label(scale.middle, referenceY + ascent / 2.0);
        painter.save();
        painter.setFont(captionFont);
        painter.translate(lineHeight * 0.8, area.center().y());
        painter.rotate(-90);
        const QString caption(band.caption);
        painter.drawText(QPointF(-QFontMetrics(captionFont).horizontalAdvance(caption) / 2.0, 0), caption);
        painter.restore();
        if (m_noGeophones)
            continue;

        for (std::size_t i = 0; i < shown; ++i) {
            const Channel& c = m_channels[static_cast<std::size_t>(columns[i])];
            const double barLeft = x(i) - halfWidth;
            const bool open = c.state == State::Open;
            if (c.state == State::NotInterpretable || (open && band.param != BounceParam::Resistance)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QBrush(Qt::red, Qt::HorPattern));
                painter.drawRect(QRectF(barLeft, area.top(), 2 * halfWidth, area.height()));
                continue;
            }
            double value = c.value[p];
            if (band.param == BounceParam::Resistance)
                value = scale.reference + value - (m_trendSlope * c.position + m_trendIntercept);
            const double valueY = std::isnan(value) ? referenceY : y(value);
            const bool failed = (c.failedBits & (1 << p)) != 0;
            const bool unreliable = (c.failedBits & (1 << Index(BounceParam::Reliability))) != 0 && !open;
            const QColor colour = m_options.fullDisplay && failed && !unreliable ? QColor(Qt::red)
                                  : blue(columns[i])                             ? kBlue
                                                                                 : QColor(Qt::black);
            painter.setPen(colour);
            painter.setBrush(colour);
            painter.drawRect(QRectF(QPointF(barLeft, std::min(referenceY, valueY)),
                                    QPointF(barLeft + 2 * halfWidth, std::max(referenceY, valueY))));
        }
    }

    // The cursor's column, and its read-out in a white box at the bottom left.
    const double bandsBottom = top + static_cast<double>(bands.size()) * bandHeight;
    if (!m_noGeophones && static_cast<std::size_t>(m_cursor) < shown) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(QPointF(x(static_cast<std::size_t>(m_cursor)), top),
                         QPointF(x(static_cast<std::size_t>(m_cursor)), bandsBottom));
    }
    const QString status = QString::fromStdString(StatusText());
    const QRectF box(2, rect.height() - 1.5 * lineHeight, metrics.horizontalAdvance(status) + 8, lineHeight + 2);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, status);
    return true;
}
