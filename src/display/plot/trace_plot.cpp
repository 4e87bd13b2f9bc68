#include "display/plot/trace_plot.h"

#include "display/plot/pixel_lines.h"
#include "model/record/seis_data.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Traces closer than this, in hundredths of a pixel, would blur into each other: the plot then shows fewer.
constexpr int kNarrowestHalfSpacing = 146;
constexpr int kPixelLimit = 32767;

const QColor kBlack{0, 0, 0};
const QColor kLightGrey{192, 192, 192};
const QColor kBlue{0, 0, 255};
const QColor kLightBlue{0, 128, 255};
const QColor kPurple{128, 0, 128};
const QColor kMagenta{255, 0, 255};
const QColor kTeal{0, 128, 128};
const QColor kLightTeal{0, 192, 192};
const QColor kOlive{128, 128, 0};
const QColor kLightOlive{128, 128, 64};
const QColor kRed{255, 0, 0};
const QColor kLightRed{255, 128, 128};
const QColor kGreen{0, 128, 0};
const QColor kLightGreen{0, 255, 0};

// The least and the greatest of a row's samples, which start with `first`. A not-a-number is passed over: it is never
// less or greater than what is held. Four of each are kept apart, so that the comparisons need not wait on each other.
std::pair<float, float> RowMinMax(float first, const float* samples, int count)
{
    // Kept in named lanes rather than an array, so that they stay in registers.
    float low0 = first, low1 = first, low2 = first, low3 = first;
    float high0 = first, high1 = first, high2 = first, high3 = first;
    const auto lower = [](float v, float held) { return v < held ? v : held; };
    const auto higher = [](float v, float held) { return v > held ? v : held; };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        low0 = lower(samples[i], low0);
        low1 = lower(samples[i + 1], low1);
        low2 = lower(samples[i + 2], low2);
        low3 = lower(samples[i + 3], low3);
        high0 = higher(samples[i], high0);
        high1 = higher(samples[i + 1], high1);
        high2 = higher(samples[i + 2], high2);
        high3 = higher(samples[i + 3], high3);
    }
    for (; i < count; ++i) {
        low0 = lower(samples[i], low0);
        high0 = higher(samples[i], high0);
    }
    return {std::min({low0, low1, low2, low3}), std::max({high0, high1, high2, high3})};
}

bool DrawsOverdrive(PlotKind kind)
{
    return kind == PlotKind::Shot || kind == PlotKind::AuxShot || kind == PlotKind::Pilot;
}

bool IsRecordPlot(PlotKind kind)
{
    return kind == PlotKind::Shot || kind == PlotKind::AuxShot;
}

QPen CosmeticPen(const QColor& color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 0, style);
    pen.setCosmetic(true);
    return pen;
}

