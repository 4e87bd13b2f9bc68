#include "geometry/refraction/spread_analysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Slopes of time over distance differ by less than this share of their velocities: one refractor.
constexpr double kSameVelocity = 0.3;
constexpr int kHighestCode = 3;

bool SameSign(double a, double b)
{
    return (a < 0) == (b < 0);
}

// How far two slopes' velocities lie apart, as a share of the first's; infinite when either slope is flat.
double VelocityGap(double reference, double other)
{
    if (reference == 0 || other == 0)
        return std::numeric_limits<double>::infinity();
    const double v = 1 / reference;
    return std::abs((v - 1 / other) / v);
}

// One shot's series, its station layers and the layers' counts and slopes.
struct ShotLayers {
    RefractionShot* shot = nullptr;
    int m = 0;
    int split = -1; // station index of the split, for a split shot
    std::vector<double> t, x;
    std::vector<int> curvature;
    std::vector<int> layer;
    std::vector<int> counts;
    std::vector<double> slopes;
    int offset = 0;

    bool IsSplit() const { return split >= 0; }
    int Layers() const { return static_cast<int>(counts.size()); }
    double Slope(int j) const { return slopes.at(static_cast<std::size_t>(j)); }
    double Fit(int first, int count) const
    {
        if (first < 0 || count < 1 || first + count >= m)
            return 0;
        return LeastSquaresSlope(std::span(t).subspan(static_cast<std::size_t>(first)),
                                 std::span(x).subspan(static_cast<std::size_t>(first)), count);
    }
};

ShotLayers SeriesOf(RefractionShot& shot)
{
    ShotLayers s;
    s.shot = &shot;
    s.m = std::min(shot.RealStations(), kRefractionSlots - 2);
    if (s.m <= 0)
        return s;
    for (int i = 0; i < s.m; ++i) {
        s.t.push_back(shot.Slot(i + 1).timeMs);
        s.x.push_back(shot.Slot(i + 1).location);
    }
    if (shot.startPseudo && shot.Slot(0).timeMs != 0) {
        s.t[0] = shot.Slot(0).timeMs;
        s.x[0] = shot.Slot(0).location;
    }
    if (shot.endPseudo && shot.Slot(s.m + 1).timeMs != 0) {
        s.t.back() = shot.Slot(s.m + 1).timeMs;
        s.x.back() = shot.Slot(s.m + 1).location;
    }
    if (shot.order.kind == OffsetOrder::Kind::Split && shot.order.split >= 1)
        s.split = shot.order.split - 1;
    s.curvature.assign(static_cast<std::size_t>(s.m), 0);
    s.layer.assign(static_cast<std::size_t>(s.m), 0);
    return s;
}

