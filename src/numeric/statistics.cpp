#include "numeric/statistics.h"

#include "numeric/least_squares.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

bool SortsBefore(float a, float b)
{
    return a < b || (std::isnan(b) && !std::isnan(a));
}

float MiddleOf(std::span<const float> sorted)
{
    const std::size_t half = sorted.size() / 2;
    if (sorted.empty())
        return 0;
    return sorted.size() % 2 != 0 ? sorted[half] : std::midpoint(sorted[half - 1], sorted[half]);
}

// The probability that a standard normal value exceeds z.
double NormalTail(double z)
{
    constexpr std::array kTerms = {1.0,          0.049867347,  0.0211410061, 0.0032776263,
                                   0.0000380036, 0.0000488906, 0.000005383};
    return 0.5 / std::pow(EvaluatePolynomial(kTerms, z), 16);
}

} // namespace

void SortAscending(std::span<float> values)
{
    std::ranges::stable_sort(values, SortsBefore);
}

void SortWithIndex(std::span<float> values, std::span<int> indexes)
{
    std::vector<std::pair<float, int>> pairs;
    for (std::size_t i = 0; i < values.size(); ++i)
        pairs.emplace_back(values[i], indexes[i]);
    std::ranges::stable_sort(pairs, SortsBefore, &std::pair<float, int>::first);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::tie(values[i], indexes[i]) = pairs[i];
}

float SortedMedian(std::span<float> values)
{
    SortAscending(values);
    return MiddleOf(values);
}

float MedianWithIndex(std::span<float> values, std::span<int> indexes)
{
    SortWithIndex(values, indexes);
    return MiddleOf(values);
}

MedianValue Median(std::span<const float> values)
{
    if (values.empty())
        return {};
    std::vector<float> sorted(values.begin(), values.end());
    std::vector<int> indexes(values.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    const float median = MedianWithIndex(sorted, indexes);
    return {median, indexes[indexes.size() / 2]};
}

void GroupMedians(std::span<const float> values, std::span<const int> channels, bool internalTestSystem,
                  std::span<float> out)
{
    constexpr int kBoardChannels = 8;
    const auto groupOf = [&](std::size_t i) { return internalTestSystem ? channels[i] / kBoardChannels : 0; };
    for (std::size_t first = 0, end = 0; first < values.size(); first = end) {
        while (end < values.size() && groupOf(end) == groupOf(first))
            ++end;
        const float median = Median(values.subspan(first, end - first)).value;
        for (int channel : channels.subspan(first, end - first))
            out[channel] = median;
    }
}

std::vector<int> FindOutliers(std::span<const float> deviations, float mad, float cutoff, float precision)
{
    constexpr double kSigmaPerMad = 1.4826;
    const double scale = std::max(mad, precision);
    std::vector<int> outliers;
    for (int i = 0; i < std::ssize(deviations); ++i) {
        const double deviation = std::abs(deviations[i]);
        if (deviation > precision && deviation > cutoff * kSigmaPerMad * scale)
            outliers.push_back(i);
    }
    return outliers;
}

float MedianMagnitude(std::span<const float> values)
{
    std::vector<float> magnitudes;
    for (float value : values)
        magnitudes.push_back(std::abs(value));
    return SortedMedian(magnitudes);
}

OutlierTest MedianOutliers(std::span<const float> values, float cutoff)
{
    OutlierTest test{.median = Median(values)};
    for (float value : values)
        test.deviations.push_back(value - test.median.value);
    test.mad = MedianMagnitude(test.deviations);
    test.outliers = FindOutliers(test.deviations, test.mad, cutoff, kRelativePrecision * std::abs(test.median.value));
    return test;
}

bool RunsTest(std::span<const float> values)
{
    constexpr double kSignificance = 0.1;
    const auto mean =
        static_cast<float>(std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size()));
    std::int64_t above = 0, below = 0, runs = 0;
    std::optional<bool> wasAbove;
    for (float value : values) {
        if (value == mean)
            continue;
        const bool isAbove = value > mean;
        ++(isAbove ? above : below);
        if (std::exchange(wasAbove, isAbove) != isAbove)
            ++runs;
    }
    if (above == 0 || below == 0)
        return false;

    const std::int64_t expected = 2 * above * below / (above + below) + 1;
    const auto product = static_cast<double>(2 * above * below), count = static_cast<double>(above + below);
    const double variance = product * (product - count) / (count * count * (count - 1));
    return variance > 0 &&
           NormalTail(static_cast<double>(std::abs(runs - expected)) / std::sqrt(variance)) < kSignificance;
}

std::optional<int> LargestDrop(std::span<const float> values)
{
    if (values.size() <= 2 || !RunsTest(values))
        return std::nullopt;
    std::optional<int> index;
    float steepest = 0;
    for (int i = 1; i < std::ssize(values); ++i) {
        if (values[i] - values[i - 1] < steepest) {
            steepest = values[i] - values[i - 1];
            index = i == 1 ? 0 : i;
        }
    }
    return index;
}

std::optional<int> FindFlatRunEnd(std::span<const float> values, int start, int minLength, float tolerance, float drop)
{
    const int end = static_cast<int>(values.size());
    if (end <= 2 || start >= end)
        return std::nullopt;
    int last = std::max(start, 0);
    for (int run = 0; last + 1 < end; ++last) {
        const bool flat = std::abs(values[last + 1] - values[last]) <= tolerance;
        if (!flat && run > minLength)
            break;
        run = flat ? run + 1 : 0;
    }
    const float level = values[last];
    for (int i = last + 1; i < end; ++i) {
        if (std::abs((level - values[i]) / level) >= drop && std::abs(values[i]) < std::abs(level))
            return i;
    }
    return std::nullopt;
}

double NetworkImpedance(double measured, double reference, double a, double b, double c, double d)
{
    const double source = reference / (a / (a + c) + b / (b + d));
    return measured * (a * b * c + a * b * d + a * c * d + b * c * d) /
           (source * (2 * a * b + a * d + b * c) - measured * (a * b + a * d + b * c + c * d));
}
