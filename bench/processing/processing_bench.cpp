// The two costly commands on the largest record, against SciPy. Like SciPy, they leave their input alone.
// The commands use every core; the "OneCore" figures are their inner loops on one thread, as SciPy runs.

#include "bench/support/yardstick.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/processing_block.h"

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

void Compare(benchmark::State& state, const std::string& routine, const std::function<void(ProcessingBlock&)>& work)
{
    NoiseRecord record;
    const double ours = BestSeconds([&] { work(record.block); });
    const double scipy =
        PythonSeconds("bench/processing/scipy_yardstick.py",
                      {routine, std::to_string(kChannels), std::to_string(kSamples), std::to_string(kPilotSamples)});
    ReportRatio(state, routine, ours, scipy);
}

void CompareCommand(benchmark::State& state, const std::string& routine, CGenericCmd& command)
{
    Compare(state, routine, [&](ProcessingBlock& block) {
        if (command.Apply(block) != ApplyResult::Applied)
            state.SkipWithError("the command was not applied");
    });
}

} // namespace

COMPARISON(Correlation)
{
    CCorrelationFilter correlation;
    correlation.m_iPilotChannel = 1;
    correlation.m_fPilotLenInSec = kPilotSamples * 1e-9 * kIntervalNs;
    CompareCommand(state, "fftconvolve", correlation);
}

COMPARISON(CorrelationOneCore)
{
    Compare(state, "fftconvolve", [](ProcessingBlock& block) {
        const PilotCorrelator correlator(block.InputAt(0).first(kPilotSamples), kSamples);
        for (int trace = 0; trace < kChannels; ++trace)
            correlator.Correlate(block.InputAt(trace), block.OutputAt(trace));
    });
}

COMPARISON(LowCut48Db)
{
    CHighPassFilter lowCut;
    lowCut.SetCutFrequency(10);
    lowCut.SetRollOffDb(48);
    CompareCommand(state, "sosfilt", lowCut);
}

COMPARISON(LowCut48DbOneCore)
{
    Compare(state, "sosfilt", [](ProcessingBlock& block) {
        const RecursiveFilter lowCut = DesignLowCutFilter(kIntervalNs, 10, 48);
        for (int trace = 0; trace < kChannels; ++trace)
            lowCut.Apply(block.InputAt(trace), block.OutputAt(trace));
    });
}
