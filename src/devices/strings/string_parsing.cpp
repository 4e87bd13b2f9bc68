#include "devices/strings/string_parsing.h"

#include "model/config/serial_settings.h"
#include "platform/text.h"

#include <fmt/printf.h>

#include <cmath>
#include <numeric>

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::size_t kChecksumLength = 2;
constexpr std::size_t kDepthLabelLength = std::string_view("DEPTH = ").size();

constexpr std::pair<std::string_view, int> kSentenceKinds[] = {
    {"$GPGGA", SerialInputSettings::kStoreGpgga},      {"$GPGLL", SerialInputSettings::kStoreGpgll},
    {"$GPRMC", SerialInputSettings::kStoreGprmc},      {"$GPZDA", SerialInputSettings::kStoreGpzda},
    {"$PTNL,GGK", SerialInputSettings::kStorePtnlggk},
};

// What stands between the leading 'A' and the checksum, if that is right.
std::optional<std::string_view> CheckedCounterReply(std::string_view reply)
{
    reply = TrimRight(reply.substr(1), "\r\n");
    if (reply.size() < kChecksumLength)
        return std::nullopt;
    const std::string_view body = reply.substr(0, reply.size() - kChecksumLength);
    const unsigned sum = std::accumulate(body.begin(), body.end(), 0u) % 256;
    return reply.ends_with(fmt::sprintf("%02X", sum)) ? std::optional(body) : std::nullopt;
}

float NumberAt(std::string_view text, std::size_t position)
{
    const double value = LeadingDouble(text.substr(std::min(position, text.size())));
    return std::abs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

} // namespace

bool IsStoredStringType(std::string_view text, int typesToStore)
{
    for (const auto& [name, bit] : kSentenceKinds)
        if (text.find(name) != text.npos)
            return typesToStore & bit;
    return typesToStore & kStoreOtherStrings;
}

int GetStringField(std::string_view text, int field)
{
    const auto fields = Tokens(Trim(text), " ");
    return field >= 1 && field <= std::ssize(fields) ? LeadingInt(fields[field - 1]) : -1;
}

float ParseDepthSounderString(std::string_view text)
{
    if (text.starts_with('A')) {
        const auto body = CheckedCounterReply(text);
        if (!body)
            return 0;
        if (const std::size_t label = body->find("CT"); label != body->npos)
            return NumberAt(*body, label + 2);
    }
    for (const std::string_view name : {"DEPTH", "depth"})
        if (const std::size_t label = text.find(name); label != text.npos)
            return NumberAt(text, label + kDepthLabelLength);
    return 0;
}

double SecondOfLocalDay(Clock::WallTime time)
{
    const auto [fields, milliseconds] = Clock::Local(time);
    return fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec + milliseconds / 1000.0;
}

double SecondsBetween(double fromSecondOfDay, double toSecondOfDay)
{
    return std::remainder(toSecondOfDay - fromSecondOfDay, kSecondsPerDay);
}

std::string FormatTimeOfDay(Clock::WallTime time)
{
    const auto [fields, milliseconds] = Clock::Local(time);
    return fmt::sprintf("%02d:%02d:%02d.%02d", fields.tm_hour, fields.tm_min, fields.tm_sec, milliseconds / 10);
}
