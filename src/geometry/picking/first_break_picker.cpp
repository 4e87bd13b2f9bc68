#include "geometry/picking/first_break_picker.h"

#include "geometry/refraction/pick_files.h"

#include <algorithm>
#include <cmath>

namespace {

// A search that found no break before the bottom limit (seconds) ends on its sample, or on the one before it.
bool OnBottomLimit(const PickRecord& record, int sample, float bottom)
{
    return sample >= std::min(record.TimeToSample(bottom), record.Samples() - 1) - 1;
}

// Velocities that the picker expects: of the first arrival from the source, and between neighbours.
constexpr double kNearVelocityFtPerS = 2700;
constexpr double kNeighbourVelocityFtPerS = 10800;
constexpr double kFeetPerMetre = 3; // as near as the expectation needs
constexpr float kDeadPeak = 0.0005f;
constexpr float kNormalizedPeak = 1024;
constexpr int kNarrowings = 8;

} // namespace

struct FirstBreakPicker::Bands {
    double mean = 0;
    double wideLow = 0, wideHigh = 0;
    double narrowLow = 0, narrowHigh = 0;

    bool Crosses(double s) const { return s >= wideHigh || s <= wideLow; }
    bool Quiet(double s) const { return s > narrowLow && s < narrowHigh; }
};

std::optional<FirstBreakPicker> FirstBreakPicker::Create(const PickRecord& record)
{
    std::vector<float> locations;
    for (const PickRecord::Trace& trace : record.traces)
        locations.push_back(trace.location);
    std::optional<OffsetOrder> order = BuildOffsetOrder(locations, record.sourceLocation);
    if (!order)
        return std::nullopt;
    return FirstBreakPicker(record, std::move(*order));
}

FirstBreakPicker::FirstBreakPicker(const PickRecord& record, OffsetOrder order)
    : m_record(record), m_order(std::move(order)), m_normalized(record.traces.size()),
      m_peak(record.traces.size(), 0.0f), m_dead(record.traces.size(), false),
      m_leftOnBottom(record.traces.size(), false)
{
    m_bottom = static_cast<float>(record.EndTime() / 4);
}

int FirstBreakPicker::ShortestRecord() const
{
    const double interval = m_record.IntervalMs();
    const int win = std::max(4, static_cast<int>(std::lround(5 / interval)));
    const int c = std::clamp(1 + static_cast<int>(3 / interval), 3, 10);
    // The early window, and room after a crossing for the quiet and the swing tests.
    return c + 30 + 2 + std::max(20, 5 * win) + 16;
}

void FirstBreakPicker::Normalize(int trace)
{
    const PickRecord::Trace& source = m_record.traces.at(static_cast<std::size_t>(trace));
    std::vector<float>& samples = m_normalized.at(static_cast<std::size_t>(trace));
    samples = source.samples;
    const double interval = m_record.IntervalMs();
    const int c = std::clamp(1 + static_cast<int>(3 / interval), 3, 10);
    const int e = m_record.delayMs < -8 ? static_cast<int>((std::abs(m_record.delayMs) - 1) / interval)
                                        : static_cast<int>(8 / interval);
    const int early = std::clamp(e, c + 10, c + 30);
    const int count = static_cast<int>(samples.size());
    double sum = 0;
    int n = 0;
    for (int i = c + 1; i <= early && i < count; ++i, ++n)
        sum += samples[static_cast<std::size_t>(i)];
    const double mean = n > 0 ? sum / n : 0;
    float peak = 0;
    for (int i = early + 1; i < count; ++i)
        peak = std::max(peak, std::abs(samples[static_cast<std::size_t>(i)]));
    if (peak * source.scale < kDeadPeak) {
        m_peak.at(static_cast<std::size_t>(trace)) = kDeadPeak;
        m_dead.at(static_cast<std::size_t>(trace)) = true;
        return;
    }
    const double m = kNormalizedPeak / peak;
    for (float& s : samples)
        s = static_cast<float>(m * s - m * mean);
    m_peak.at(static_cast<std::size_t>(trace)) = kNormalizedPeak;
    m_dead.at(static_cast<std::size_t>(trace)) = false;
}

int FirstBreakPicker::Neighbour(int trace) const
{
    switch (m_order.kind) {
    case OffsetOrder::Kind::Ascending: return trace - 1;
    case OffsetOrder::Kind::Descending: return trace + 1;
    case OffsetOrder::Kind::Split: return trace < m_order.split ? trace + 1 : trace - 1;
    }
    return trace;
}

double FirstBreakPicker::Distance(float a, float b) const
{
    return std::abs(static_cast<double>(a) - b) * (m_record.metric ? kFeetPerMetre : 1.0);
}

