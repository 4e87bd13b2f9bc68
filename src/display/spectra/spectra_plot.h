#pragma once

#include "display/plot/annotation.h"
#include "display/plot/trace_plot.h"

#include <optional>
#include <span>
#include <vector>

class CParams;
class CSeisData;

// What the spectra window shows, from the parameter set.
struct SpectraSettings {
    int style = 0;
    float startTime = 0; // of the analysed window, s
    float endTime = 2.048f;
    float startFrequency = 0; // Hz
    float endFrequency = 1000;
    unsigned firstChannel = 1;
    unsigned lastChannel = 1;
    bool displayAux = true;
    unsigned firstAuxChannel = 0;
    bool fourTermWindow = false;
    bool horizontal = true;
    int blueTraceInterval = 10;
    float gridInterval = 25; // Hz
    CTraceTypeDisp kinds;

    // What the spectra are computed from: a change of these computes every spectrum again.
    bool SameAnalysis(const SpectraSettings& other) const
    {
        return startTime == other.startTime && endTime == other.endTime && fourTermWindow == other.fourTermWindow;
    }
};
SpectraSettings SpectraSettingsOf(const CParams& params);

// How each trace of a record becomes its spectrum: the analysed samples [first, end) of the transform's length, the
// half four-term window that tapers them (empty for none) and the factor that makes a bin a sine's amplitude.
struct SpectrumAnalysis {
    int length = 0;
    int first = 0;
    int end = 0;
    std::vector<float> taper;
    float scale = 1;
};
// Nothing when the record has no samples or the window none.
std::optional<SpectrumAnalysis> AnalysisOf(const CSeisData& source, const SpectraSettings& settings);
// The length / 2 bins of one trace's spectrum, in dB, into `out`. Any thread.
void TraceSpectrum(const SpectrumAnalysis& analysis, std::span<const float> trace, std::span<float> out);

// The amplitude spectra, in dB, of the traces of `source` that `disp` shows, over the analysed time window with the
// record's transform length: a record of one trace each, whose samples are the bins from 0 to half the length. A bin
// of no energy is minus infinity. False when no trace is shown or the window is empty.
bool ComputeSpectra(const CSeisData& source, const SpectraSettings& settings, const CPlotDisp& disp,
                    CSeisData& spectra);

// The spectra window's renderer: the common trace renderer over a record of spectra, its frequency window in place
// of a time window, and one display gain for all spectra.
class CPlotSpectra : public CCommonPlotTrace {
public:
    CPlotSpectra();

    // The settings of the plot; the spectra must be computed again when `SameAnalysis` says so.
    void ApplySettings(const SpectraSettings& settings);
    // New spectra: their common gain is found again.
    void NewSpectra() { Param().SetGainsDirty(true); }

    bool Draw(QPainter& painter, const QRect& rect, const CSeisData& spectra, int selectedTrace = -1);
};
