#pragma once

#include <optional>
#include <span>
#include <vector>

// Stable sorts; a value that is not a number goes last. The second moves the indexes along.
void SortAscending(std::span<float> values);
void SortWithIndex(std::span<float> values, std::span<int> indexes);

// The middle value, or the mean of the middle two; 0 for none. Both sort what they are given.
float SortedMedian(std::span<float> values);
float MedianWithIndex(std::span<float> values, std::span<int> indexes);

struct MedianValue {
    float value = 0;
    int index = 0; // of the middle value, or of the upper one of the middle two
};
MedianValue Median(std::span<const float> values);

// Gives out[channels[i]] the median of its group. With the internal test system a group is a run of entries from one
// board of eight channels; otherwise all entries form one group.
void GroupMedians(std::span<const float> values, std::span<const int> channels, bool internalTestSystem,
                  std::span<float> out);

// Measured values agree to about a ten-thousandth of their size at best: identical geophones fit some millionths
// apart, and their farthest ten times that. A median deviation below this share of the median is taken as this
// share, so that with the cutoff applied to it, values nearer to the median than some 4e-4 of it (at a cutoff of 3)
// are the same as the median.
constexpr float kRelativePrecision = 1e-4f;

// The indexes of the deviations of more than `cutoff` standard deviations, as estimated from their median magnitude
// but never from less than `precision`, the deviation that is none. When both are 0, every deviation counts.
std::vector<int> FindOutliers(std::span<const float> deviations, float mad, float cutoff, float precision = 0);
float MedianMagnitude(std::span<const float> values);

struct OutlierTest {
    MedianValue median;
    float mad = 0; // the median absolute deviation
    std::vector<float> deviations;
    std::vector<int> outliers;
};
// The values further from their median than `cutoff` standard deviations. The median deviation is taken as no less
// than the values' precision: equal values, as a median deviation of 0 says they are, differ by more than rounding.
OutlierTest MedianOutliers(std::span<const float> values, float cutoff);
inline OutlierTest RobustOutliers(std::span<const float> values, float threshold)
{
    return MedianOutliers(values, threshold);
}

// True when the runs above and below the mean are too few or too many to be random.
bool RunsTest(std::span<const float> values);
// In a sequence that is not random, the index after the steepest fall; 0 when that is the very first step.
std::optional<int> LargestDrop(std::span<const float> values);

// Finds from `start` on a run of more than `minLength` steps within the tolerance, and then the first value whose
// magnitude has fallen from the run's last one by the fraction `drop`.
std::optional<int> FindFlatRunEnd(std::span<const float> values, int start, int minLength, float tolerance, float drop);

// The impedance that a network of the resistances a to d shows for a measured amplitude against a reference.
double NetworkImpedance(double measured, double reference, double a, double b, double c, double d);
