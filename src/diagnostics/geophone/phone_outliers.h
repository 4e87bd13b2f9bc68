#pragma once

// The channels whose bounce results stand out from the spread's: the phone and line analyses mark them, each on its
// own trace.

#include "diagnostics/geophone/bounce_fit.h"
#include "numeric/least_squares.h"

#include <optional>
#include <span>
#include <vector>

enum class PhoneMeasure { Reliability, Resistance, Frequency, Damping };

struct ChannelOutliers {
    std::vector<int> traces;  // the outliers, in trace order
    int valueRows = 0;        // channels with a value of this measure
    int nonInterpretable = 0; // tested channels that the fit could say nothing of
    float median = 0;
    int medianTrace = -1;
    float deviation = 0; // the median absolute deviation
    // The line resistance along the spread, for the resistance; a straight line through the positions.
    std::optional<StraightLine> line;

    bool Marks(int trace) const;
};

// The resistance of open lines counts among the values; the other measures are a geophone's. The resistance is
// judged against a robust line over the receivers' positions, the others against their median.
ChannelOutliers FindChannelOutliers(std::span<const ChannelFit> fits, PhoneMeasure measure, float cutoff);
