#include "display/gather/gather_plot.h"

#include "display/plot/annotation.h"
#include "model/params/params.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace {

template <class T>
T Positive(T value, T otherwise)
{
    return value > 0 ? value : otherwise;
}

// The gather's own AGC: each sample over the mean magnitude of the samples within half a window of it, on a scale
// of 2^22. Samples before the first whose mean reaches past the mute threshold are muted.
void GatherAgc(std::span<const float> in, std::span<float> out, int window, int threshold)
{
    const auto size = static_cast<std::ptrdiff_t>(in.size());
    const std::ptrdiff_t half = std::max(window / 2, 0);
    double sum = 0;
    std::ptrdiff_t count = 0;
    for (std::ptrdiff_t k = 0; k <= std::min(half, size - 1); ++k) {
        sum += std::abs(in[static_cast<std::size_t>(k)]);
        ++count;
    }
    bool open = false;
    for (std::ptrdiff_t k = 0; k < size; ++k) {
        if (k > 0) {
            if (k + half < size) {
                sum += std::abs(in[static_cast<std::size_t>(k + half)]);
                ++count;
            }
            if (k - half - 1 >= 0) {
                sum -= std::abs(in[static_cast<std::size_t>(k - half - 1)]);
                --count;
            }
        }
        const double mean = (1.0 + sum) / static_cast<double>(std::max<std::ptrdiff_t>(count, 1));
        open = open || mean > threshold;
        out[static_cast<std::size_t>(k)] =
            open ? static_cast<float>(in[static_cast<std::size_t>(k)] * 4194304.0 / mean) : 0.0f;
    }
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

GatherPlotSettings GatherPlotSettingsOf(const CParams& p, int n)
{
    const auto i = static_cast<std::size_t>(std::clamp(n, 0, kMaxGatherWindows - 1));
    const GatherPlotSettings defaults;
    GatherPlotSettings s;
    s.startTime = p.m_fGatherStartTime[i];
    s.endTime = p.m_fGatherEndTime[i];
    s.gainStyle = static_cast<GatherGainStyle>(std::clamp(p.m_GatherGainStyle[i], 0, 2));
    s.traceStyle = p.m_GatherTraceStyle[i];
    s.agcWindow = p.m_GatherAgcWindow[i] >= 5 && p.m_GatherAgcWindow[i] <= 1000 ? p.m_GatherAgcWindow[i] : 100;
    s.agcThreshold = p.m_GatherAgcThreshold[i];
    s.overlap = std::clamp(p.m_GatherNormalizeOverlap[i], 0, 100);
    s.traceWidth = Positive(p.m_GatherTraceWidth[i], defaults.traceWidth);
    s.displayGainDb = p.m_GatherGain[i];
    s.tracesPerInch = Positive(p.m_GatherTracesPerInch[i], defaults.tracesPerInch);
    s.displayFilter = p.m_bGatherDisplayFilter[i];
    s.highCut = p.m_iGatherHighCut[i];
    s.lowCut = p.m_iGatherLowCut[i];
    s.notch = p.m_iGatherNotch[i];
    s.rollOffDb = p.m_GatherFilterRolloffNdx[i] == 1 && !p.IsMarine() ? 48 : 24;
    s.bruteStack = p.m_bGatherBruteStack[i] && !p.m_bCrosswellSurvey;
    return s;
}

int PreampEqualisationDb(float millivoltsPerCount)
{
    // The factor of each preamp gain, and what brings a trace of that gain to the level of one at 36 dB. A factor
    // is matched to the nearest, on the scale of dB, so that one a little off still finds its own gain.
    constexpr std::pair<double, int> kGains[] = {{0.0026974, 36}, {0.00067536, 24}, {0.00016985, 12}, {0.000042704, 0}};
    if (!(millivoltsPerCount > 0))
        return 0;
    const double logFactor = std::log(millivoltsPerCount);
    const auto nearest = std::ranges::min_element(kGains, {}, [logFactor](const std::pair<double, int>& gain) {
        return std::abs(std::log(gain.first) - logFactor);
    });
    return nearest->second;
}

int CPlotGather::Capacity(const QRect& rect, const GatherPlotSettings& settings, int leftMargin)
{
    return std::max((rect.width() - leftMargin) / std::max(settings.traceWidth, 1), 1);
}

void CPlotGather::DesignFilters(int intervalNs, const GatherPlotSettings& s)
{
    const Design wanted{intervalNs, s.highCut, s.lowCut, s.notch, s.rollOffDb};
    if (wanted == m_designed)
        return;
    m_highCut = DesignHighCutFilter(intervalNs, s.highCut, s.rollOffDb);
    m_lowCut = DesignLowCutFilter(intervalNs, s.lowCut, s.rollOffDb);
    m_notch = DesignNotchFilter(intervalNs, s.notch);
    m_designed = wanted;
}

std::vector<int> CPlotGather::TraceRows(const GatherTrace& trace, const GatherPlotSettings& s, int equalisationDb,
                                        int areaHeight, int spacing)
{
    std::vector<int> rows;
    const auto size = static_cast<int>(trace.samples.size());
    if (size <= 0 || trace.intervalNs <= 0 || areaHeight <= 0 || !(s.endTime > s.startTime))
        return rows;
    const double interval = trace.intervalNs / 1e9;
    int first = static_cast<int>((s.startTime - trace.delaySec) / interval);
    int last = static_cast<int>((s.endTime - trace.delaySec) / interval);
    last = std::min(last, size - 1);
    first = std::max(first, 0);
    if (last < first) {
        first = 0;
        last = size - 1;
    }
    const int agcWindow = std::min(s.agcWindow, last - first);

    std::vector<float> processed(trace.samples.begin() + first, trace.samples.begin() + last + 1);
    if (s.displayFilter) {
        DesignFilters(trace.intervalNs, s);
        for (const RecursiveFilter* filter : {&m_highCut, &m_lowCut, &m_notch})
            if (filter->Order() > 0)
                filter->Apply(processed, processed);
    }
    if (s.gainStyle == GatherGainStyle::Agc) {
        const std::vector<float> in = processed;
        GatherAgc(in, processed, agcWindow, s.agcThreshold);
    }

    // Samples per pixel row; a trace that starts after the window's start begins that many rows lower.
    const double perRow = (s.endTime - s.startTime) / interval / areaHeight;
    // Times are floats: a delay of a whole number of rows is not to lose one to their rounding.
    const int skipped =
        trace.delaySec > s.startTime ? static_cast<int>((trace.delaySec - s.startTime) / interval / perRow + 1e-6) : 0;
    const int count = static_cast<int>((last - first + 1) / perRow);
    if (count < 1)
        return rows;
    std::vector<double> means;
    means.reserve(static_cast<std::size_t>(count));
    double end = 0;
    int from = 0;
    for (int row = 0; row < count; ++row) {
        end += perRow;
        const int to = std::min(static_cast<int>(end), static_cast<int>(processed.size()));
        double sum = 0;
        for (int k = from; k < to; ++k)
            sum += processed[static_cast<std::size_t>(k)];
        // A row narrower than a sample takes the next sample's value.
        const double mean =
            to > from ? sum / (to - from)
                      : processed[static_cast<std::size_t>(std::min(from, static_cast<int>(processed.size()) - 1))];
        means.push_back(mean);
        from = std::max(from, to);
        if (to >= static_cast<int>(processed.size()))
            break;
    }
    rows.assign(static_cast<std::size_t>(skipped), 0);
    if (s.gainStyle == GatherGainStyle::Fixed) {
        const double factor = std::pow(2.0, (equalisationDb + s.displayGainDb) / 6.0 + 6) / 4294967296.0;
        for (const double mean : means)
            rows.push_back(static_cast<int>(mean * factor));
    } else {
        double divisor = 1.0;
        for (const double mean : means)
            divisor = std::max(divisor, std::abs(mean));
        const int reach = (s.overlap + 2) * spacing / 2;
        for (const double mean : means)
            rows.push_back(static_cast<int>(mean * reach / divisor));
    }
    return rows;
}

bool CPlotGather::Draw(QPainter& painter, const QRect& rect, std::span<const GatherTrace> traces,
                       const GatherPlotSettings& s, int equalisationDb, int spacing, const std::string& header)
{
    painter.save();
    painter.translate(rect.topLeft());
    const bool printing = !header.empty();
    QFont font(printing ? "Arial" : "Times New Roman");
    font.setStyleHint(printing ? QFont::SansSerif : QFont::Serif);
    if (printing) {
        font.setBold(true);
        font.setPointSizeF(7.0);
    } else {
        font.setPixelSize(13);
    }
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height() + metrics.leading();
    const int charWidth = std::max(metrics.averageCharWidth(), 1);
    const int labelWidth = metrics.horizontalAdvance(Latin1(fmt::sprintf("%.2lf", s.endTime)));
    m_topMargin = printing ? 4 * metrics.height() : metrics.height();
    m_leftMargin = charWidth + labelWidth + spacing;
    const int area = rect.height() - line / 2 - m_topMargin;
    if (rect.height() < 50 || area <= 0) {
        painter.restore();
        return false;
    }
    if (printing) {
        painter.setPen(Qt::black);
        painter.drawText(250, metrics.ascent(), Latin1(header));
        const std::string gain = s.gainStyle == GatherGainStyle::Agc
                                     ? fmt::sprintf("AGC is on. Window is %d samples", s.agcWindow)
                                 : s.gainStyle == GatherGainStyle::Fixed
                                     ? fmt::sprintf("Display gain is %d for all traces.", s.displayGainDb)
                                     : std::string("Normalization is on.  Gain varies for each trace");
        painter.drawText(250, line + metrics.ascent(), Latin1(gain));
    }
    if (traces.empty()) {
        if (printing)
            painter.drawText(0, m_topMargin + metrics.ascent(),
                             "Must have at least one shot to print out gather traces");
        painter.restore();
        return printing;
    }

    // The time grid, with its times at the left.
    const double span = s.endTime - s.startTime;
    const double step = GetNiceTickStep(s.startTime, s.endTime, 10);
    if (span > 0 && step > 0) {
        for (double t = std::ceil(s.startTime / step) * step; t <= s.endTime + step * 1e-6; t += step) {
            const int y = m_topMargin + static_cast<int>((t - s.startTime) / span * area);
            painter.setPen(Qt::blue);
            painter.drawLine(m_leftMargin - spacing / 2, y, rect.width(), y);
            painter.drawText(0, y + metrics.ascent() / 2, Latin1(fmt::sprintf("%.2lf", t)));
        }
    }

    int lastLabelEnd = -1;
    std::vector<QPoint> points;
    for (std::size_t slot = 0; slot < traces.size(); ++slot) {
        const GatherTrace& trace = traces[slot];
        const int x = m_leftMargin + static_cast<int>(slot) * spacing;
        if (x > rect.width())
            break;
        const QString label = Latin1(fmt::sprintf("%d", trace.fileNumber));
        const int width = metrics.horizontalAdvance(label);
        if (x - width / 2 > lastLabelEnd && x + width / 2 < rect.width()) {
            painter.setPen(Qt::black);
            painter.drawText(x - width / 2, m_topMargin - line + metrics.ascent() - 2, label);
            painter.drawLine(x, m_topMargin - 3, x, m_topMargin);
            lastLabelEnd = x + width / 2 + charWidth;
        }
        const std::vector<int> rows = TraceRows(trace, s, equalisationDb, area, spacing);
        if (rows.size() < 3)
            continue;
        painter.setPen(Qt::black);
        points.clear();
        for (std::size_t row = 0; row + 1 < rows.size(); ++row)
            points.emplace_back(x + rows[row], m_topMargin + static_cast<int>(row));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        if (s.traceStyle == 0)
            for (const QPoint& point : points)
                if (point.x() > x)
                    painter.drawLine(point, QPoint(x, point.y()));
    }
    painter.restore();
    return true;
}