bool FirstBreakPicker::PickTrace(int trace, int pickedInSweep, int previous, int& sample, int pass, float pass1PickMs)
{
    if (m_dead.at(static_cast<std::size_t>(trace)))
        return false;
    const std::vector<float>& s = m_normalized.at(static_cast<std::size_t>(trace));
    const int count = static_cast<int>(s.size());
    const double interval = m_record.IntervalMs();
    const int back = static_cast<int>(std::lround(3 / interval));
    const int win = std::max(4, static_cast<int>(std::lround(5 / interval)));
    const int longWindow = std::max(20, 5 * win);
    const int top = m_record.TimeToSample(m_top) + 4;
    const int bot = std::min(m_record.TimeToSample(m_bottom), count - 1);
    if (top > bot || count < 20)
        return false;
    const auto samplesOf = [interval](double seconds) {
        return static_cast<int>(std::lround(seconds * 1e3 / interval));
    };
    const float location = m_record.traces.at(static_cast<std::size_t>(trace)).location;
    const int pass1Sample = static_cast<int>(std::lround(pass1PickMs * 1e6 / m_record.intervalNs)) -
                            static_cast<int>(std::lround(m_record.delayMs * 1e6 / m_record.intervalNs));

    int expected = 0;
    int start = top;
    if (pickedInSweep == 0) {
        expected = m_record.TimeToSample(Distance(location, m_record.sourceLocation) / kNearVelocityFtPerS);
    } else {
        const int neighbour = std::clamp(Neighbour(trace), 0, static_cast<int>(m_record.traces.size()) - 1);
        const double d = Distance(location, m_record.traces.at(static_cast<std::size_t>(neighbour)).location);
        expected = previous + samplesOf(d / kNeighbourVelocityFtPerS);
        // The second pass refines the first's pick of this trace: its lower thresholds would take the noise before a
        // break that lies later than the neighbour's suggests.
        start = std::max(top, (pass == 1 ? expected : pass1Sample) - win);
    }
    expected = std::clamp(expected, top, bot);
    int firstCandidate = expected;

    const double peak = m_peak.at(static_cast<std::size_t>(trace));
    const double amplitude = peak * (pass == 1 ? 0.02 : 0.01);
    const double quarter = amplitude / 4;

    // The noise before the search start. Near the source the search starts early, where three samples would make a
    // threshold of chance: then all that lies before the start is taken.
    int from = win;
    if (start - win < 3)
        from = start - 3;
    int to = start;
    if (to - from < win)
        from = 1;
    if (to - from < 3) {
        from = 1;
        to = 4;
    }
    double sum = 0, squares = 0, largest = 0;
    int n = 0;
    for (int i = from; i < to && i < count; ++i, ++n) {
        const double v = s[static_cast<std::size_t>(i)];
        sum += v;
        squares += v * v;
        largest = std::max(largest, std::abs(v));
    }
    const double mean = n > 0 ? sum / n : 0;
    const double sd = n > 0 ? std::sqrt(std::max(0.0, squares / n - mean * mean)) : 0;
    if (pass == 1) {
        largest = std::max(largest, static_cast<double>(kDeadPeak));
        if (peak / (2 * largest) < 0.25) {
            m_dead.at(static_cast<std::size_t>(trace)) = true;
            return false;
        }
    }
    const double k = (pass == 1 ? 3.5 : 2.5) * sd;
    const double wide = k + amplitude;
    const double narrow = k / 4;
    const auto bandsOf = [mean](double w, double q) { return Bands{mean, mean - w, mean + w, mean - q, mean + q}; };
    const Bands first = bandsOf(wide, narrow);

    // One scan from `scanStart`; the result, or nothing.
    bool quietSeen = false;
    const auto scan = [&](const Bands& bands, int scanStart) -> std::optional<int> {
        while (true) {
            bool firstCrossing = true;
            bool restarted = false;
            for (int i = scanStart; i <= bot; ++i) {
                if (!bands.Crosses(s[static_cast<std::size_t>(i)]))
                    continue;
                const int candidate = std::max(i - 1, 0);
                if (firstCrossing) {
                    firstCandidate = candidate;
                    firstCrossing = false;
                }
                const bool positive = s[static_cast<std::size_t>(i)] >= 0;
                const int j0 = std::max(0, std::min(i + 1, count - 16));
                if (!quietSeen) {
                    // Five quiet samples soon after: a spike in the noise, not a break.
                    const int lastWindow = j0 + std::min(win, 10);
                    for (int w = j0; w <= lastWindow && !quietSeen; ++w) {
                        int quiet = 0;
                        for (int j = w; j < w + 5 && j < count && bands.Quiet(s[static_cast<std::size_t>(j)]); ++j)
                            ++quiet;
                        quietSeen = quiet == 5;
                    }
                    if (quietSeen) {
                        start += 5;
                        if (start >= bot)
                            return bot + 1;
                        scanStart = start;
                        restarted = true;
                        break;
                    }
                }
                const int swingEnd = std::min(j0 + longWindow, count - 4);
                for (int j = j0; j <= swingEnd; ++j) {
                    const double v = s[static_cast<std::size_t>(j)];
                    if (positive ? v <= bands.narrowLow : v >= bands.narrowHigh)
                        return candidate;
                }
            }
            if (restarted)
                continue;
            if (!quietSeen)
                return std::nullopt;
            // After a quiet case the scan goes on from further along.
            start += 5;
            if (start >= bot)
                return bot + 1;
            scanStart = start;
        }
    };

    const int searchStart = start;
    std::optional<int> result = scan(first, start);
    if (!result) {
        if (pass == 2) {
            result = pass1Sample;
        } else {
            // Narrower bands, each a tenth less wide than the one before.
            double w = wide, q = narrow;
            for (int repeat = 0; repeat < kNarrowings && !result; ++repeat) {
                w /= 1.1;
                q /= 1.1;
                start = searchStart;
                result = scan(bandsOf(w, q), searchStart);
            }
            if (!result)
                result = firstCandidate;
        }
    }
    int r = *result;
    if (pass == 1 && r > bot)
        r = firstCandidate;
    if (pass == 2) {
        // Back to where the trace left the noise. The noise is the band of the threshold without the share of the
        // peak: most noise samples lie outside the narrow band, and walking back to it would wander into the noise.
        const Bands noise = bandsOf(k, k);
        if (r >= top && r < count && !noise.Quiet(s[static_cast<std::size_t>(r)])) {
            const bool above = s[static_cast<std::size_t>(r)] >= noise.narrowHigh;
            std::optional<int> back_into, steep;
            for (int i = r - 1; i >= std::max(r - back, top); --i) {
                const double v = s[static_cast<std::size_t>(i)];
                if (above ? v <= noise.narrowHigh : v >= noise.narrowLow) {
                    back_into = i;
                    break;
                }
                if (v < s[static_cast<std::size_t>(i) + 1] - quarter)
                    steep = i;
            }
            r = back_into ? *back_into : steep ? *steep : r;
        }
        if (r <= top && pickedInSweep != 0 && pass1Sample > r)
            r = pass1Sample;
    }
    sample = std::clamp(r, top, bot);
    return true;
}

