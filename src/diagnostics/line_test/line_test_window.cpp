#include "diagnostics/line_test/line_test_window.h"

#include "model/record/seis_data.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <fmt/printf.h>

namespace {

constexpr double kFullScale = 10.0;
constexpr double kBarShare = 0.9;
constexpr double kNarrowestColumn = 2.0 / kBarShare;
const QColor kTens(0, 0, 255);

// Over these a channel is marked in the report.
constexpr float kMatchLimit = 100.0f;
constexpr float kNoiseLimit = 10.0f;

// Where the bars go: one column per judged trace, two rows of two bands.
struct Layout {
    double left = 0;
    double column = 0;
    double halfWidth = 0;
    double band = 0;
    double firstBase = 0;
    double secondBase = 0;
    int lineHeight = 0;
    int shown = 0;
    double X(int i) const { return left + (i + 1) * column; }
};

std::optional<Layout> LayOut(const QRect& rect, const QFontMetrics& metrics, int traces)
{
    if (traces <= 0)
        return std::nullopt;
    Layout l;
    l.lineHeight = metrics.height() + metrics.leading();
    l.left = 2.0 * metrics.averageCharWidth();
    const double top = 2.0 * l.lineHeight;
    const double width = rect.width() - l.left;
    l.shown = traces;
    l.column = width / (traces + 1);
    if (l.column <= 0)
        return std::nullopt;
    l.halfWidth = l.column * kBarShare * 0.5;
    if (l.halfWidth <= 1) {
        l.column = kNarrowestColumn;
        l.halfWidth = 1;
        l.shown = std::min(traces, static_cast<int>(width / l.column) - 1);
    }
    l.band = (rect.height() - 2.0 * l.lineHeight - top - 1) / 4;
    if (l.band <= 0 || l.shown <= 0)
        return std::nullopt;
    l.firstBase = top + l.band;
    l.secondBase = top + 3 * l.band + l.lineHeight;
    return l;
}

double BarLength(float value, double band)
{
    return std::min(static_cast<double>(value) * band / kFullScale, band);
}

} // namespace

LineTestWindow::LineTestWindow(DisplayView& view, int channels, std::function<void()> processed)
    : DisplayWindow(view, "LineTest"), m_match(channels), m_processed(std::move(processed))
{}

LineTestWindow::~LineTestWindow()
{
    Stop();
}

int LineTestWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    // The previous record goes back to the pool here: the window holds only what it shows.
    m_record = std::move(message.record);
    if (m_record) {
        const CSeisData& record = *m_record;
        const auto lock = record.Lock();
        std::vector<LineMatch::Trace> traces;
        const int count = std::min(record.m_nChannels, record.AllocatedChannels());
        for (int t = 0; t < count; ++t)
            if (record.IsChannelPresent(t))
                traces.push_back({record.GetChannelNumber(t), record.GetTraceData(t)});
        LineMatch::Times times{.start = record.TimeToSample(0.002)};
        for (std::size_t i = 0; i < times.probes.size(); ++i)
            times.probes[i] = record.TimeToSample(0.004 * static_cast<double>(i + 1));
        const std::scoped_lock published(m_publicLock);
        m_match.Process(traces, times);
        m_hasRecord = true;
        m_cursor = std::clamp(m_cursor, 0, std::max(static_cast<int>(m_match.Results().size()) - 1, 0));
    }
    Invalidate();
    if (m_processed)
        m_processed();
    return 0;
}

int LineTestWindow::OnCommand(DisplayCommand& command)
{
    if (const auto* scroll = std::get_if<DisplayCmd::ScrollTraces>(&command)) {
        using To = DisplayCmd::ScrollTraces::To;
        MoveCursor(scroll->to == To::Back ? -1 : scroll->to == To::Forward ? 1 : 0);
        return 1;
    }
    if (std::holds_alternative<DisplayCmd::Redraw>(command)) {
        Invalidate();
        return 1;
    }
    return 0;
}

void LineTestWindow::MoveCursor(int steps)
{
    {
        const std::scoped_lock published(m_publicLock);
        const int last = static_cast<int>(m_match.Results().size()) - 1;
        m_cursor = std::clamp(m_cursor + steps, 0, std::max(last, 0));
    }
    Invalidate();
}

LineTestWindow::Shown LineTestWindow::Current() const
{
    const std::scoped_lock published(m_publicLock);
    return {.results = m_match.Results(),
            .allOpen = m_match.AllOpen(),
            .hasRecord = m_hasRecord,
            .cursor = m_cursor,
            .status = StatusText()};
}

