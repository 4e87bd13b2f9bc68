#include "model/record/nmea_time.h"

#include "platform/text.h"

#include <algorithm>
#include <span>

namespace {

enum class DateFields { None, Packed, Separate }; // ddmmyy; dd,mm,yyyy

// Field 1 follows the first comma.
struct SentenceLayout {
    std::string_view name;
    std::size_t commas;
    std::size_t timeField;
    DateFields date = DateFields::None;
    std::size_t dateField = 0;
};

constexpr SentenceLayout kSentences[] = {
    {"$GPGGA", 8, 1}, {"$GPRMC", 11, 1, DateFields::Packed, 9},    {"$GPZDA", 4, 1, DateFields::Separate, 2},
    {"$GPGLL", 5, 5}, {"$PTNL,GGK", 10, 2, DateFields::Packed, 3},
};

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2038;

bool IsDigits(std::string_view text, std::size_t count)
{
    return text.size() == count && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

int TwoDigits(std::string_view text, std::size_t at)
{
    return LeadingInt(text.substr(at, 2));
}

// hhmmss, perhaps with a point and one to three decimals.
std::optional<NmeaTime> ParseTime(std::string_view field)
{
    const auto parts = Split(field, '.');
    const std::string_view decimals = parts.size() > 1 ? parts[1] : "";
    if (parts.empty() || parts.size() > 2 || !IsDigits(parts[0], 6) || decimals.size() > 3 ||
        !IsDigits(decimals, decimals.size()))
        return std::nullopt;

    const NmeaTime time{TwoDigits(field, 0), TwoDigits(field, 2), TwoDigits(field, 4),
                        LeadingInt((std::string(decimals) + "000").substr(0, 3))};
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    return time;
}

std::optional<std::chrono::year_month_day> MakeDate(int day, int month, int year)
{
    const std::chrono::year_month_day date = std::chrono::year(year) / month / day;
    if (year < kFirstYear || year > kLastYear || !date.ok())
        return std::nullopt;
    return date;
}

std::optional<std::chrono::year_month_day> ParseDate(DateFields kind, std::span<const std::string_view> fields)
{
    if (kind == DateFields::Packed && IsDigits(fields[0], 6))
        return MakeDate(TwoDigits(fields[0], 0), TwoDigits(fields[0], 2), FullYear(TwoDigits(fields[0], 4)));
    if (kind == DateFields::Separate && IsDigits(fields[0], 2) && IsDigits(fields[1], 2) && IsDigits(fields[2], 4))
        return MakeDate(LeadingInt(fields[0]), LeadingInt(fields[1]), LeadingInt(fields[2]));
    return std::nullopt;
}

} // namespace

std::optional<NmeaTime> ParseNmeaTime(std::string_view sentence)
{
    const auto layout = std::ranges::find_if(kSentences, [&](const auto& s) { return sentence.starts_with(s.name); });
    if (layout == std::end(kSentences))
        return std::nullopt;
    auto fields = Split(sentence, ',');
    if (fields.size() <= layout->commas)
        return std::nullopt;
    fields.back() = fields.back().substr(0, fields.back().find_first_of("*\r\n"));

    auto time = ParseTime(fields[layout->timeField]);
    if (time)
        time->date = ParseDate(layout->date, std::span(fields).subspan(layout->dateField));
    return time;
}

int FullYear(int year)
{
    return year <= 50 ? year + 2000 : year < 200 ? year + 1900 : year;
}
