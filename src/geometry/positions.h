#pragma once

#include <string>

class CSeisData;

// Positions are stored as integers, in hundredths of the unit. This limit leaves room for the distance between two.
inline constexpr double kMaxPosition = 10'000'000;
inline constexpr const char* kPositionRangeFault = "Locations must be between -10000000 and 10000000";

bool IsStorablePosition(double position);
// To the nearest, within the range of an int.
int ToHundredths(double position);

// Such as "This is geometry of last file read in"; without a record, "... of next file to be written".
std::string GeometryCaption(const std::string& subject, const CSeisData* fileRecord);
