#pragma once

#include "platform/clock.h"

#include <limits>
#include <string>
#include <string_view>

// The bit of SerialInputSettings::m_nStringTypeToStore for a string that is none of the known sentences.
inline constexpr int kStoreOtherStrings = std::numeric_limits<int>::min();

bool IsStoredStringType(std::string_view text, int typesToStore);

// The number in a blank-separated field, which counts from 1; -1 when there is no such field.
int GetStringField(std::string_view text, int field);

// The value of a counter box's reply ("ACT 12.5" and a checksum) or of a depth sounder ("DEPTH = 7.25"); else 0.
float ParseDepthSounderString(std::string_view text);

double SecondOfLocalDay(Clock::WallTime time);
// From one time of day to another by the shorter way, which may pass midnight.
double SecondsBetween(double fromSecondOfDay, double toSecondOfDay);
// "23:59:59.99"
std::string FormatTimeOfDay(Clock::WallTime time);
