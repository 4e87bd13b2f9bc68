#pragma once

#include <QString>

// Every value that becomes a pixel, a count or a colour index goes through here: truncated, held to a range that sums
// cannot overflow, and 0 when it is not a number.
int Saturate(double value);

// The shortest text that reads back as the value, with at least one decimal: "15.0".
QString StandardText(double value);
// A tie goes to the even neighbour.
double RoundToPlaces(double value, int places);
QString PU_DToS(double value, int places);

// A component's name and version, as a host is told them.
QString InfoLine(const char* nameAndVersion);
