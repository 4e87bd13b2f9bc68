#include "display/plot/annotation.h"

#include "display/plot/trace_plot.h"
#include "model/record/seis_data.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace {

// In a plot along a horizontal time axis the gains stand this many characters in, right of the channels.
constexpr int kGainHeadingColumns = 4;

const QColor kTimingLines{0, 0, 255};

QString Text(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool Begins(const std::string& text, std::string_view start)
{
    return text.starts_with(start);
}

void DrawHeader(QPainter& painter, const CCommonPlotTrace& plot, const CSeisData& record,
                const AnnotationContext& context, int& labelRow)
{
    const auto& l = plot.GetLayout();
    const int lh = l.lineHeight;
    const bool twoLines = plot.HasTwoHeaderLines();
    const double intervalMs = record.GetSampleIntervalNs() / 1e6;
    const double lengthSec = record.GetSampleIntervalNs() * record.m_nSamples / 1e9;
    const std::string second = fmt::sprintf(
        "SI %.3fms   RL %.3fs   DELAY %dms   LOC %g%s %s%s%s  STACK %d", intervalMs, lengthSec, record.m_nDelayMs,
        record.m_fSourceLocation, record.m_bMetric ? "m" : "Ft", QualityText(record, context, "QC %2.1f   "),
        AcquisitionFilterText(record), ProcessingText(context), record.GetMaxStackCount());
    const int ascent = painter.fontMetrics().ascent();
    if (!plot.IsHorizontalTimeAxis()) {
        if (twoLines) {
            painter.drawText(0, lh / 2 + ascent, Text(context.stateText + " " + DateTimeText(record)));
            painter.drawText(0, lh / 2 + lh + ascent, Text(second));
            labelRow = lh / 2 + 2 * lh;
        } else {
            painter.drawText(0, lh / 2 + ascent, Text(HeaderText(plot, record, context)));
            labelRow = lh / 2 + lh;
        }
        // On a roll, the header's edge marks where the paper is torn off.
        if (plot.IsPrinting() && plot.IsThermalPrinter())
            painter.drawLine(l.width - 1, 0, l.width - 1, l.timeOrigin);
        return;
    }
    const int x = 8 * l.charWidth;
    if (twoLines) {
        painter.drawText(x, l.height - lh + ascent, Text(context.stateText + " " + DateTimeText(record)));
        painter.drawText(x + lh, l.height - 2 * lh + ascent, Text(second));
    } else {
        painter.drawText(x, l.height - lh + ascent, Text(HeaderText(plot, record, context)));
    }
}

void DrawLabels(QPainter& painter, const CCommonPlotTrace& plot, const CSeisData& record,
                const AnnotationContext& context, int labelRow)
{
    const auto& l = plot.GetLayout();
    const int cw = l.charWidth;
    const int lh = l.lineHeight;
    const int ascent = painter.fontMetrics().ascent();
    const bool velocity = plot.Kind() == PlotKind::NmoVelocity;
    // A trace's label that would run into the row's own is left out, as one that would run into its neighbour's.
    int channelEnd = -1;
    int gainEnd = -1;
    if (!plot.IsHorizontalTimeAxis()) {
        const char* channelText =
            velocity ? "Velocity:" : (plot.IsThermalPrinter() && plot.IsPrinting() ? "Ch:" : "Channel:");
        painter.drawText(0, labelRow + ascent, channelText);
        painter.drawText(0, labelRow + lh + ascent, "Gain:");
        channelEnd = painter.fontMetrics().horizontalAdvance(channelText) + cw / 2;
        gainEnd = painter.fontMetrics().horizontalAdvance("Gain:") + cw / 2;
    } else {
        painter.drawText(0, l.height - l.bandStart + ascent, velocity ? "VEL" : "CH");
        painter.drawText(kGainHeadingColumns * cw, l.height - l.bandStart + ascent, "GN");
    }
    int lowestRow = 1'000'000'000;
    int position = 0;
    const auto lock = record.Lock();
    for (int trace = l.firstTrace; trace < record.m_nChannels && position < l.displayed; ++trace) {
        const int channel = record.GetChannelNumber(trace);
        if (!plot.Disp().IsChannelDisplayed(static_cast<unsigned>(channel),
                                            record.m_ChannelFlags.at(static_cast<std::size_t>(trace))))
            continue;
        std::string label;
        if (velocity)
            label = fmt::sprintf(
                "%d", static_cast<int>((channel - 1) * context.velocityIncrement + context.startVelocity + 0.5f));
        else if (channel >= record.m_nFirstAuxChannel)
            label = fmt::sprintf("A%d", channel - record.m_nFirstAuxChannel + 1);
        else
            label = fmt::sprintf("%d", channel);
        const std::string gain = fmt::sprintf("%d", plot.Param().GetChannelGainDb(channel));
        const int columnStart = l.bandStart + position * l.spacing / 100;
        ++position;
        if (!plot.IsHorizontalTimeAxis()) {
            // Centred over the trace, but never past the plot's right edge, where the figures would be cut.
            auto x = [&](const std::string& text) {
                const int centred =
                    columnStart + std::max(0, (l.spacing / 100 - static_cast<int>(text.size()) * cw) / 2);
                return std::min(centred, l.width - painter.fontMetrics().horizontalAdvance(Text(text)) - 1);
            };
            const int xChannel = x(label);
            const int xGain = x(gain);
            if (xChannel <= channelEnd || xGain <= gainEnd)
                continue;
            painter.drawText(xChannel, labelRow + ascent, Text(label));
            painter.drawText(xGain, labelRow + lh + ascent, Text(gain));
            channelEnd = xChannel + static_cast<int>(label.size()) * cw + cw / 2 + 1;
            gainEnd = xGain + static_cast<int>(gain.size()) * cw + cw / 2 + 1;
        } else {
            const int y = l.height - columnStart - lh - std::max(0, (l.spacing / 100 - lh) / 2);
            if (y < 0 || y >= lowestRow)
                continue;
            painter.drawText(0, y + ascent, Text(label));
            painter.drawText(kGainHeadingColumns * cw, y + ascent, Text(gain));
            lowestRow = y - lh;
        }
    }
}

void DrawTimingLines(QPainter& painter, const CCommonPlotTrace& plot, const CSeisData& record)
{
    const auto& l = plot.GetLayout();
    const int p = l.axisPixels;
    if (p <= 0)
        return;
    const bool spectra = plot.Kind() == PlotKind::Spectra;
    const double interval = spectra ? record.m_fFrequencyStep : record.GetSampleIntervalNs() / 1e9;
    double tA = plot.Disp().GetStartTime();
    double tB = plot.Disp().GetEndTime();
    if (plot.IsPrinting() && plot.PageCount() > 1) {
        tA = record.SampleToTime(l.pageFirstSample);
        tB = std::min<double>(tB, record.SampleToTime(l.pageFirstSample + l.windowSamples - 1));
    }
    double lower = record.m_nDelayMs / 1000.0;
    double upper = lower + (record.m_nSamples - 1) * interval;
    const char* format = "%.4lf";
    if (spectra) {
        lower = 0;
        upper = 5e8 / std::max(record.GetSampleIntervalNs(), 1.0);
        format = "%.0lf";
    }
    tB = std::min(tB, upper);
    if (!(tB > tA))
        return;
    const double limit = spectra || upper > tB + interval ? tB : tB + interval;
    const QFontMetrics metrics = painter.fontMetrics();
    const bool vertical = !plot.IsHorizontalTimeAxis();
    const int labelSize =
        vertical ? metrics.height() : metrics.horizontalAdvance(QString::fromStdString(fmt::sprintf(format, limit)));
    const double step = TimingInterval(p + l.timeOrigin > 0 ? 1.5 * labelSize * (tB - tA) / (p + l.timeOrigin) : 0.0,
                                       interval, plot.GetGridInterval());

    painter.save();
    painter.setPen(QPen(kTimingLines, 0));
    const int ascent = metrics.ascent();
    int previousLabel = -1'000'000;
    const bool firstPage = plot.CurrentPage() == 0;
    const int headingsEnd =
        vertical ? 0 : kGainHeadingColumns * l.charWidth + metrics.horizontalAdvance("GN") + l.charWidth;
    auto draw = [&](int pixel, double value) {
        const QString label = QString::fromStdString(fmt::sprintf(format, value));
        if (vertical) {
            painter.drawLine(l.bandStart, pixel, l.width, pixel);
            // A label at a page's top or bottom edge moves inside it rather than lose half its figures.
            const int top = std::clamp(pixel - labelSize / 2, 0, std::max(l.height - labelSize, 0));
            painter.drawText(0, top + ascent, label);
            previousLabel = pixel;
        } else {
            painter.drawLine(pixel, l.height - l.bandStart, pixel, 0);
            // The row begins with the channel and gain headings; a label at the right edge moves inside the picture.
            const int width = metrics.horizontalAdvance(label);
            const int x = std::clamp(pixel - width / 2, headingsEnd, std::max(l.width - width - 1, headingsEnd));
            painter.drawText(x, l.height - l.bandStart + ascent, label);
            // The next label keeps its distance from where this one stands, a character more if it was moved.
            previousLabel = x + width / 2 + (x != pixel - width / 2 ? l.charWidth : 0);
        }
    };
    for (int k = 0; k < 1'000'000; ++k) {
        const double t = lower + k * step;
        if (t > upper + step)
            break;
        if (k == 0 && firstPage) {
            draw(l.timeOrigin, tA);
            continue;
        }
        if (t > limit) {
            draw(l.timeOrigin + p, limit);
            break;
        }
        const int pixel = l.timeOrigin + static_cast<int>((t - tA) * (p + 1) / (tB - tA));
        if (pixel <= l.timeOrigin - labelSize / 2 || pixel < previousLabel + labelSize)
            continue;
        if (pixel > l.timeOrigin + p - labelSize && t < limit)
            continue; // leave the end of the axis to the last label
        draw(pixel, t);
    }
    painter.restore();
}

} // namespace