// Under the public lock.
std::string LineTestWindow::StatusText() const
{
    if (!m_hasRecord)
        return {};
    if (m_match.AllOpen())
        return "ALL CHANNELS ARE OPEN";
    const auto& results = m_match.Results();
    if (results.empty())
        return {};
    const auto& r = results[static_cast<std::size_t>(m_cursor)];
    if (!r.connected)
        return fmt::sprintf("CHANNEL %3d IS OPEN", r.channel);
    return fmt::sprintf("CHANNEL %3d  MATCH %5.2f %5.2f  NOISE %5.2f %5.2f", r.channel, r.match, r.devMatch, r.noise,
                        r.devNoise);
}

std::vector<std::string> LineTestWindow::ReportLines() const
{
    const std::scoped_lock published(m_publicLock);
    if (!m_hasRecord)
        return {};
    std::vector<std::string> lines{"REPORT FOR LINE TEST:\n\n", "(MATCH,DEV MATCH) AND (NOISE,DEV NOISE) ARE:\n"};
    for (const auto& r : m_match.Results()) {
        if (!r.connected) {
            lines.push_back(fmt::sprintf("CH.#%d : * THIS IS AN OPEN CHANNEL *\n", r.channel));
            continue;
        }
        const bool marked =
            r.match > kMatchLimit || r.noise > kNoiseLimit || r.devMatch > kMatchLimit || r.devNoise > kNoiseLimit;
        lines.push_back(fmt::sprintf("CH.#%d : ( %.2f, %.2f ), ( %.2f, %.2f )%s", r.channel, r.match, r.devMatch,
                                     r.noise, r.devNoise, marked ? " *\n" : "\n"));
    }
    return lines;
}

bool LineTestWindow::Paint(QPainter& painter, const QRect& rect)
{
    const Shown shown = Current();
    if (!shown.hasRecord)
        return false;
    QFont font("Times New Roman");
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics metrics(font, painter.device());
    const auto layout = LayOut(rect, metrics, static_cast<int>(shown.results.size()));
    if (!layout)
        return false;
    const Layout& l = *layout;
    const int ascent = metrics.ascent();

    // Labels: channel numbers over their columns where they do not run into the one before.
    painter.setPen(Qt::black);
    painter.drawText(QPointF(2, ascent), "Channel:");
    double freeFrom = metrics.horizontalAdvance("Channel:") + 2;
    for (int i = 0; i < l.shown; ++i) {
        const QString number = QString::number(shown.results[static_cast<std::size_t>(i)].channel);
        const double width = metrics.horizontalAdvance(number);
        const double x = l.X(i) - width / 2;
        if (x < freeFrom + width)
            continue;
        painter.setPen(shown.results[static_cast<std::size_t>(i)].channel % 10 == 0 ? kTens : Qt::black);
        painter.drawText(QPointF(x, l.lineHeight + ascent), number);
        freeFrom = x + width;
    }
    painter.setPen(Qt::black);
    for (const auto& [base, above, below] : {std::tuple{l.firstBase, "A", "B"}, std::tuple{l.secondBase, "C", "D"}}) {
        painter.drawText(QPointF(2, base - 2), above);
        painter.drawText(QPointF(2, base + ascent), below);
        painter.drawLine(QPointF(l.left, base), QPointF(rect.width(), base));
    }

    // The read-out of the cursor's channel on the bottom line.
    const QString status = QString::fromStdString(shown.status);
    painter.drawText(QRectF(0, rect.height() - l.lineHeight, rect.width(), l.lineHeight), Qt::AlignCenter, status);
    if (shown.allOpen)
        return true;

    // The bars: MATCH up and NOISE down from the first base, their deviations likewise from the second; an open
    // line fills its column with red hatching.
    for (int i = 0; i < l.shown; ++i) {
        const auto& r = shown.results[static_cast<std::size_t>(i)];
        const double x = l.X(i) - l.halfWidth;
        const double w = 2 * l.halfWidth;
        if (!r.connected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(Qt::red, Qt::HorPattern));
            painter.drawRect(QRectF(x, l.firstBase - l.band, w, 2 * l.band));
            painter.drawRect(QRectF(x, l.secondBase - l.band, w, 2 * l.band));
            continue;
        }
        const QColor colour = r.channel % 10 == 0 ? kTens : QColor(Qt::black);
        painter.setPen(colour);
        painter.setBrush(colour);
        const double match = BarLength(r.match, l.band);
        const double noise = BarLength(r.noise, l.band);
        const double devMatch = BarLength(r.devMatch, l.band);
        const double devNoise = BarLength(r.devNoise, l.band);
        painter.drawRect(QRectF(x, l.firstBase - match, w, match));
        painter.drawRect(QRectF(x, l.firstBase, w, noise));
        painter.drawRect(QRectF(x, l.secondBase - devMatch, w, devMatch));
        painter.drawRect(QRectF(x, l.secondBase, w, devNoise));
    }
    return true;
}
