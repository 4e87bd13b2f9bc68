#pragma once

#include "numeric/least_squares.h"

#include <span>
#include <vector>

// The coefficients c that minimise the sum of |y - X c|, which wild points do not pull as they do least squares.
struct L1Problem {
    int coefficientCount = 0;
    std::span<const float> design; // X by rows, one row for each ordinate
    std::span<const float> ordinates;
    float zeroTolerance = 1e-6f;  // its square is the size of a residual that counts as 0
    float pivotTolerance = 1e-4f; // a smaller pivot counts as 0
};

struct L1Solution {
    enum class Status {
        Failed = -1, // the values are not all finite, or rounding stopped the search
        Unique = 0,
        NotUnique = 1, // one of several best fits
    };

    Status status = Status::Failed;
    std::vector<float> coefficients;
    std::vector<float> residuals;
    float sumOfAbsoluteResiduals = 0;
    int rank = 0;
    int iterations = 0;
};

L1Solution RunL1Fit(const L1Problem& problem);
// The same for the rows (x, 1): coefficient 0 is the slope, coefficient 1 the intercept.
L1Solution RunL1LineFit(std::span<const float> x, std::span<const float> y);

struct RobustLine {
    bool tested = false; // false when the fit failed or `mad` is 0: there are then no residuals and no outliers
    StraightLine line;
    float medianY = 0;
    float mad = 0; // the median absolute residual
    std::vector<float> residuals;
    std::vector<int> outliers; // further from the line than `cutoff` standard deviations
};

RobustLine RobustLineFit(std::span<const float> x, std::span<const float> y, float cutoff);
