#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// When a GPS receiver says that it made a sentence.
struct NmeaTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::optional<std::chrono::year_month_day> date; // only some sentences have one
};

// Knows $GPGGA, $GPRMC, $GPZDA, $GPGLL and $PTNL,GGK. Nothing for another sentence or an impossible time. The checksum
// is not tested.
std::optional<NmeaTime> ParseNmeaTime(std::string_view sentence);

// Years up to 50 are 20xx, the others below 200 count from 1900, and the rest are complete already.
int FullYear(int year);