// The fill is a line across each pixel row. On a screen of twice the scale a row is two device rows high, and a line
// of one device pixel would leave every other one empty, so there the fill's line is one row high.
QPen AreaPen(const QColor& color, bool scaled)
{
    if (!scaled)
        return CosmeticPen(color);
    QPen pen(color, 1);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

CCommonPlotTrace::CCommonPlotTrace(PlotKind kind) : m_kind(kind) {}

void CCommonPlotTrace::CopyFrom(const CCommonPlotTrace& other)
{
    m_disp = other.m_disp;
    m_param = other.m_param;
    m_nBlueTraceInterval = other.m_nBlueTraceInterval;
    m_fGridInterval = other.m_fGridInterval;
}

void CCommonPlotTrace::ChangeChannelGains(bool allTraces, int channel, int stepDb)
{
    // Channel numbers of the range index a table of CPlotParam::kMaxGainChannel entries: the loops end there.
    const int first = static_cast<int>(std::max(m_disp.GetFirstChannel(), 1u));
    const int last = static_cast<int>(std::min<unsigned>(m_disp.GetLastChannel(), CPlotParam::kMaxGainChannel));
    if (channel == -1) {
        const double gain = m_param.GetChannelGain(first);
        for (int other = first + 1; other <= last; ++other)
            m_param.SetChannelGain(other, gain);
    } else if (allTraces) {
        for (int other = first; other <= last; ++other)
            m_param.SetChannelGainDb(other, m_param.GetChannelGainDb(other) + stepDb);
    } else if (channel >= 0 && channel <= CPlotParam::kMaxGainChannel) {
        m_param.SetChannelGainDb(channel, m_param.GetChannelGainDb(channel) + stepDb);
    }
}

void CCommonPlotTrace::SetPrinting(bool printing, float pixelsPerSample, bool thermal, bool wideThermal)
{
    m_bPrinting = printing;
    m_fPixelsPerSample = m_kind == PlotKind::Spectra ? -1.0f : pixelsPerSample;
    m_bThermal = thermal;
    m_bWideThermal = wideThermal;
}

bool CCommonPlotTrace::HasTwoHeaderLines() const
{
    return IsRecordPlot(m_kind) && (m_bPrinting || m_bTwoHeaderLines);
}

bool CCommonPlotTrace::Prepare(const CSeisData& record, const QRect& rect, const QFontMetrics& font)
{
    m_DisplayedTraces.clear();
    for (int trace = 0; trace < record.m_nChannels; ++trace) {
        const auto channel = static_cast<unsigned>(record.GetChannelNumber(trace));
        if (m_disp.IsChannelDisplayed(channel, record.m_ChannelFlags.at(static_cast<std::size_t>(trace))))
            m_DisplayedTraces.push_back(trace);
    }
    if (m_DisplayedTraces.empty())
        return false;
    m_layout.firstTrace = m_DisplayedTraces.front();

    float start = m_disp.GetStartTime();
    float end = m_disp.GetEndTime();
    int firstSample = 0;
    // A spectra record holds bins, which the frequency window chooses.
    const int samples = m_kind == PlotKind::Spectra ? record.ClipFrequencyWindow(start, end, firstSample)
                                                    : record.ClipTimeWindow(start, end, firstSample);
    if (samples <= 0 || firstSample < 0 || firstSample + samples > record.m_nSamples)
        return false;
    m_layout.windowStart = start;
    m_layout.windowEnd = end;
    m_layout.windowSamples = samples;
    m_layout.firstSample = firstSample;
    m_layout.pageFirstSample = firstSample;

    if (!ComputeLayout(rect, font, static_cast<int>(m_DisplayedTraces.size())))
        return false;
    AllocTraceBuffers();
    if (m_nPages > 1) // each page shows as many samples as fit it at the print scale
        m_layout.windowSamples =
            std::clamp(static_cast<int>(std::lround((m_layout.axisPixels + 1) / m_fPixelsPerSample)), 1, samples);
    BuildPixelSampleMap();
    return true;
}

bool CCommonPlotTrace::ComputeLayout(const QRect& rect, const QFontMetrics& font, int displayed)
{
    Layout& l = m_layout;
    l.width = rect.width();
    l.height = rect.height();
    l.charWidth = std::max(font.averageCharWidth(), 1);
    l.lineHeight = std::max(font.height() + font.leading(), 1);
    const bool printedRecord = m_bPrinting && DrawsOverdrive(m_kind);
    // A second header line takes the room of one more line above the traces.
    const int headerLines = printedRecord || HasTwoHeaderLines() ? 2 : 1;
    int extent = 0;
    if (m_bHorizontal) {
        l.timeOrigin = 8 * l.charWidth;
        l.bandStart = (1 + headerLines) * l.lineHeight;
        extent = l.height;
        l.spacing = displayed > 0 ? (l.height - l.lineHeight - l.bandStart) * 100 / displayed : 1;
    } else {
        l.timeOrigin = (3 + headerLines) * l.lineHeight;
        // Wide enough for the label of the channel row too, so that the first channel's number stands clear of it.
        const char* rowLabel =
            m_kind == PlotKind::NmoVelocity ? "Velocity:" : (m_bThermal && m_bPrinting ? "Ch:" : "Channel:");
        l.bandStart = std::max((printedRecord ? 6 : 8) * l.charWidth, font.horizontalAdvance(rowLabel) + l.charWidth);
        extent = l.width;
        l.spacing = displayed > 0 ? (l.width - l.bandStart) * 100 / displayed : 1;
    }
    l.spacing -= 1;
    l.halfSpacing = l.spacing / 2;
    if (l.spacing <= 0)
        return false;
    if (l.halfSpacing <= kNarrowestHalfSpacing) {
        l.spacing = 2 * kNarrowestHalfSpacing;
        l.halfSpacing = kNarrowestHalfSpacing;
        displayed = std::min(displayed, extent * 100 / l.spacing - 1);
        if (displayed <= 0)
            return false;
    }
    l.displayed = displayed;
    if (static_cast<int>(m_DisplayedTraces.size()) > displayed)
        m_DisplayedTraces.resize(static_cast<std::size_t>(displayed));

    m_nPages = 1;
    m_nCurrentPage = 0;
    l.pageOffset = 0;
    const int n = l.windowSamples;
    if (m_bHorizontal) {
        l.axisPixels = l.width - l.lineHeight / 2 - l.timeOrigin - 1;
    } else if (!m_bPrinting || m_fPixelsPerSample <= 0) {
        l.axisPixels = l.height - l.timeOrigin - 1 - l.lineHeight / 2;
    } else {
        const double s = m_fPixelsPerSample;
        m_nFullLength = static_cast<int>(n * s + 0.5);
        if (l.height - l.timeOrigin - 1 > n * s) {
            l.axisPixels = static_cast<int>(n * s - 1);
        } else {
            l.axisPixels = l.height - l.timeOrigin - 1;
            m_nPages = (m_nFullLength + l.timeOrigin + l.height - 1) / l.height;
        }
        l.axisPixels = std::min(l.axisPixels, m_nFullLength - 1);
    }
    return l.axisPixels > 0;
}

bool CCommonPlotTrace::AdvancePage()
{
    if (m_nCurrentPage + 1 >= m_nPages)
        return false;
    Layout& l = m_layout;
    ++m_nCurrentPage;
    l.pageOffset += l.axisPixels + 1;
    l.timeOrigin = 0;
    const int remaining = m_nFullLength - l.pageOffset;
    if (remaining <= 1)
        return false;
    l.axisPixels = std::min(l.height, remaining) - 1;
    const double s = m_fPixelsPerSample;
    const int skipped = static_cast<int>(l.pageOffset / s + 0.5);
    l.pageFirstSample = l.firstSample + skipped;
    const int left = m_layout.firstSample + static_cast<int>(std::lround(m_nFullLength / s)) - l.pageFirstSample;
    l.windowSamples = std::clamp(static_cast<int>(std::lround((l.axisPixels + 1) / s)), 1, std::max(left, 1));
    AllocTraceBuffers();
    BuildPixelSampleMap();
    return true;
}

void CCommonPlotTrace::AllocTraceBuffers()
{
    const auto p = static_cast<std::size_t>(std::max(m_layout.axisPixels, 0));
    if (m_PixelToSample.size() != p + 2)
        m_PixelToSample.assign(p + 2, -1);
    m_Points.reserve(3 * p + 6);
}

void CCommonPlotTrace::BuildPixelSampleMap()
{
    const int p = m_layout.axisPixels;
    const int n = m_layout.windowSamples;
    std::ranges::fill(m_PixelToSample, -1);
    if (p < 0 || n <= 0)
        return;
    m_PixelToSample[0] = 0;
    for (int i = 1; i < n; ++i) {
        const auto entry = static_cast<std::size_t>(static_cast<std::int64_t>(i) * p / n + 1);
        if (entry < m_PixelToSample.size())
            m_PixelToSample[entry] = i;
    }
}

int CCommonPlotTrace::SampleToPixel(float value) const
{
    double p = static_cast<double>(value) * m_lfAmplitudeFactor;
    if (std::isnan(p))
        p = 0;
    const double limit = std::min<double>(m_nClipLimit, 2.0 * kPixelLimit);
    p = std::trunc(std::clamp(p, -limit, limit));
    const double pixel = m_bHorizontal ? m_nBaseline - p : m_nBaseline + p;
    return static_cast<int>(std::clamp(pixel, -double{kPixelLimit}, double{kPixelLimit}));
}

QPoint CCommonPlotTrace::At(int amplitude, int row) const
{
    return m_bHorizontal ? QPoint(row, amplitude) : QPoint(amplitude, row);
}

int CCommonPlotTrace::BaselineOf(int position) const
{
    const Layout& l = m_layout;
    const int offset = l.bandStart + position * l.spacing / 100 + l.halfSpacing / 100;
    return m_bHorizontal ? l.height - offset : offset;
}

CCommonPlotTrace::Pens CCommonPlotTrace::PensFor(const CSeisData& record, int trace, int selectedTrace) const
{
    const int channel = record.GetChannelNumber(trace);
    const unsigned flags = record.m_ChannelFlags.at(static_cast<std::size_t>(trace));
    const int blue = m_nBlueTraceInterval != 0 ? m_nBlueTraceInterval : 10;
    Pens pens{kBlack, kLightGrey};
    if (channel % blue == 0)
        pens = {kBlue, kLightBlue};
    if (flags & ChannelFlag::kPilot)
        pens = {kPurple, kMagenta};
    if (flags & ChannelFlag::kAux)
        pens = {kTeal, kLightTeal};
    if (flags & ChannelFlag::kWacker)
        pens = {kOlive, kLightOlive};
    if (DrawsOverdrive(m_kind) && record.GetChannelOverdrive(trace) != 0)
        pens = {kRed, kLightRed};
    if (trace == selectedTrace)
        pens = {kGreen, kLightGreen};
    return pens;
}

void CCommonPlotTrace::DrawTrace(QPainter& painter, std::span<const float> samples, int channel, bool allZero,
                                 PassKind kind, PixelLines* direct)
{
    const Layout& l = m_layout;
    const int p = l.axisPixels;
    const int n = std::min(l.windowSamples, static_cast<int>(samples.size()));
    if (p <= 0 || n <= 0)
        return;
    const bool continued = m_bPrinting && !m_bHorizontal && m_nPages > 1 && m_nCurrentPage > 0;
    const bool hasContinuation = channel >= 1 && channel <= kMaxContinuationChannel;
    const int base = m_nBaseline;
    const bool area = kind == PassKind::Area;
    // A sample that is not a number is drawn as 0, and takes no part in a row's minimum and maximum; the infinities go
    // to the clip.
    auto value = [&](int i) {
        const float v = allZero ? 0.0f : samples[static_cast<std::size_t>(i)];
        return std::isnan(v) ? 0.0f : v;
    };

    m_Points.clear();
    m_Points.push_back(
        At(continued && hasContinuation ? m_Continuation[static_cast<std::size_t>(channel)] : base, l.timeOrigin));
    int last = base;
    auto fill = [&](int pixel, int row) {
        m_Points.push_back(At(base, row));
        m_Points.push_back(At(pixel, row));
        m_Points.push_back(At(base, row));
    };
    if (p + 1 >= n) {
        // At most one sample a row: rows between samples hold the last amplitude.
        float held = 0;
        for (int r = 0; r < p; ++r) {
            const int row = l.timeOrigin + r;
            if (const int entry = m_PixelToSample[static_cast<std::size_t>(r)]; entry >= 0 && entry < n) {
                held = value(entry);
                last = SampleToPixel(held);
            }
            if (area && held > 0)
                fill(last, row);
            else
                m_Points.push_back(At(last, row));
        }
    } else {
        for (int r = 0; r < p; ++r) {
            const int row = l.timeOrigin + r;
            const int from = std::max(m_PixelToSample[static_cast<std::size_t>(r)], 0);
            const int next = m_PixelToSample[static_cast<std::size_t>(r) + 1];
            const int to = std::clamp(next > from ? next : from + 1, from + 1, n);
            const auto [low, high] =
                allZero ? std::pair(0.0f, 0.0f) : RowMinMax(value(from), samples.data() + from + 1, to - from - 1);
            if (high < 0) {
                last = SampleToPixel(low);
                m_Points.push_back(At(last, row));
            } else if (low <= 0) {
                m_Points.push_back(At(SampleToPixel(low), row));
                last = SampleToPixel(high);
                m_Points.push_back(At(last, row));
            } else {
                last = SampleToPixel(high);
                if (area)
                    fill(last, row);
                else
                    m_Points.push_back(At(last, row));
            }
        }
    }
    if (const int entry = m_PixelToSample[static_cast<std::size_t>(p)]; entry >= 0) {
        const float v = value(std::min(entry, n - 1));
        last = SampleToPixel(v);
        const int row = l.timeOrigin + p;
        if (area && v > 0)
            m_Points.push_back(At(base, row));
        m_Points.push_back(At(last, row));
    }
    if (hasContinuation)
        m_Continuation[static_cast<std::size_t>(channel)] = last;
    if (direct) {
        direct->SetColour(painter.pen().color());
        direct->Polyline(m_Points);
    } else {
        painter.drawPolyline(m_Points.data(), static_cast<int>(m_Points.size()));
    }
}

void CCommonPlotTrace::DrawTraces(QPainter& painter, const CSeisData& record, int selectedTrace)
{
    if (m_nBlueTraceInterval == 0)
        m_nBlueTraceInterval = 10;
    m_fGridInterval = std::max(m_fGridInterval, 0.00002f);
    const Layout& l = m_layout;
    const bool allZero = record.IsEmpty();
    m_nAmplitudeScale = (m_param.GetTraceOverlap() + 1) * (l.spacing / 2);
    m_nClipLimit = m_disp.GetClip() ? m_nAmplitudeScale / 100 : INT_MAX;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const bool scaled = painter.device() && painter.device()->devicePixelRatioF() > 1;
    // A line of one device pixel is drawn straight into the picture; the fill at twice the scale is wider.
    std::optional<PixelLines> lines = PixelLines::Of(painter);
    const auto stroke = [&](const QPen& pen) {
        painter.setPen(pen);
        return lines && pen.isCosmetic() ? &*lines : nullptr;
    };
    const auto lock = record.Lock();
    for (std::size_t k = 0; k < m_DisplayedTraces.size(); ++k) {
        const int trace = m_DisplayedTraces[k];
        if (trace >= record.m_nChannels)
            break;
        const int channel = record.GetChannelNumber(trace);
        m_nBaseline = BaselineOf(static_cast<int>(k));
        // A channel number past the gain table, as a file may hold, has no gain of its own; its answer of -2 would
        // turn the trace over.
        const double gain = m_param.GetChannelGain(channel);
        m_lfAmplitudeFactor = (gain > 0 ? gain : 1.0) * m_nAmplitudeScale / kAmplitudeDivisor;
        const std::span<const float> samples = record.GetTraceData(trace).subspan(
            static_cast<std::size_t>(std::min(l.pageFirstSample, record.m_nSamples)));
        const Pens pens = PensFor(record, trace, selectedTrace);
        switch (m_disp.GetStyle()) {
        case CStyle::kWiggle:
            DrawTrace(painter, samples, channel, allZero, PassKind::Wiggle, stroke(CosmeticPen(pens.normal)));
            break;
        case CStyle::kAreaAndWiggle: {
            const bool hasContinuation = channel >= 1 && channel <= kMaxContinuationChannel;
            const int continuation = hasContinuation ? m_Continuation[static_cast<std::size_t>(channel)] : 0;
            DrawTrace(painter, samples, channel, allZero, PassKind::Area, stroke(AreaPen(pens.firstPass, scaled)));
            if (hasContinuation)
                m_Continuation[static_cast<std::size_t>(channel)] = continuation;
            DrawTrace(painter, samples, channel, allZero, PassKind::Wiggle, stroke(CosmeticPen(pens.normal)));
            break;
        }
        default:
            DrawTrace(painter, samples, channel, allZero, PassKind::Area, stroke(AreaPen(pens.normal, scaled)));
            break;
        }
    }
    painter.restore();
}

bool CCommonPlotTrace::HasOverdrivenDisplayedChannel(const CSeisData& record) const
{
    if (!DrawsOverdrive(m_kind))
        return false;
    const auto lock = record.Lock();
    for (int trace = 0; trace < record.m_nChannels; ++trace)
        if (record.GetChannelOverdrive(trace) != 0 &&
            m_disp.IsChannelDisplayed(static_cast<unsigned>(record.GetChannelNumber(trace)),
                                      record.m_ChannelFlags.at(static_cast<std::size_t>(trace))))
            return true;
    return false;
}

void CCommonPlotTrace::DrawPickMarks(QPainter& painter, const CSeisData& record, std::span<const float> pickTimesMs)
{
    const Layout& l = m_layout;
    if (l.windowSamples <= 0 || m_bHorizontal)
        return;
    painter.save();
    painter.setPen(CosmeticPen(kRed));
    const int halfWidth = std::max(l.spacing / 200, 3);
    const bool paged = m_bPrinting && m_fPixelsPerSample > 0;
    const double s = m_fPixelsPerSample;
    for (std::size_t k = 0; k < m_DisplayedTraces.size(); ++k) {
        const int channel = record.GetChannelNumber(m_DisplayedTraces[k]);
        if (channel < 1 || static_cast<std::size_t>(channel) > pickTimesMs.size())
            continue;
        const double t = pickTimesMs[static_cast<std::size_t>(channel) - 1] / 1000.0;
        const int w = record.TimeToSample(t) - l.firstSample;
        int row = 0;
        if (paged) {
            const int g = static_cast<int>(l.pageOffset / s + 0.5);
            if (w < g || w > static_cast<int>((l.pageOffset + l.axisPixels) / s + 0.5))
                continue;
            row = static_cast<int>((w - g) * s + 0.5) + l.timeOrigin;
        } else {
            row = static_cast<int>(static_cast<std::int64_t>(w) * l.axisPixels / l.windowSamples) + l.timeOrigin;
        }
        const int base = BaselineOf(static_cast<int>(k));
        for (int dy = -1; dy <= 1; ++dy)
            painter.drawLine(base - halfWidth, row + dy, base + halfWidth, row + dy);
    }
    painter.restore();
}

void CCommonPlotTrace::DrawTimeLimitLines(QPainter& painter, float timeA, float timeB, bool aSolid)
{
    const Layout& l = m_layout;
    const float span = l.windowEnd - l.windowStart;
    if (span <= 0 || m_bHorizontal)
        return;
    painter.save();
    auto line = [&](float t, bool solid) {
        painter.setPen(CosmeticPen(kRed, solid ? Qt::SolidLine : Qt::DotLine));
        const int row = static_cast<int>((t - l.windowStart) * (l.axisPixels + 1) / span) + l.timeOrigin;
        for (int dy = -1; dy <= 1; ++dy)
            painter.drawLine(l.bandStart, row + dy, l.width, row + dy);
    };
    line(timeA, aSolid);
    line(timeB, !aSolid);
    painter.restore();
}

int CCommonPlotTrace::TraceIndexAtPoint(QPoint point, const CSeisData& record) const
{
    if (m_DisplayedTraces.empty() || m_layout.spacing <= 0 || m_DisplayedTraces.front() >= record.m_nChannels)
        return -1;
    const Layout& l = m_layout;
    const int distance = m_bHorizontal ? l.height - l.bandStart - point.y() : point.x() - l.bandStart;
    const int k = distance >= 0 ? distance * 100 / l.spacing : -1;
    if (k < 0 || k >= static_cast<int>(m_DisplayedTraces.size()))
        return m_DisplayedTraces.front();
    return m_DisplayedTraces[static_cast<std::size_t>(k)];
}

double CCommonPlotTrace::TimeAtPoint(QPoint point) const
{
    const Layout& l = m_layout;
    const double start = m_disp.GetStartTime();
    const double end = m_disp.GetEndTime();
    if (l.axisPixels <= 0)
        return start;
    const int pixel = m_bHorizontal ? point.x() : point.y();
    return std::clamp(start + (pixel - l.timeOrigin) * (end - start) / l.axisPixels, start, end);
}

std::optional<TraceReadout> CCommonPlotTrace::GetReadoutAtPoint(QPoint point, const CSeisData& record) const
{
    const auto lock = record.Lock();
    TraceReadout readout;
    readout.trace = TraceIndexAtPoint(point, record);
    if (readout.trace < 0)
        return std::nullopt;
    readout.time = TimeAtPoint(point);
    readout.sample = record.TimeToSample(readout.time);
    readout.channel = record.GetChannelNumber(readout.trace);
    if (readout.sample < 0 || readout.sample >= record.m_nSamples || !record.IsChannelPresent(readout.trace))
        return std::nullopt;
    if (!record.IsEmpty()) {
        readout.value = record.GetTraceData(readout.trace)[static_cast<std::size_t>(readout.sample)];
        readout.scaledValue = readout.value * static_cast<double>(record.GetChannelGainScale(readout.trace));
    }
    return readout;
}
