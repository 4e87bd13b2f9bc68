// The bounce fit of a whole record, 1056 channels of 4000 samples, against SciPy's least_squares on one thread, on the
// same windows from the same starting values. "BounceFitOneCore" fits each channel once on one thread, as SciPy does;
// the record is the BOUNCEFIT line's two passes on the pool of every core ("OneCore": on the calling thread alone), and
// its "timeout" the share of the processing time-out it takes.

#include "bench/support/yardstick.h"
#include "diagnostics/geophone/bounce_fit.h"
#include "numeric/statistics.h"
#include "sim/boards/physics/bounce.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr int kChannels = 1056, kSamples = 4000, kOffset = 30;
constexpr double kInterval = 250e-6;
// The cable set's "bouncedprocess", one minute.
constexpr double kProcessingTimeout = 60;

struct Channel {
    sim::Trace trace;
    int onset = 0;
};

std::vector<Channel> Spread()
{
    std::vector<Channel> spread;
    for (int i = 0; i < kChannels; ++i) {
        const sim::Geophone phone{
            .frequency = 10.0 + i % 5, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};
        Channel channel{sim::BounceTrace({.drive = 5}, {.phone = phone}, {}, i + 1)};
        channel.onset = LargestDrop(channel.trace).value_or(0);
        spread.push_back(std::move(channel));
    }
    return spread;
}

BounceData Data(const Channel& channel)
{
    return {.samples = channel.trace,
            .start = channel.onset,
            .end = kSamples - 1,
            .sampleInterval = kInterval,
            .nominalFrequency = 12,
            .onset = channel.onset,
            .offset = kOffset,
            .drive = 5};
}

// Each channel's window and starting values, for the yardstick.
void WriteWindows(const std::vector<Channel>& spread, const std::filesystem::path& path)
{
    std::ofstream out(path, std::ios::binary);
    CGeophoneParams params(true);
    params.SetOpenThreshold(10000);
    params.SetResistanceFunction(LineResistance);
    for (const Channel& channel : spread) {
        params.SetBounceData(Data(channel));
        params.Estimate(false);
        const auto start = params.GetState().start;
        const std::array<double, 6> guess{start[0], start[1], start[2], start[3], start[4], 0};
        const auto window =
            std::span(channel.trace).subspan(channel.onset + kOffset, kSamples - 1 - channel.onset - kOffset);
        const auto m = static_cast<std::int32_t>(window.size());
        const double first = kOffset;
        out.write(reinterpret_cast<const char*>(&m), sizeof m);
        out.write(reinterpret_cast<const char*>(&first), sizeof first);
        out.write(reinterpret_cast<const char*>(guess.data()), sizeof guess);
        out.write(reinterpret_cast<const char*>(window.data()), static_cast<std::streamsize>(window.size_bytes()));
    }
}

// SciPy's time for the record, measured once for every comparison.
double ScipySeconds(const std::vector<Channel>& spread)
{
    static const double seconds = [&] {
        const std::filesystem::path windows = std::filesystem::temp_directory_path() / "bounce_windows.bin";
        WriteWindows(spread, windows);
        const double scipy = PythonSeconds("bench/geophone/scipy_bounce_fit.py", {windows.string()});
        std::filesystem::remove(windows);
        return scipy;
    }();
    return seconds;
}

const std::vector<Channel>& TheSpread()
{
    static const std::vector<Channel> spread = Spread();
    return spread;
}

constexpr const char* kYardstick = "SciPy least_squares on one thread; ";

void FitRecord(benchmark::State& state, int workers)
{
    const std::vector<Channel>& spread = TheSpread();
    std::vector<BounceInput> inputs;
    for (std::size_t i = 0; i < spread.size(); ++i)
        inputs.push_back({.samples = spread[i].trace, .channel = static_cast<int>(i) + 1, .active = true});
    BounceSettings settings{.sampleIntervalUs = kInterval * 1e6, .driveMillivolts = 5000, .workers = workers};
    settings.line.nominalFrequency = 12;
    settings.line.fitStartMs = kOffset * kInterval * 1e3;
    const double ours = BestSeconds(
        [&] {
            const BounceFitResult result = FitBounceRecord(inputs, kSamples, settings);
            if (result.ending != BounceFitResult::Ending::Done)
                state.SkipWithError("the record was not fitted");
        },
        2);
    // The pool fits on at most 16 threads beside the calling one, and leaves one core to the acquisition.
    ReportRatio(state, kYardstick + (workers == 1 ? std::string("ours on one core") : OursOnAllCores(17)), ours,
                ScipySeconds(spread));
    state.counters["timeout"] = ours / kProcessingTimeout;
}

} // namespace

COMPARISON(BounceFitOneCore)
{
    const std::vector<Channel>& spread = TheSpread();
    const double ours = BestSeconds(
        [&] {
            CGeophoneParams params(true);
            params.SetOpenThreshold(10000);
            params.SetResistanceFunction(LineResistance);
            for (const Channel& channel : spread) {
                params.SetBounceData(Data(channel));
                benchmark::DoNotOptimize(params.EstimateAndFit(false));
            }
        },
        2);
    ReportRatio(state, std::string(kYardstick) + "ours on one core", ours, ScipySeconds(spread));
}

COMPARISON(BounceFitRecord)
{
    FitRecord(state, 0);
}

COMPARISON(BounceFitRecordOneCore)
{
    FitRecord(state, 1);
}
