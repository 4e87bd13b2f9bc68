#include "diagnostics/line_test/line_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// An open line: its peak comes before this sample, deeper than kOpenPeak, and sample 440 is still below kOpenTail.
constexpr int kOpenPeakBefore = 54;
constexpr float kOpenPeak = -400000.0f;
constexpr float kOpenTail = -160000.0f;
// A trace is brought to the mean answer only by a plausible gain and offset; others are judged as they are.
constexpr double kMinGain = 0.625;
constexpr double kMaxGain = 1.1875;
constexpr double kMaxOffset = 800000.0;
constexpr double kGainOfFlatTrace = 128.0;
constexpr int kMaxPasses = 5;
// A channel whose MATCH, NOISE or deviations reach this does not come back into the reference set.
constexpr float kReferenceLimit = 100.0f;

struct Working {
    std::size_t result = 0;      // index into the results
    std::vector<double> samples; // 0..449, normalised
    int peakIndex = 0;
    double peak = 0;
    double a = 0;
    double b = 0;
};

// The channels of `rank` (indexes into `work`) sorted ascending by `key`.
template <class Key>
std::vector<std::size_t> Ranked(std::size_t n, Key key)
{
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, [&](std::size_t l, std::size_t r) { return key(l) < key(r); });
    return order;
}

// Too few reference channels to form a mean: the first two connected ones serve, and the count is taken as two.
int Padded(std::vector<bool>& reference)
{
    const auto count = static_cast<int>(std::ranges::count(reference, true));
    if (count >= 2)
        return count;
    for (std::size_t i = 0; i < reference.size() && i < 2; ++i)
        reference[i] = true;
    return 2;
}

double SampleDeviation(std::span<const float> values)
{
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double sum = 0;
    for (const float v : values)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

} // namespace

LineMatch::LineMatch(int channels) : m_history(static_cast<std::size_t>(std::max(channels, 0))) {}

