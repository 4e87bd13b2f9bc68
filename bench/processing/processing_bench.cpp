// The two costly commands on the largest record, against SciPy on one thread. Like SciPy, they leave their input alone.
// The commands use every core; the "OneCore" figures are the same commands held to one core, as SciPy runs.

#include "bench/support/yardstick.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/processing_block.h"

#include <optional>
#include <random>

namespace {

constexpr int kChannels = 1056, kSamples = 16384, kPilotSamples = 8000, kIntervalNs = 1'000'000;

struct NoiseRecord {
    NoiseRecord() : samples(2 * kChannels * kSamples)
    {
        std::mt19937 random(1);
        std::normal_distribution<float> noise(0, 1e4);
        std::generate_n(samples.begin(), kChannels * kSamples, [&] { return noise(random); });
        for (int trace = 0; trace < 2 * kChannels; ++trace)
            buffers.push_back(&samples[trace * kSamples]);
        block.inputTraces = std::span(buffers).first(kChannels);
        block.outputTraces = std::span(buffers).last(kChannels);
        block.sampleCount = kSamples;
        block.sampleIntervalNs = kIntervalNs;
    }

    std::vector<float> samples;
    std::vector<float*> buffers;
    ProcessingBlock block;
};

// Applies the command to the record, on every core or held to one.
void CompareCommand(benchmark::State& state, const std::string& routine, CGenericCmd& command, bool oneCore)
{
    NoiseRecord record;
    const auto apply = [&] {
        if (command.Apply(record.block) != ApplyResult::Applied)
            state.SkipWithError("the command was not applied");
    };
    const double ours = [&] {
        std::optional<OneCore> one;
        if (oneCore)
            one.emplace();
        return BestSeconds(apply);
    }();
    const double scipy =
        PythonSeconds("bench/processing/scipy_yardstick.py",
                      {routine, std::to_string(kChannels), std::to_string(kSamples), std::to_string(kPilotSamples)});
    ReportRatio(state, "SciPy " + routine + " on one thread; " + (oneCore ? "ours on one core" : OursOnAllCores()),
                ours, scipy);
}

void CompareCorrelation(benchmark::State& state, bool oneCore)
{
    CCorrelationFilter correlation;
    correlation.m_iPilotChannel = 1;
    correlation.m_fPilotLenInSec = kPilotSamples * 1e-9 * kIntervalNs;
    CompareCommand(state, "fftconvolve", correlation, oneCore);
}

void CompareLowCut(benchmark::State& state, bool oneCore)
{
    CHighPassFilter lowCut;
    lowCut.SetCutFrequency(10);
    lowCut.SetRollOffDb(48);
    CompareCommand(state, "sosfilt", lowCut, oneCore);
}

} // namespace

COMPARISON(Correlation)
{
    CompareCorrelation(state, false);
}

COMPARISON(CorrelationOneCore)
{
    CompareCorrelation(state, true);
}

COMPARISON(LowCut48Db)
{
    CompareLowCut(state, false);
}

COMPARISON(LowCut48DbOneCore)
{
    CompareLowCut(state, true);
}
