#pragma once

// The logarithmic millivolt axis of the noise-suppression threshold graph. Values are base-10 logarithms of millivolts.

#include <optional>
#include <vector>

struct ThresholdScale {
    int top = 0;    // the y of the largest value
    int height = 0; // pixels down to the smallest
    double min = 0;
    double max = 0;

    int Bottom() const { return top + height; }
    int ValueToY(double value) const;
    // In millivolts.
    double YToValue(int y) const;
    int PercentToY(double percent) const;

    // Decades can be labelled only on a finite range that an int holds; a curve without a usable fit has none.
    bool HasDecades() const;
};

// The decades from the first at or above the minimum to the last at or below the maximum, every `step`.
struct DecadeSteps {
    int first = 0;
    int last = 0;
    int step = 1;
};
// Nothing when the scale has no decades or no room for a label.
std::optional<DecadeSteps> ComputeDecades(const ThresholdScale& scale, int labelHeight);

// The user offset that moves the threshold from `oldMv` to `newMv`, compounded with the offset `percent` in force.
// Nothing when either threshold is not a finite number above 0: then no drag can be read from the curve.
std::optional<float> DraggedUserOffset(double oldMv, double newMv, float percent);