bool FirstBreakPicker::RunPass(int pass, std::vector<float>& picks, const ManualPick& manual)
{
    int picked = 0;
    int previous = 0;
    for (const int trace : m_order.order) {
        if (trace == m_order.far) {
            picked = 0;
            previous = 0;
        }
        const int channel = m_record.traces.at(static_cast<std::size_t>(trace)).channel;
        const bool indexed = channel >= 1 && static_cast<std::size_t>(channel) <= picks.size();
        float unindexed = 0; // a trace without a channel is picked, but has nowhere to keep it
        float& pick = indexed ? picks[static_cast<std::size_t>(channel) - 1] : unindexed;
        if (pass == 1) {
            Normalize(trace);
            pick = 0;
        }
        int sample = 0;
        if (!PickTrace(trace, picked, previous, sample, pass, pick)) {
            const std::optional<float> chosen = manual(trace, pick);
            if (!chosen)
                return false;
            sample = m_record.TimeToSample(*chosen / 1e3);
            pick = *chosen;
            m_leftOnBottom[static_cast<std::size_t>(trace)] = false;
        } else {
            pick = m_record.SampleToTime(sample) * 1e3f;
            m_leftOnBottom[static_cast<std::size_t>(trace)] = OnBottomLimit(m_record, sample, m_bottom);
        }
        previous = sample;
        ++picked;
    }
    return true;
}

bool FirstBreakPicker::AutoPick(std::vector<float>& picks, const ManualPick& manual)
{
    return RunPass(1, picks, manual) && RunPass(2, picks, manual);
}

int PicksOnBottomLimit(const PickRecord& record, const std::vector<float>& picks, float bottom,
                       const std::vector<bool>& leftOnLimit)
{
    int on = 0;
    for (std::size_t i = 0; i < record.traces.size() && i < leftOnLimit.size(); ++i) {
        const auto channel = static_cast<std::size_t>(record.traces[i].channel);
        if (!leftOnLimit[i] || channel < 1 || channel > picks.size() || picks[channel - 1] == kNoPick)
            continue;
        // The operator may have moved it to the break since.
        if (OnBottomLimit(record, record.TimeToSample(picks[channel - 1] / 1e3), bottom))
            ++on;
    }
    return on;
}
