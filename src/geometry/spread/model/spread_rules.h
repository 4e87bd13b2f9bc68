#pragma once

// Small rules of the spread display that do not depend on how it is drawn.

#include "model/record/record_types.h"

#include <span>
#include <string>
#include <vector>

// The channels that carry a flag and a red number: the first and the last, and the ends of every run of data
// channels that inactive channels border. Aux and pilot channels neither start nor end a run.
std::vector<bool> ComputeChannelLabelMarks(std::span<const ChannelMode> modes);

// A ruler's label with the given decimals. A position that rounds to zero reads 0, never -0.
std::string RulerLabel(double position, int decimals);

enum class BatteryCharge { Low, Fair, Good };
// Below 9.1 V low, below 10.5 V fair; a voltage that is not a number is low.
BatteryCharge ChargeOf(float volts);

// The symbols that a double click or a menu steps through. A value outside the steps, such as a flag that only a
// stored parameter file could choose, steps to the first.
int NextFlagType(int type);      // 0 to 12
int NextShotType(int type);      // 0 to 5
int NextPCType(int type);        // 0 and 1
int NextTaperGainType(int type); // 0 and 1

// The labels of a row that would overlap the one drawn before them are left out, unless they must be shown.
class LabelSpacing {
public:
    // True when a label from `left` to `right` may be drawn; it then becomes the last one.
    bool Admit(int left, int right, bool forced);
    void Reset() { m_drawn = false; }

private:
    bool m_drawn = false;
    int m_left = 0;
    int m_right = 0;
};
