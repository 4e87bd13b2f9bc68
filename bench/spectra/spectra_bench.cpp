// The spectra window's spectra of the largest record, the whole trace at once, against NumPy's transform and
// 20 log10 of its magnitudes. The window uses every core; the "OneCore" figure is its loop over the traces on one
// thread, as NumPy runs.

#include "bench/support/yardstick.h"
#include "display/spectra/spectra_plot.h"
#include "model/record/seis_data.h"
#include "support/records/test_records.h"

#include <random>

namespace {

constexpr int kChannels = 1056, kSamples = 16384, kIntervalNs = 1'000'000;

std::unique_ptr<CSeisData> NoisyRecord()
{
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 1e4);
    return MakeTestRecord(kChannels, kSamples, kIntervalNs, [&](int, int) { return noise(random); });
}

SpectraSettings WholeTraces()
{
    SpectraSettings s;
    s.startTime = 0;
    s.endTime = kSamples * 1e-9f * kIntervalNs;
    s.firstChannel = 0;
    s.lastChannel = 65535;
    return s;
}

double NumPySeconds()
{
    return PythonSeconds("bench/spectra/numpy_spectra.py", {std::to_string(kChannels), std::to_string(kSamples)});
}

} // namespace

COMPARISON(SpectraOfARecord)
{
    const auto record = NoisyRecord();
    const SpectraSettings s = WholeTraces();
    CPlotSpectra plot;
    plot.ApplySettings(s);
    CSeisData spectra;
    bool computed = true;
    const double ours = BestSeconds([&] { computed = computed && ComputeSpectra(*record, s, plot.Disp(), spectra); });
    if (!computed || spectra.m_nChannels != kChannels || spectra.m_nSamples != kSamples / 2)
        state.SkipWithError("the spectra were not of every trace and bin");
    ReportRatio(state, "NumPy rfft and 20 log10 abs", ours, NumPySeconds());
}

COMPARISON(SpectraOfARecordOneCore)
{
    const auto record = NoisyRecord();
    const std::optional<SpectrumAnalysis> analysis = AnalysisOf(*record, WholeTraces());
    if (!analysis || analysis->length != kSamples) {
        state.SkipWithError("the analysed window is not the whole trace");
        return;
    }
    std::vector<float> spectrum(kSamples / 2);
    const double ours = BestSeconds([&] {
        for (int trace = 0; trace < kChannels; ++trace)
            TraceSpectrum(*analysis, record->GetTraceData(trace), spectrum);
    });
    ReportRatio(state, "NumPy rfft and 20 log10 abs", ours, NumPySeconds());
}
