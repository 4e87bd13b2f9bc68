// The spectra window's spectra of the largest record, the whole trace at once, against SciPy's single-precision
// transform and 20 log10 of its magnitudes on one thread. The window uses every core; "OneCore" is the same work held
// to one core, as SciPy runs.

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

double ScipySeconds()
{
    return PythonSeconds("bench/spectra/scipy_spectra.py", {std::to_string(kChannels), std::to_string(kSamples)});
}

double SpectraSeconds(benchmark::State& state)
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
    return ours;
}

constexpr const char* kYardstick = "SciPy float32 rfft and 20 log10 abs on one thread";

} // namespace

COMPARISON(SpectraOfARecord)
{
    const double ours = SpectraSeconds(state);
    ReportRatio(state, std::string(kYardstick) + "; " + OursOnAllCores(), ours, ScipySeconds());
}

COMPARISON(SpectraOfARecordOneCore)
{
    const double ours = [&] {
        const OneCore one;
        return SpectraSeconds(state);
    }();
    ReportRatio(state, std::string(kYardstick) + "; ours on one core", ours, ScipySeconds());
}