std::string ProcessingText(const AnnotationContext& c)
{
    if (!(c.displayFilter || c.displaySpike || c.displayCorrelation || c.agc || c.script))
        return {};
    std::string text = " DF ( ";
    if (c.displayFilter)
        text += "FRQ ";
    if (c.displaySpike)
        text += "SPK ";
    if (c.displayCorrelation)
        text += "COR ";
    if (c.agc)
        text += fmt::sprintf("AGC %d ", c.agcWindow);
    if (c.script)
        text += fmt::sprintf("SCRIPT %s ", c.scriptName);
    return text + ") ";
}

std::string AcquisitionFilterText(const CSeisData& record)
{
    return Begins(record.m_Filters[0].GetText(), "OUT") && Begins(record.m_Filters[1].GetText(), "OUT") ? "" : " AF ";
}

std::string QualityText(const CSeisData& record, const AnnotationContext& context, const char* format)
{
    if (context.surveyType == 0 || record.m_lfPilotQuality < 0)
        return {};
    return fmt::sprintf(format, record.m_lfPilotQuality);
}

std::string DateTimeText(const CSeisData& record)
{
    const std::tm time = record.GetLocalTime();
    return fmt::sprintf("%.2d/%.2d/%d %.2d:%.2d:%.2d.%.2d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900,
                        time.tm_hour, time.tm_min, time.tm_sec, record.m_nTimeStampMs / 10);
}

