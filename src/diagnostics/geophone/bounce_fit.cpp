#include "diagnostics/geophone/bounce_fit.h"

#include "numeric/statistics.h"
#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

namespace {

constexpr BounceCircuitOhms kBounceCircuit;

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    constexpr std::string_view kSeparators = " \t\r\n";
    for (std::size_t at = line.find_first_not_of(kSeparators); at != std::string_view::npos;) {
        const std::size_t end = std::min(line.find_first_of(kSeparators, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(kSeparators, end);
    }
    return words;
}

double Number(std::string_view word)
{
    const std::string text(word);
    return std::strtod(text.c_str(), nullptr);
}

// A bounce that holds the converter at its limit up to the record's last sample: its plateau never ends, so there is
// nothing after it to fit. Such a line takes the whole drive, as an open one does.
bool ClippedToTheEnd(std::span<const float> values, int onset, int minLength, float tolerance)
{
    int run = 0;
    for (int i = static_cast<int>(values.size()) - 1; i > onset && std::abs(values[i] - values[i - 1]) <= tolerance;
         --i)
        ++run;
    return run > minLength && values.back() != 0;
}

} // namespace

std::optional<BounceFitLine> ParseBounceFitLine(std::string_view line)
{
    const auto words = Words(line);
    if (words.size() < 19)
        return std::nullopt;
    const auto value = [&](int index) { return Number(words[index]); };
    BounceFitLine parsed;
    parsed.nominalFrequency = value(2);
    parsed.markMode = words[3] == "OUTLIERS" ? MarkMode::Outliers
                      : words[3] == "RANGE"  ? MarkMode::Range
                                             : MarkMode::Limits;
    parsed.openThreshold = std::abs(value(4)) * 1000;
    parsed.fitStartMs = std::abs(value(5));
    parsed.clipMinMs = std::abs(value(6));
    parsed.resistance = {value(7), value(8)};
    parsed.frequency = {value(9), value(10)};
    parsed.damping = {value(11), value(12)};
    parsed.sensitivity = {value(13), value(14)};
    parsed.massGrams = value(17);
    parsed.onePass = value(18) >= 1;
    return parsed;
}

std::optional<std::array<float, 5>> MedianFitParameters(std::span<const std::array<float, 5>> rows)
{
    std::array<float, 5> medians{};
    std::vector<float> values;
    for (std::size_t p = 0; p < medians.size(); ++p) {
        values.clear();
        for (const auto& row : rows)
            if (!std::isnan(row[p]))
                values.push_back(row[p]);
        if (values.empty())
            return std::nullopt;
        medians[p] = SortedMedian(values);
    }
    return medians;
}

namespace {

// What one BOUNCEFIT line makes of every channel it fits.
struct FitPlan {
    const BounceFitLine& line;
    double sampleInterval = 0; // seconds
    double drive = 0;          // volts
    bool internal = true;
    int clipLength = 0; // samples
    int fitStart = 0;   // samples after the onset
    int samples = 0;    // of each trace
};

// One trace on one pass, with its row for the medians when it was fitted as a geophone.
struct TraceFit {
    std::optional<std::array<float, 5>> row;
    bool failed = false; // on the fitting pass: open, or not fitted
};

TraceFit FitTrace(CGeophoneParams& params, const BounceInput& trace, const FitPlan& plan, bool fitting, ChannelFit& out)
{
    TraceFit result;
    const auto values = trace.samples.first(std::min<std::size_t>(plan.samples, trace.samples.size()));
    out.outcome = BounceOutcome::NoOnset;
    // A line that shows no release says nothing of itself: it fails as one that could not be fitted.
    result.failed = fitting;
    const auto onset = LargestDrop(values);
    if (!onset || *onset > 2 * static_cast<int>(values.size()) / 3)
        return result;

    int offset = plan.fitStart;
    const auto plateau = FindFlatRunEnd(values, *onset, plan.clipLength, 1e-5f, 0.05f);
    out.clipped = plateau.has_value();
    if (plateau)
        offset = std::max(offset, *plateau - *onset);
    if (!plateau && ClippedToTheEnd(values, *onset, plan.clipLength, 1e-5f)) {
        out.clipped = true;
        out.outcome = BounceOutcome::Open;
        out.totalRes = std::numeric_limits<double>::infinity();
        return result;
    }

    out.outcome = BounceOutcome::NotEstimated;
    const BounceData data{.samples = values,
                          .start = *onset,
                          .end = static_cast<int>(values.size()) - 1,
                          .sampleInterval = plan.sampleInterval,
                          .nominalFrequency = plan.line.nominalFrequency,
                          .onset = *onset,
                          .scale = trace.scale,
                          .offset = offset,
                          .drive = plan.drive,
                          .circuit = kBounceCircuit};
    BounceResult fitResult = BounceResult::NotFitted;
    if (params.SetBounceData(data)) {
        if (plan.line.onePass)
            params.SetFixedSolution(std::nullopt);
        fitResult = fitting ? params.EstimateAndFit(out.clipped) : params.Estimate(out.clipped);
    }
    if (fitResult != BounceResult::Done)
        return result;
    const auto state = params.GetState().state;
    const auto fit = params.GetFit();
    const auto spec = params.GetSpec();
    if (!spec) {
        out.outcome = BounceOutcome::NoSpec;
        return result;
    }
    const double ohms = LineResistance(params.StepAmplitude() / 1000, plan.drive, plan.internal, kBounceCircuit);
    out.totalRes = ohms;
    if (state == LineState::Geophone) {
        out.outcome = BounceOutcome::Geophone;
        out.fit = 100 - 100 * fit.largestResidual / spec->peak;
        out.frequency = spec->frequency;
        out.damping = spec->damping;
        out.sensitivity =
            GeophoneSensitivity(ohms, spec->frequency, spec->damping, ModelPeakValue(fit.parameters) / 1000,
                                plan.internal, plan.drive, plan.line.massGrams, kBounceCircuit);
        const auto& p = fit.parameters;
        result.row = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                      static_cast<float>(p[3]), static_cast<float>(p[4])};
        result.failed = false;
    } else {
        out.outcome = BounceOutcome::Open;
        out.fit = fit.largestResidual;
        out.openRate1 = fit.parameters[2];
        out.openRate2 = fit.parameters[3];
    }
    return result;
}

int Workers(int asked, std::size_t traces)
{
    // One core is left to the acquisition and the display.
    constexpr int kMostWorkers = 16;
    const int cores = UsableCores();
    const int workers = asked > 0 ? asked : std::clamp(cores - 1, 1, kMostWorkers);
    return std::clamp(workers, 1, static_cast<int>(std::max<std::size_t>(traces, 1)));
}

// Runs `fit` (worker, trace) for each trace on `workers` threads, each with a state of its own, while the calling
// thread goes through the traces in their order: it calls `before` (trace) on each, then waits for that trace's fit.
// A false from `before` stops the pass there. Returns how many traces were fitted in order. With one worker the calling
// thread fits each trace itself, right after `before`. Either way each trace's fit reads only its own inputs, so what a
// trace gets does not depend on which thread fitted it, or when.
std::size_t FitInOrder(std::size_t traces, int workers, const std::function<void(int, std::size_t)>& fit,
                       const std::function<bool(std::size_t)>& before)
{
    if (workers <= 1) {
        for (std::size_t i = 0; i < traces; ++i) {
            if (!before(i))
                return i;
            fit(0, i);
        }
        return traces;
    }
    std::vector<std::atomic<bool>> done(traces);
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> stop = false;
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    for (int w = 0; w < workers; ++w) {
        pool.emplace_back([&, w] {
            for (std::size_t i = next++; i < traces && !stop; i = next++) {
                fit(w, i);
                done[i].store(true, std::memory_order_release);
                done[i].notify_one();
            }
        });
    }
    for (std::size_t i = 0; i < traces; ++i) {
        if (!before(i)) {
            stop = true;
            return i; // the pool ends the traces in hand and is joined on the way out
        }
        done[i].wait(false, std::memory_order_acquire);
    }
    return traces;
}

} // namespace