// Each station whose bend, against the other shot's times or its own, is above the average bend counts once.
void CountCurvature(ShotLayers& s1, const ShotLayers& s2)
{
    const int m = std::min(s1.m, s2.m);
    std::vector<double> d(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
        d[static_cast<std::size_t>(i)] = &s1 == &s2
                                             ? s1.t[static_cast<std::size_t>(i)]
                                             : s2.t[static_cast<std::size_t>(i)] - s1.t[static_cast<std::size_t>(i)];
    const auto skipped = [](const ShotLayers& s, int i) { return s.IsSplit() && (i == s.split || i == s.split - 1); };
    std::vector<std::pair<int, double>> bends;
    for (int i = 1; i + 1 < m; ++i) {
        if (skipped(s1, i) || skipped(s2, i))
            continue;
        const auto at = [](const std::vector<double>& v, int k) { return v[static_cast<std::size_t>(k)]; };
        if (at(s1.x, i - 1) != at(s2.x, i - 1) || at(s1.x, i) != at(s2.x, i) || at(s1.x, i + 1) != at(s2.x, i + 1))
            continue;
        const double before = at(s1.x, i) - at(s1.x, i - 1);
        const double after = at(s1.x, i + 1) - at(s1.x, i);
        if (before == 0 || after == 0)
            continue;
        const double bend = std::abs((at(d, i + 1) - at(d, i)) / after - (at(d, i) - at(d, i - 1)) / before) /
                            (at(s1.x, i + 1) - at(s1.x, i - 1));
        bends.emplace_back(i, bend);
    }
    if (bends.empty())
        return;
    double mean = 0;
    for (const auto& [i, bend] : bends)
        mean += bend;
    mean /= static_cast<double>(bends.size());
    for (const auto& [i, bend] : bends)
        if (bend > mean)
            ++s1.curvature[static_cast<std::size_t>(i)];
}

// The layers from station `first` outwards by `step`, the last station taking the layer before it uncounted.
struct Side {
    std::vector<int> counts;
};

Side WalkOutwards(ShotLayers& s, int first, int step, int comparisons)
{
    Side side;
    const int m = s.m;
    const auto C = [&s](int i) { return s.curvature[static_cast<std::size_t>(i)]; };
    const int last = step > 0 ? m - 1 : 0;
    if (first < 0 || first >= m)
        return side;
    s.layer[static_cast<std::size_t>(first)] = 0;
    side.counts = {1};
    int i = first + step;
    for (; i != last && i >= 0 && i < m; i += step) {
        const int previous = s.layer[static_cast<std::size_t>(i - step)];
        const bool starts = C(i) >= comparisons && C(i) > C(i + step);
        const int layer = previous + (starts ? 1 : 0);
        s.layer[static_cast<std::size_t>(i)] = layer;
        if (layer >= static_cast<int>(side.counts.size()))
            side.counts.push_back(0);
        ++side.counts[static_cast<std::size_t>(layer)];
    }
    if (last != first && i == last)
        s.layer[static_cast<std::size_t>(last)] = s.layer[static_cast<std::size_t>(last - step)];
    return side;
}

void FindShotLayers(ShotLayers& s, int comparisons)
{
    const OffsetOrder::Kind kind = s.shot->order.kind;
    const bool up = kind != OffsetOrder::Kind::Descending;
    const bool down = kind != OffsetOrder::Kind::Ascending;
    std::vector<int> upCounts, downCounts;
    std::vector<double> upSlopes, downSlopes;
    if (up) {
        // Towards higher stations, from the shot's own station on.
        const int first = kind == OffsetOrder::Kind::Split ? s.split : 0;
        upCounts = WalkOutwards(s, first, 1, comparisons).counts;
        int start = first;
        for (const int count : upCounts) {
            upSlopes.push_back(s.Fit(start, count));
            start += count;
        }
    }
    if (down) {
        const int end = kind == OffsetOrder::Kind::Split ? s.split : s.m;
        if (end - 1 >= 1) {
            downCounts = WalkOutwards(s, end - 1, -1, comparisons).counts;
            // The farthest layer begins at station 0.
            int start = 0;
            downSlopes.assign(downCounts.size(), 0);
            for (int j = static_cast<int>(downCounts.size()) - 1; j >= 0; --j) {
                downSlopes[static_cast<std::size_t>(j)] = -s.Fit(start, downCounts[static_cast<std::size_t>(j)]);
                start += downCounts[static_cast<std::size_t>(j)];
            }
        }
    }
    const std::size_t layers = std::max({upCounts.size(), downCounts.size(), std::size_t{1}});
    s.counts.assign(layers, 0);
    s.slopes.assign(layers, 0);
    for (std::size_t j = 0; j < layers; ++j) {
        const int cu = j < upCounts.size() ? upCounts[j] : 0;
        const int cd = j < downCounts.size() ? downCounts[j] : 0;
        const double su = j < upSlopes.size() ? upSlopes[j] : 0;
        const double sd = j < downSlopes.size() ? downSlopes[j] : 0;
        s.counts[j] = cu + cd;
        s.slopes[j] = cu + cd > 0 ? (cu * su + cd * sd) / (cu + cd) : 0;
    }
}

// Joins layer j + 1 into j: the stations above move down by one.
void MergeInto(std::vector<int>& counts, std::vector<double>& slopes, int j)
{
    const auto a = static_cast<std::size_t>(j);
    const int total = counts[a] + counts[a + 1];
    slopes[a] = total > 0 ? (counts[a] * slopes[a] + counts[a + 1] * slopes[a + 1]) / total : slopes[a];
    counts[a] = total;
    counts.erase(counts.begin() + j + 1);
    slopes.erase(slopes.begin() + j + 1);
}

void MergeShotLayers(ShotLayers& s)
{
    for (int j = 0; j < s.Layers() - 1;) {
        const double next = s.Slope(j + 1);
        const bool alike =
            SameSign(s.Slope(j), next) && (VelocityGap(next, s.Slope(j)) < kSameVelocity || s.Slope(j) < next);
        const int count = s.counts[static_cast<std::size_t>(j)];
        const bool thin = j > 0 && (count == 1 || (count < 3 && VelocityGap(next, s.Slope(j - 1)) < kSameVelocity));
        if (!alike && !thin) {
            ++j;
            continue;
        }
        for (int& layer : s.layer)
            if (layer > j)
                --layer;
        MergeInto(s.counts, s.slopes, j);
        j = 0;
    }
}

void NumberGlobally(std::vector<ShotLayers>& shots)
{
    int global = 0;
    for (std::size_t r = 0; r < shots.size(); ++r) {
        ShotLayers& shot = shots[r];
        shot.offset = global;
        if (r > 0) {
            const double sigma = shot.Slope(0);
            bool found = false;
            for (std::size_t q = 0; q < r && !found; ++q)
                for (int k = 0; k < shots[q].Layers() && !found; ++k) {
                    const double slope = shots[q].Slope(k);
                    if (VelocityGap(sigma, slope) < kSameVelocity || (q + 1 == r && sigma < slope)) {
                        shot.offset = shots[q].offset + k;
                        found = true;
                    }
                }
        }
        for (int& layer : shot.layer) {
            layer += shot.offset;
            global = std::max(global, layer + 1);
        }
    }
}

void MergeGlobalLayers(std::vector<ShotLayers>& shots)
{
    int layers = 0;
    for (const ShotLayers& s : shots)
        layers = std::max(layers, s.offset + s.Layers());
    std::vector<int> counts(static_cast<std::size_t>(layers), 0);
    std::vector<double> sums(static_cast<std::size_t>(layers), 0);
    for (const ShotLayers& s : shots)
        for (int j = 0; j < s.Layers(); ++j) {
            counts[static_cast<std::size_t>(s.offset + j)] += s.counts[static_cast<std::size_t>(j)];
            sums[static_cast<std::size_t>(s.offset + j)] += s.counts[static_cast<std::size_t>(j)] * s.Slope(j);
        }
    std::vector<double> slopes(static_cast<std::size_t>(layers), 0);
    for (std::size_t g = 0; g < slopes.size(); ++g)
        slopes[g] = counts[g] > 0 ? sums[g] / counts[g] : 0;

    for (int g = 0; g + 1 < static_cast<int>(slopes.size());) {
        const auto a = static_cast<std::size_t>(g);
        if (!SameSign(slopes[a], slopes[a + 1]) || !(VelocityGap(slopes[a + 1], slopes[a]) < kSameVelocity)) {
            ++g;
            continue;
        }
        for (ShotLayers& s : shots)
            for (int& layer : s.layer)
                if (layer > g)
                    --layer;
        MergeInto(counts, slopes, g);
        g = 0;
    }
}

} // namespace

