#include "display/spectra/spectra_plot.h"

#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "numeric/fft.h"
#include "numeric/spectrum.h"
#include "processing/for_each_trace.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

SpectraSettings SpectraSettingsOf(const CParams& p)
{
    SpectraSettings s;
    s.style = p.m_nSpectralStyle;
    s.startTime = p.m_fSpectralStartTime;
    s.endTime = p.m_fSpectralEndTime;
    s.startFrequency = p.m_fSpectralStartFreq;
    s.endFrequency = p.m_fSpectralEndFreq;
    s.firstChannel = static_cast<unsigned>(std::max(p.m_uiSpectralMinChannel, 0));
    s.lastChannel = static_cast<unsigned>(std::max(p.m_uiSpectralMaxChannel, 0));
    s.displayAux = p.m_bSpectralDisplayAux;
    s.firstAuxChannel = static_cast<unsigned>(std::max(p.m_FirstAuxChanl, 0));
    s.fourTermWindow = p.m_bSpectralApply4TermWindow;
    s.horizontal = p.m_bSpectralHorizontalDisplay;
    s.blueTraceInterval = p.m_iSpectraWindowBlueTraceFreq;
    s.gridInterval = p.m_fSpectraGridLineInterval;
    s.kinds.CopyFrom(p.m_TraceTypeSpectraDisp);
    return s;
}

std::optional<SpectrumAnalysis> AnalysisOf(const CSeisData& source, const SpectraSettings& s)
{
    if (source.m_nSamples <= 0 || source.m_nSampleIntervalNs <= 0)
        return std::nullopt;
    // The analysed window, within the transform and the trace.
    SpectrumAnalysis analysis;
    analysis.length = source.GetFftLength(source.m_nSamples);
    // A transform of a single sample packs no spectrum, not even its DC term beside the Nyquist one.
    if (analysis.length < 2)
        return std::nullopt;
    const int limit = std::min(analysis.length, source.m_nSamples);
    int& first = analysis.first;
    int& end = analysis.end;
    first = std::clamp(source.TimeToSample(s.startTime), 0, limit);
    end = std::min(source.TimeToSample(s.endTime), limit);
    float restore = 1.0f;
    if (s.fourTermWindow && (end - first) % 2 != 0) {
        // The four-term window is symmetric about the middle of an even number of samples.
        if (end < limit)
            ++end;
        else if (first > 0)
            --first;
        else
            ++first;
    }
    if (end - first < 1)
        return std::nullopt;
    if (s.fourTermWindow) {
        analysis.taper.assign(static_cast<std::size_t>((end - first) / 2 + 1), 0.0f);
        restore = ComputeNuttallWindow(end - first, analysis.taper);
    }
    analysis.scale = static_cast<float>(restore / (analysis.length * 0.5));
    return analysis;
}

void TraceSpectrum(const SpectrumAnalysis& analysis, std::span<const float> trace, std::span<float> out)
{
    thread_local std::vector<float> y;
    y.assign(static_cast<std::size_t>(analysis.length), 0.0f);
    const auto first = static_cast<std::size_t>(analysis.first), count = static_cast<std::size_t>(analysis.end) - first;
    std::copy_n(trace.begin() + analysis.first, count, y.begin() + analysis.first);
    if (!analysis.taper.empty())
        ApplyTaper(std::span(y).subspan(first, count), analysis.taper);
    RealFft(y, FftDirection::Forward);
    y[1] = 0; // the Nyquist term, which no bin shows
    AmplitudeDecibels(y, analysis.scale, out.first(y.size() / 2));
}

bool ComputeSpectra(const CSeisData& source, const SpectraSettings& s, const CPlotDisp& disp, CSeisData& spectra)
{
    const auto lock = source.Lock();
    const std::optional<SpectrumAnalysis> analysis = AnalysisOf(source, s);
    if (!analysis)
        return false;
    std::vector<int> traces;
    for (int trace = 0; trace < source.m_nChannels; ++trace)
        if (disp.IsChannelDisplayed(static_cast<unsigned>(source.GetChannelNumber(trace)),
                                    source.m_ChannelFlags.at(static_cast<std::size_t>(trace))))
            traces.push_back(trace);
    if (traces.empty())
        return false;

    const int length = analysis->length;
    const int bins = length / 2;
    if (!spectra.Reserve(bins, static_cast<int>(traces.size())))
        return false;
    spectra.ResetChannelArrays();
    spectra.m_nFileNumber = source.m_nFileNumber;
    spectra.m_TimeStamp = source.m_TimeStamp;
    spectra.m_nTimeStampMs = source.m_nTimeStampMs;
    spectra.m_nSampleIntervalNs = source.m_nSampleIntervalNs;
    spectra.m_nDelayMs = 0;
    spectra.m_nChannels = static_cast<int>(traces.size());
    spectra.m_nSamples = bins;
    spectra.m_nFftLength = length;
    spectra.m_fFrequencyStep = static_cast<float>(1e9 / (source.GetSampleIntervalNs() * length));
    spectra.SetDataState(source.GetDataState());
    for (std::size_t i = 0; i < traces.size(); ++i) {
        spectra.CopyChannelValues(static_cast<int>(i), source, traces[i]);
        spectra.m_Overdriven.at(i) = 0;
    }
    // The traces are independent, so a record's spectra take all the cores.
    ForEachTrace(static_cast<int>(traces.size()), length, [&](int i) {
        TraceSpectrum(*analysis, source.GetTraceData(traces[static_cast<std::size_t>(i)]), spectra.TraceBuffer(i));
    });
    spectra.SetDataChanged(true);
    return true;
}

CPlotSpectra::CPlotSpectra() : CCommonPlotTrace(PlotKind::Spectra)
{
    CPlotParam& param = Param();
    param.SetAgcOn(false);
    param.SetAgcWindowSize(0);
    param.SetNormalizeOn(false);
    param.SetTraceOverlap(1);
    param.SetFrequencyFilterOn(false);
}

void CPlotSpectra::ApplySettings(const SpectraSettings& s)
{
    CPlotDisp& disp = Disp();
    disp.SetStyle(s.style);
    disp.SetClip(false);
    disp.SetDisplayWindow(s.startFrequency, s.endFrequency, s.firstChannel, s.lastChannel);
    disp.SetAllAuxChannelFlags(s.displayAux);
    disp.SetFirstAuxChannel(s.firstAuxChannel);
    disp.SetTraceTypeDisp(s.kinds);
    SetHorizontalTimeAxis(s.horizontal);
    SetBlueTraceInterval(s.blueTraceInterval);
    SetGridInterval(s.gridInterval);
    Param().SetRelayoutRequested(true);
}

bool CPlotSpectra::Draw(QPainter& painter, const QRect& rect, const CSeisData& spectra, int selectedTrace)
{
    painter.save();
    painter.translate(rect.topLeft());
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    if (IsPrinting()) {
        font.setBold(true);
        font.setPointSizeF(IsThermalPrinter() ? 6.0 : 7.0);
    } else {
        font.setPixelSize(11);
    }
    painter.setFont(font);
    const QRect local(0, 0, rect.width(), rect.height());
    const bool prepared = Prepare(spectra, local, painter.fontMetrics());
    if (prepared) {
        Param().ComputeSpectrumEqualGains(spectra, Disp(), GetLayout().firstTrace, false);
        DrawTraces(painter, spectra, selectedTrace);
        DrawAnnotation(painter, *this, spectra, AnnotationContext{});
    }
    painter.restore();
    return prepared;
}