BounceFitResult FitBounceRecord(std::span<const BounceInput> traces, int samples, const BounceSettings& settings)
{
    BounceFitResult result;
    const auto fresh = [&](std::size_t i) {
        return ChannelFit{.channel = traces[i].channel, .position = traces[i].position};
    };
    for (std::size_t i = 0; i < traces.size(); ++i)
        result.channels.push_back(fresh(i));
    const BounceFitLine& line = settings.line;
    if (!(settings.sampleIntervalUs > 0)) {
        result.ending = BounceFitResult::Ending::BadInterval;
        return result;
    }
    for (const BounceInput& trace : traces)
        result.activeChannels += trace.channel >= 1 && trace.active;

    const FitPlan plan{.line = line,
                       .sampleInterval = settings.sampleIntervalUs * 1e-6,
                       .drive = settings.driveMillivolts / 1000,
                       .internal = settings.internal,
                       .clipLength = static_cast<int>(line.clipMinMs * 1000 / settings.sampleIntervalUs),
                       .fitStart = static_cast<int>(line.fitStartMs * 1000 / settings.sampleIntervalUs),
                       .samples = samples};
    const int workers = Workers(settings.workers, traces.size());
    std::vector<CGeophoneParams> params(workers, CGeophoneParams(settings.internal));
    for (CGeophoneParams& p : params) {
        p.SetOpenThreshold(line.openThreshold);
        p.SetResistanceFunction(LineResistance);
    }

    std::vector<TraceFit> fits(traces.size());
    std::vector<std::array<float, 5>> table;
    table.reserve(traces.size());
    const int passes = line.onePass ? 1 : 2;
    for (int pass = 1; pass <= passes; ++pass) {
        const bool fitting = pass == passes;
        for (CGeophoneParams& p : params)
            p.SetFixedSolution(result.medians);
        const auto tested = [&](std::size_t i) {
            return traces[i].channel >= 1 && traces[i].active && traces[i].selected;
        };
        const auto fit = [&](int worker, std::size_t i) {
            result.channels[i] = fresh(i);
            fits[i] = {};
            if (tested(i))
                fits[i] = FitTrace(params[worker], traces[i], plan, fitting, result.channels[i]);
            else if (traces[i].channel >= 1 && traces[i].active)
                result.channels[i].outcome = BounceOutcome::NotSelected;
        };
        const auto before = [&](std::size_t i) {
            if (fitting && settings.proceed &&
                !settings.proceed((traces[i].channel - 1) * 100 / static_cast<int>(traces.size())))
                return false;
            if (tested(i) && settings.status)
                settings.status(pass, traces[i].channel);
            return true;
        };
        const std::size_t reached = FitInOrder(traces.size(), workers, fit, before);
        if (reached < traces.size()) {
            // What the pass had not reached when it stopped is left unjudged, however far a worker had gone.
            for (std::size_t i = reached; i < traces.size(); ++i)
                result.channels[i] = fresh(i);
            result.ending = BounceFitResult::Ending::Stopped;
            return result;
        }
        table.clear();
        int failed = 0;
        for (const TraceFit& f : fits) {
            if (f.row)
                table.push_back(*f.row);
            failed += f.failed;
        }
        result.medians = MedianFitParameters(table);
        if (!result.medians) {
            result.ending = BounceFitResult::Ending::NoGeophones;
            result.failedChannels = result.activeChannels;
            return result;
        }
        result.failedChannels = failed;
    }
    if (settings.proceed)
        settings.proceed(0);
    return result;
}