void WidenByPickTimes(const RefractionSpread& spread, ValueRange& range)
{
    for (int k = 0; k < spread.shotCount; ++k) {
        const RefractionShot& shot = *spread.shots.at(static_cast<std::size_t>(k));
        for (int slot = shot.FirstSlot(); slot < shot.FirstSlot() + shot.stationCount; ++slot)
            if (shot.Slot(slot).picked) {
                range.low = std::min(range.low, shot.Slot(slot).timeMs);
                range.high = std::max(range.high, shot.Slot(slot).timeMs);
            }
    }
}

void WidenByLocations(const RefractionSpread& spread, ValueRange& range)
{
    for (int slot = spread.FirstSlot(); slot < spread.FirstSlot() + spread.stationCount; ++slot)
        if (spread.Slot(slot).number != 0) {
            range.low = std::min(range.low, spread.Slot(slot).location);
            range.high = std::max(range.high, spread.Slot(slot).location);
        }
}

bool HasNoLayerCodes(const RefractionSpread& spread)
{
    for (int k = 0; k < spread.shotCount; ++k) {
        const RefractionShot& shot = *spread.shots.at(static_cast<std::size_t>(k));
        for (int slot = shot.FirstSlot(); slot < shot.FirstSlot() + shot.stationCount; ++slot)
            if (shot.Slot(slot).layer != 0)
                return false;
    }
    return true;
}

double LeastSquaresSlope(std::span<const double> y, std::span<const double> x, int last)
{
    // About the means, in double: far from the origin the plain sums cancel.
    const auto n = static_cast<std::size_t>(last + 1);
    if (last < 1 || n > x.size() || n > y.size())
        return 0;
    const double mx = std::accumulate(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), 0.0) / n;
    const double my = std::accumulate(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n), 0.0) / n;
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

void AssignLayersAutomatically(RefractionSpread& spread)
{
    std::vector<ShotLayers> shots;
    for (int k = 0; k < spread.shotCount; ++k) {
        ShotLayers s = SeriesOf(*spread.shots.at(static_cast<std::size_t>(k)));
        if (s.m <= 0)
            return;
        shots.push_back(std::move(s));
    }
    // A split shot is compared with the shots on one side only.
    std::vector<int> comparisons;
    for (const ShotLayers& s : shots) {
        int count = s.IsSplit() ? -1 : 0;
        for (const ShotLayers& other : shots)
            if (&other != &s && !(s.IsSplit() && other.IsSplit()))
                ++count;
        comparisons.push_back(count);
    }
    for (ShotLayers& s1 : shots)
        for (const ShotLayers& s2 : shots)
            CountCurvature(s1, s2);
    for (std::size_t k = 0; k < shots.size(); ++k) {
        FindShotLayers(shots[k], comparisons[k]);
        MergeShotLayers(shots[k]);
    }
    std::stable_sort(shots.begin(), shots.end(),
                     [](const ShotLayers& a, const ShotLayers& b) { return a.Slope(0) > b.Slope(0); });
    NumberGlobally(shots);
    MergeGlobalLayers(shots);

    for (ShotLayers& s : shots) {
        RefractionShot& shot = *s.shot;
        const auto code = [](int layer) { return std::min(layer, kHighestCode - 1) + 1; };
        for (int i = 0; i < s.m; ++i)
            shot.Slot(i + 1).layer = code(s.layer[static_cast<std::size_t>(i)]);
        if (shot.startPseudo && shot.Slot(0).timeMs != 0) {
            shot.Slot(0).layer = code(s.layer.front());
            shot.Slot(1).layer = 0;
        }
        if (shot.endPseudo && shot.Slot(s.m + 1).timeMs != 0) {
            shot.Slot(s.m + 1).layer = code(s.layer.back());
            shot.Slot(s.m).layer = 0;
        }
    }
}
