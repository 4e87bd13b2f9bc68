#pragma once

#include <cmath>
#include <concepts>

// How far `steps` presses of a hot key move a parameter: by tenths, and below 1 by its second significant digit.
template <std::floating_point Real>
Real StepSize(Real value, int steps)
{
    auto step = static_cast<Real>(0.1);
    for (Real magnitude = std::abs(value); magnitude > 0 && magnitude < 1; magnitude *= 10)
        step /= 10;
    return step * static_cast<Real>(steps);
}

// The value after that many steps. On the way down it stops at 0, and lands on it exactly.
template <std::floating_point Real>
Real SteppedNotBelowZero(Real value, int steps)
{
    constexpr double kSnap = 0.001;
    const Real step = StepSize(value, steps);
    if (steps < 0 && (std::abs(std::abs(value) + step) < kSnap || value + step < 0))
        return 0;
    return value + step;
}
