#pragma once

// Texts in files, logs and on the wire are 8-bit Windows-1252 in a std::string. Nothing here follows the locale.

#include <charconv>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string ToUtf8(std::string_view text);
// A character that Windows-1252 lacks becomes '?'.
std::string FromUtf8(std::string_view utf8);

// Case is that of the ASCII letters.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Orders the keys of a std::map without regard to case.
struct LessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view Trim(std::string_view text, std::string_view characters = kWhiteSpace);
std::string_view TrimLeft(std::string_view text, std::string_view characters = kWhiteSpace);
std::string_view TrimRight(std::string_view text, std::string_view characters = kWhiteSpace);

// The fields between separators, empty ones included: "a,,b" has three.
std::vector<std::string_view> Split(std::string_view text, char separator);
// The runs of characters that are not separators: "a,,b" has two.
std::vector<std::string_view> Tokens(std::string_view text, std::string_view separators = kWhiteSpace);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The number that is the whole text, white space around it aside.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    text = Trim(text);
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The number with which the text begins, or 0, as atoi and atof read it. An integer that is too large saturates.
int LeadingInt(std::string_view text);
double LeadingDouble(std::string_view text);

// strftime, with English names of days and months.
std::string FormatTime(const char* format, const std::tm& time);
