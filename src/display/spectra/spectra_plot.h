#pragma once

#include "display/plot/annotation.h"
#include "display/plot/trace_plot.h"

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