void LineMatch::Process(std::span<const Trace> traces, const Times& times)
{
    m_results.clear();
    m_allOpen = false;
    std::vector<Working> work;
    for (const Trace& trace : traces) {
        Result& result = m_results.emplace_back(Result{.channel = trace.channel});
        if (trace.channel < 1 || trace.channel > Channels() || trace.samples.size() < kSamplesNeeded)
            continue;
        Working w{.result = m_results.size() - 1,
                  .samples = std::vector<double>(trace.samples.begin(), trace.samples.begin() + kSamplesNeeded)};
        w.peakIndex = kFirstSample;
        for (int s = kFirstSample; s < kLastCompared; ++s)
            if (std::abs(w.samples[s]) > std::abs(w.samples[w.peakIndex]))
                w.peakIndex = s;
        w.peak = w.samples[w.peakIndex];
        const bool open = w.peakIndex < kOpenPeakBefore && w.peak < kOpenPeak && w.samples[kLastCompared] < kOpenTail;
        if (open)
            continue;
        result.connected = true;
        work.push_back(std::move(w));
    }
    const std::size_t n = work.size();
    if (n == 0) {
        m_allOpen = true;
        return;
    }
    const int start = std::clamp(times.start, 1, kLastCompared);
    const int compared = kLastCompared - start;
    if (compared <= 0)
        return;

    // Every connected trace is brought to the mean answer, where a plausible gain and offset do it.
    std::vector<int> peakIndexes;
    double meanPeak = 0;
    double meanTail = 0;
    for (const Working& w : work) {
        peakIndexes.push_back(w.peakIndex);
        meanPeak += w.peak;
        meanTail += w.samples[kLastCompared];
    }
    std::ranges::sort(peakIndexes);
    const int median = peakIndexes[n / 2];
    meanPeak /= static_cast<double>(n);
    meanTail /= static_cast<double>(n);
    const double meanSwing = meanPeak - meanTail;
    for (Working& w : work) {
        const double swing = w.samples[median] - w.samples[kLastCompared];
        const double gain = swing == 0 ? kGainOfFlatTrace : meanSwing / swing;
        const double offset = meanPeak - w.samples[median] * gain;
        if (gain < kMinGain || gain > kMaxGain || std::abs(offset) > kMaxOffset)
            continue;
        for (int s = kFirstSample; s < kSamplesNeeded; ++s)
            w.samples[s] = w.samples[s] * gain + offset;
    }

    // The first reference set leaves out the quietest and the loudest quarter, by level and by roughness.
    for (Working& w : work) {
        for (const int probe : times.probes) {
            if (probe < 1 || probe >= kSamplesNeeded)
                continue;
            w.a += std::abs(w.samples[probe]);
            w.b += std::abs(w.samples[probe] - w.samples[probe - 1]);
        }
    }
    std::vector<bool> reference(n, true);
    const std::size_t q = (n - 1) / 4 + 1;
    for (const auto& ranked :
         {Ranked(n, [&](std::size_t i) { return work[i].a; }), Ranked(n, [&](std::size_t i) { return work[i].b; })}) {
        for (std::size_t k = 0; k < q && k < n; ++k) {
            reference[ranked[k]] = false;
            reference[ranked[n - 1 - k]] = false;
        }
    }
    int count = Padded(reference);

    bool changed = true;
    for (int pass = 0; pass < kMaxPasses && changed; ++pass) {
        for (Working& w : work)
            w.a = w.b = 0;
        for (int s = start; s < kLastCompared; ++s) {
            double mean = 0;
            double meanDiff = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (!reference[i])
                    continue;
                mean += work[i].samples[s];
                meanDiff += work[i].samples[s] - work[i].samples[s - 1];
            }
            mean /= count;
            meanDiff /= count;
            for (Working& w : work) {
                const double d = w.samples[s] - mean;
                const double dd = w.samples[s] - w.samples[s - 1] - meanDiff;
                w.a += d * d;
                w.b += dd * dd;
            }
        }
        double meanA = 0;
        double meanB = 0;
        for (std::size_t i = 0; i < n; ++i) {
            work[i].a /= compared;
            work[i].b /= compared;
            if (reference[i]) {
                meanA += work[i].a;
                meanB += work[i].b;
            }
        }
        meanA /= count;
        meanB /= count;
        // Identical traces stray by nothing: that is a perfect match, not a division by zero.
        for (Working& w : work) {
            Result& result = m_results[w.result];
            result.match = meanA > 0 ? static_cast<float>(0.25 * w.a / meanA) : 0.0f;
            result.noise = meanB > 0 ? static_cast<float>(0.25 * w.b / meanB) : 0.0f;
        }

        // The upper half by MATCH or by NOISE leaves; a channel low in both and steady comes back.
        std::vector<bool> lowerHalf(n, true);
        for (const auto& ranked : {Ranked(n, [&](std::size_t i) { return m_results[work[i].result].match; }),
                                   Ranked(n, [&](std::size_t i) { return m_results[work[i].result].noise; })})
            for (std::size_t k = n / 2; k < n; ++k)
                lowerHalf[ranked[k]] = false;
        std::vector<bool> next(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            const Result& r = m_results[work[i].result];
            const History& h = m_history[static_cast<std::size_t>(r.channel - 1)];
            const bool steady = r.match < kReferenceLimit && r.noise < kReferenceLimit &&
                                h.devMatch < kReferenceLimit && h.devNoise < kReferenceLimit;
            next[i] = lowerHalf[i] && (reference[i] || steady);
        }
        count = Padded(next);
        changed = next != reference;
        reference = std::move(next);
    }

    for (const Working& w : work)
        AddToHistory(m_results[w.result]);
}

void LineMatch::AddToHistory(Result& result)
{
    History& h = m_history[static_cast<std::size_t>(result.channel - 1)];
    std::shift_left(h.match.begin(), h.match.end(), 1);
    std::shift_left(h.noise.begin(), h.noise.end(), 1);
    h.match.back() = result.match;
    h.noise.back() = result.noise;
    // Entries where both are 0 have never been filled.
    std::vector<float> matches;
    std::vector<float> noises;
    for (int i = 0; i < kHistory; ++i) {
        if (h.match[i] == 0 && h.noise[i] == 0)
            continue;
        matches.push_back(h.match[i]);
        noises.push_back(h.noise[i]);
    }
    if (matches.size() >= 2) {
        h.devMatch = static_cast<float>(SampleDeviation(matches));
        h.devNoise = static_cast<float>(SampleDeviation(noises));
    }
    result.devMatch = h.devMatch;
    result.devNoise = h.devNoise;
}
