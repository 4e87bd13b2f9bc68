#include "diagnostics/geophone/bounce_fit.h"

#include "numeric/statistics.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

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

BounceFitResult FitBounceRecord(std::span<const BounceInput> traces, int samples, const BounceSettings& settings)
{
    BounceFitResult result;
    for (const BounceInput& trace : traces)
        result.channels.push_back({.channel = trace.channel, .position = trace.position});
    const BounceFitLine& line = settings.line;
    if (!(settings.sampleIntervalUs > 0)) {
        result.ending = BounceFitResult::Ending::BadInterval;
        return result;
    }
    for (const BounceInput& trace : traces)
        result.activeChannels += trace.channel >= 1 && trace.active;

    const double drive = settings.driveMillivolts / 1000;
    const int clipLength = static_cast<int>(line.clipMinMs * 1000 / settings.sampleIntervalUs);
    const int fitStart = static_cast<int>(line.fitStartMs * 1000 / settings.sampleIntervalUs);
    CGeophoneParams params(settings.internal);
    params.SetOpenThreshold(line.openThreshold);
    params.SetResistanceFunction(LineResistance);

    std::vector<std::array<float, 5>> table;
    const int passes = line.onePass ? 1 : 2;
    for (int pass = 1; pass <= passes; ++pass) {
        const bool fitting = pass == passes;
        params.SetFixedSolution(result.medians);
        table.clear();
        int failed = 0;
        for (std::size_t i = 0; i < traces.size(); ++i) {
            const BounceInput& trace = traces[i];
            ChannelFit& out = result.channels[i];
            out = {.channel = trace.channel, .position = trace.position};
            if (fitting && settings.proceed &&
                !settings.proceed((trace.channel - 1) * 100 / static_cast<int>(traces.size()))) {
                result.ending = BounceFitResult::Ending::Stopped;
                return result;
            }
            if (trace.channel < 1 || !trace.active)
                continue;
            if (!trace.selected) {
                out.outcome = BounceOutcome::NotSelected;
                continue;
            }
            if (settings.status)
                settings.status(pass, trace.channel);

            const auto values = trace.samples.first(std::min<std::size_t>(samples, trace.samples.size()));
            out.outcome = BounceOutcome::NoOnset;
            const auto onset = LargestDrop(values);
            // A line that shows no release says nothing of itself: it fails as one that could not be fitted.
            if (!onset || *onset > 2 * static_cast<int>(values.size()) / 3) {
                failed += fitting;
                continue;
            }

            int offset = fitStart;
            const auto plateau = FindFlatRunEnd(values, *onset, clipLength, 1e-5f, 0.05f);
            out.clipped = plateau.has_value();
            if (plateau)
                offset = std::max(offset, *plateau - *onset);
            if (!plateau && ClippedToTheEnd(values, *onset, clipLength, 1e-5f)) {
                out.clipped = true;
                out.outcome = BounceOutcome::Open;
                out.totalRes = std::numeric_limits<double>::infinity();
                failed += fitting;
                continue;
            }

            out.outcome = BounceOutcome::NotEstimated;
            const BounceData data{.samples = values,
                                  .start = *onset,
                                  .end = static_cast<int>(values.size()) - 1,
                                  .sampleInterval = settings.sampleIntervalUs * 1e-6,
                                  .nominalFrequency = line.nominalFrequency,
                                  .onset = *onset,
                                  .scale = trace.scale,
                                  .offset = offset,
                                  .drive = drive,
                                  .circuit = kBounceCircuit};
            BounceResult fitResult = BounceResult::NotFitted;
            if (params.SetBounceData(data)) {
                if (line.onePass)
                    params.SetFixedSolution(std::nullopt);
                fitResult = fitting ? params.EstimateAndFit(out.clipped) : params.Estimate(out.clipped);
            }
            if (fitResult != BounceResult::Done) {
                failed += fitting;
                continue;
            }
            const auto state = params.GetState().state;
            const auto fit = params.GetFit();
            const auto spec = params.GetSpec();
            if (!spec) {
                out.outcome = BounceOutcome::NoSpec;
                failed += fitting;
                continue;
            }
            const double ohms = LineResistance(params.StepAmplitude() / 1000, drive, settings.internal, kBounceCircuit);
            out.totalRes = ohms;
            if (state == LineState::Geophone) {
                out.outcome = BounceOutcome::Geophone;
                out.fit = 100 - 100 * fit.largestResidual / spec->peak;
                out.frequency = spec->frequency;
                out.damping = spec->damping;
                out.sensitivity =
                    GeophoneSensitivity(ohms, spec->frequency, spec->damping, ModelPeakValue(fit.parameters) / 1000,
                                        settings.internal, drive, line.massGrams, kBounceCircuit);
                const auto& p = fit.parameters;
                table.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                                 static_cast<float>(p[3]), static_cast<float>(p[4])});
            } else {
                out.outcome = BounceOutcome::Open;
                out.fit = fit.largestResidual;
                out.openRate1 = fit.parameters[2];
                out.openRate2 = fit.parameters[3];
                failed += fitting;
            }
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
