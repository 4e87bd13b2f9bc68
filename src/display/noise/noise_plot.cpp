#include "display/noise/noise_plot.h"

#include "core/files/file_helpers.h"
#include "display/plot/annotation.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "model/shot/noise_report.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <optional>

namespace {

// Bars closer than this run into each other: a narrow window shows only the first of them.
constexpr double kNarrowestPitch = 2.2222222222222223;
const QColor kTeal(0, 128, 128);

bool InHiddenAuxGroup(int channel, const CParams& params)
{
    const int first = params.m_FirstAuxChanl;
    return !params.m_bNoiseDisplayAux && first > 0 && channel >= first && channel < first + 4;
}

double MillivoltThreshold(const CParams& params)
{
    return static_cast<double>(params.m_fNoisePeakThresholdInMicroBar) *
           params.m_fHydroPhoneSensitivityMilliVoltPerMicroBar;
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::vector<int> NoiseBarTraces(const CSeisData& record, const CParams& params)
{
    std::vector<int> traces = NoiseWindowTraces(record, params);
    std::erase_if(traces, [&](int trace) { return InHiddenAuxGroup(record.GetChannelNumber(trace), params); });
    return traces;
}

int CountNoisyTraces(const CSeisData& record, const CParams& params)
{
    const std::vector<int> shown = NoiseBarTraces(record, params);
    if (shown.empty())
        return 0;
    const double threshold = MillivoltThreshold(params);
    int noisy = 0;
    for (int trace = shown.front(); trace < record.m_nChannels; ++trace) {
        if (record.GetChannelNumber(trace) > params.m_uiNoiseMaxChannel)
            break;
        if (record.GetChannelNoiseLevel(trace) > threshold)
            ++noisy;
    }
    return noisy;
}

void CPlotNoise::SetPrinting(bool printing, bool thermal, bool wideThermal)
{
    m_bPrinting = printing;
    m_bThermal = thermal;
    m_bWideThermal = wideThermal;
}

bool CPlotNoise::LayOut(const QRect& rect, int traces, int lineHeight, int charWidth)
{
    m_lineHeight = lineHeight;
    m_charWidth = charWidth;
    m_topMargin = m_bPrinting ? 2 * lineHeight : lineHeight;
    Layout l;
    l.leftMargin = 11 * charWidth;
    const int usable = rect.width() - l.leftMargin - 5;
    l.bars = traces;
    l.pitch = traces > 0 ? static_cast<double>(usable) / traces : 0;
    l.halfWidth = l.pitch / 2;
    if (!(l.pitch > 0))
        return false;
    if (l.halfWidth <= 1) {
        l.pitch = kNarrowestPitch;
        l.halfWidth = 1;
        l.bars = std::min(traces, static_cast<int>(usable / kNarrowestPitch) - 1);
        if (l.bars <= 0)
            return false;
    }
    l.baseline = rect.height() - lineHeight / 2 - lineHeight - (m_bPrinting ? 100 : 0);
    l.areaHeight = l.baseline - lineHeight / 2 - m_topMargin - 1;
    if (l.areaHeight <= 0)
        return false;
    m_layout = l;
    return true;
}

void CPlotNoise::DrawAxes(QPainter& painter, const QRect& rect, const CSeisData& record, const CParams& params,
                          const std::vector<int>& traces)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int halfAscent = metrics.ascent() / 2;
    painter.setPen(Qt::blue);
    if (m_bPrinting)
        painter.drawText(0, m_topMargin - 2 * m_lineHeight + metrics.ascent(),
                         Latin1(fmt::sprintf("File Number: %4d", record.m_nFileNumber)));
    painter.drawText(0, m_layout.baseline + m_lineHeight / 2 + metrics.ascent(), "Channel:");
    painter.drawText(0, m_topMargin - m_lineHeight + metrics.ascent(), Latin1("\265bar:"));

    std::optional<int> lastEnd;
    for (int bar = 0; bar < m_layout.bars; ++bar) {
        const QString label = Latin1(fmt::sprintf("%d", record.GetChannelNumber(traces[bar])));
        const int width = metrics.horizontalAdvance(label);
        const int left = BarCentre(bar) - width / 2;
        if (lastEnd && left <= *lastEnd + width)
            continue;
        painter.drawText(left, m_layout.baseline + m_lineHeight / 2 + metrics.ascent(), label);
        lastEnd = left + width;
    }

    const double scale = params.m_fNoiseScale;
    if (!(scale > 0))
        return;
    const double step = GetNiceTickStep(0, scale, 10);
    if (!(step > 0))
        return;
    for (double value = scale; value >= -0.0001; value -= step) {
        const int y = m_layout.baseline - static_cast<int>(value * m_layout.areaHeight / scale);
        painter.drawLine(m_layout.leftMargin, y, rect.width(), y);
        painter.drawText(0, y + halfAscent, Latin1(fmt::sprintf("%.4lf", value)));
    }
}

void CPlotNoise::DrawBars(QPainter& painter, const CSeisData& record, const CParams& params,
                          const std::vector<int>& traces)
{
    const double threshold = MillivoltThreshold(params);
    const double sensitivity = params.m_fHydroPhoneSensitivityMilliVoltPerMicroBar;
    const double scale = params.m_fNoiseScale;
    const double tallest = m_layout.areaHeight + 1.5 * m_lineHeight;
    for (int bar = 0; bar < m_layout.bars; ++bar) {
        const int trace = traces[bar];
        const double level = record.GetChannelNoiseLevel(trace);
        QColor colour = Qt::black;
        if (level > threshold)
            colour = Qt::red;
        else if (record.m_ChannelFlags[trace] & ChannelFlag::kAux)
            colour = kTeal;
        const double microbar = sensitivity > 0 ? level / sensitivity : 0;
        const double height = scale > 0 ? std::clamp(m_layout.areaHeight * microbar / scale, 0.0, tallest) : 0;
        const double centre = m_layout.leftMargin + m_layout.pitch * bar + m_layout.halfWidth;
        const int left = static_cast<int>(centre - m_layout.halfWidth + 1);
        const int right = static_cast<int>(centre + m_layout.halfWidth);
        const int top = m_layout.baseline - static_cast<int>(height);
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawRect(QRect(QPoint(left, top), QPoint(std::max(right - 1, left), m_layout.baseline - 1)));
    }
    painter.setBrush(Qt::NoBrush);
}

bool CPlotNoise::Draw(QPainter& painter, const QRect& rect, const CSeisData& record, const CParams& params)
{
    painter.save();
    painter.translate(rect.topLeft());
    QFont font(m_bPrinting ? "Arial" : "Times New Roman");
    font.setStyleHint(m_bPrinting ? QFont::SansSerif : QFont::Serif);
    if (m_bPrinting) {
        font.setBold(true);
        font.setPointSizeF(m_bThermal ? 6.0 : 7.0);
    } else {
        font.setPixelSize(13);
    }
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect local(0, 0, rect.width(), rect.height());
    const std::vector<int> traces = NoiseBarTraces(record, params);
    const bool laidOut =
        !traces.empty() && LayOut(local, static_cast<int>(traces.size()), metrics.height() + metrics.leading(),
                                  std::max(metrics.averageCharWidth(), 1));
    if (laidOut) {
        DrawAxes(painter, local, record, params, traces);
        if (!record.IsEmpty())
            DrawBars(painter, record, params, traces);
    }
    painter.restore();
    return laidOut;
}

void CPlotNoise::DrawNoiseTestPages(QPainter& painter, const QRect& page, const CSeisData& record,
                                    const CParams& params, const std::function<bool()>& newPage)
{
    if (!newPage())
        return;
    painter.save();
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(10.0);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height() + metrics.leading();
    const int charWidth = std::max(metrics.averageCharWidth(), 1);
    const std::tm time = record.GetLocalTime();
    const std::string survey = GetPathFileName(params.m_LogFileName);
    const std::string header[] = {
        fmt::sprintf("Noise Test (File Number: %d)", record.m_nFileNumber),
        fmt::sprintf("Survey: %s", survey.substr(0, survey.find('.'))),
        fmt::sprintf("Line Number: %d", params.m_iLineNumber),
        fmt::sprintf("Date: %.2d/%.2d/%d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900),
        fmt::sprintf("Time: %.2d:%.2d:%.2d.%.2d", time.tm_hour, time.tm_min, time.tm_sec, record.m_nTimeStampMs / 10),
    };
    for (std::size_t i = 0; i < std::size(header); ++i)
        painter.drawText(0, static_cast<int>(i + 1) * line, Latin1(header[i]));

    const QString rowLabels[] = {" Channel", " Preamp (dB)", Latin1(" Noise (\265bar)")};
    const int band = 3 * line + 20;
    const int labelWidth = 13 * charWidth + 10;
    const int cellWidth = 10 * charWidth + 20;
    const int firstCell = 13 * charWidth + 20;
    int top = 6 * line + 20;
    auto drawLabels = [&](int y) {
        painter.drawRect(0, y - 10, labelWidth, band);
        for (int row = 0; row < 3; ++row)
            painter.drawText(0, y + row * line + metrics.ascent(), rowLabels[row]);
    };
    drawLabels(top);
    int x = firstCell;
    double sum = 0;
    int count = 0;
    for (const int trace : NoiseBarTraces(record, params)) {
        if (x + cellWidth >= page.width() - cellWidth) {
            x = firstCell;
            top += band;
            if (top + band >= page.height() - band) {
                if (!newPage())
                    break;
                top = 20;
            }
            drawLabels(top);
        }
        const double microbar = NoiseInMicrobar(record, trace, params);
        const std::string cells[] = {fmt::sprintf("%10d", record.GetChannelNumber(trace)),
                                     fmt::sprintf("%10d", record.m_PreampGainsDb[trace]),
                                     fmt::sprintf("%10.2f", microbar)};
        painter.drawRect(x, top - 10, cellWidth, band);
        for (int row = 0; row < 3; ++row)
            painter.drawText(x, top + row * line + metrics.ascent(), Latin1(cells[row]));
        x += cellWidth;
        sum += microbar;
        ++count;
    }
    top += band + line;
    if (top + line >= page.height()) {
        if (newPage())
            top = 20 + line;
    }
    painter.drawText(0, top, Latin1(fmt::sprintf("Average Noise RMS: %.2f \265bar", count > 0 ? sum / count : 0.0)));
    painter.restore();
}