std::string HeaderText(const CCommonPlotTrace& plot, const CSeisData& record, const AnnotationContext& context)
{
    const double intervalMs = record.GetSampleIntervalNs() / 1e6;
    const double lengthSec = record.GetSampleIntervalNs() * record.m_nSamples / 1e9;
    switch (plot.Kind()) {
    case PlotKind::Pilot:
        return fmt::sprintf("%s      SI %.3fms   RL %.3fs   DELAY %dms   FILE %4d",
                            QualityText(record, context, "PILOT QC %2.1f "), intervalMs, lengthSec, record.m_nDelayMs,
                            record.m_nFileNumber);
    case PlotKind::Spectra: return fmt::sprintf("File Number: %4d (Spectra)", record.m_nFileNumber);
    case PlotKind::Shot:
    case PlotKind::AuxShot: {
        const int stack = record.IsEmpty() && context.stackCount > 0 ? context.stackCount : record.GetMaxStackCount();
        return fmt::sprintf("%sSI %.3fms   RL %.3fs   DELAY %dms   LOC %g%s %s%s  STACK %d  %24s %s",
                            QualityText(record, context, "QC %2.1f   "), intervalMs, lengthSec, record.m_nDelayMs,
                            record.m_fSourceLocation, record.m_bMetric ? "m" : "Ft", AcquisitionFilterText(record),
                            ProcessingText(context), stack, context.stateText, DateTimeText(record));
    }
    default: return fmt::sprintf("File Number: %4d", record.m_nFileNumber);
    }
}

void DrawAnnotation(QPainter& painter, CCommonPlotTrace& plot, const CSeisData& record,
                    const AnnotationContext& context)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    // A print along the time axis over pages has its header and labels on the first page only.
    if (plot.CurrentPage() == 0 || plot.IsHorizontalTimeAxis()) {
        int labelRow = 0;
        DrawHeader(painter, plot, record, context, labelRow);
        DrawLabels(painter, plot, record, context, labelRow);
    }
    DrawTimingLines(painter, plot, record);
    painter.restore();
}

double GetNiceTickStep(double start, double end, int count)
{
    double e = std::max((end - start) / std::max(count, 1), 0.0001);
    int m = 0;
    if (e < 0.9999999) {
        while (e < 0.9999999) {
            e *= 10;
            ++m;
        }
        const int f = static_cast<int>(e + 0.5);
        const double step = f > 4 ? 10 : (f < 2 ? 2 : 5);
        return step / std::pow(10.0, m);
    }
    while (e > 10.0000001) {
        e /= 10;
        ++m;
    }
    const int f = static_cast<int>(e + 0.5);
    const double step = f >= 5 ? 10 : (f < 2 ? 2 : 5);
    return step * std::pow(10.0, m);
}

double TimingInterval(double wanted, double sampleInterval, double grid)
{
    grid = std::max(grid, 0.00002);
    double interval = std::max(wanted, sampleInterval);
    if (static_cast<int>(interval / grid + 0.5) <= 1)
        return grid;
    double decade = 1;
    for (int i = 0; i < 7 && interval / decade >= 10; ++i)
        decade *= 10;
    for (int i = 0; i < 7 && interval / decade < 1; ++i)
        decade /= 10;
    return std::trunc(interval / decade + 0.99) * decade;
}
