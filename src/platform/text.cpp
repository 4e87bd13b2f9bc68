#include "platform/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <clocale>
#include <cstdlib>

namespace {

// Windows-1252 is Latin-1 but for the codes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> kCodes80To9F = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ToWindows1252(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    const auto found = std::ranges::find(kCodes80To9F, code);
    return found == kCodes80To9F.end() ? '?' : static_cast<char>(0x80 + (found - kCodes80To9F.begin()));
}

unsigned char Lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

unsigned char Upper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

locale_t PlainLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

std::string ToUtf8(std::string_view text)
{
    std::string utf8;
    for (const unsigned char c : text) {
        const unsigned code = c >= 0x80 && c < 0xA0 ? kCodes80To9F[c - 0x80] : c;
        if (code < 0x80)
            utf8 += char(code);
        else if (code < 0x800)
            utf8 += {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
        else
            utf8 += {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
    }
    return utf8;
}

std::string FromUtf8(std::string_view utf8)
{
    std::string text;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char first = utf8[i++];
        int missing = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
        char32_t code = missing ? first & 0x3F >> missing : first;
        for (; missing > 0 && i < utf8.size() && (utf8[i] & 0xC0) == 0x80; --missing)
            code = code << 6 | (utf8[i++] & 0x3F);
        text += missing ? '?' : ToWindows1252(code);
    }
    return text;
}

std::string ToLower(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), Lower);
    return result;
}

std::string ToUpper(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), Upper);
    return result;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, Lower, Lower);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool LessNoCase::operator()(std::string_view a, std::string_view b) const
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i] && Lower(a[i]) != Lower(b[i]))
            return Lower(a[i]) < Lower(b[i]);
    return a.size() < b.size();
}

std::string_view TrimLeft(std::string_view text, std::string_view characters)
{
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view TrimRight(std::string_view text, std::string_view characters)
{
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::string_view Trim(std::string_view text, std::string_view characters)
{
    return TrimLeft(TrimRight(text, characters), characters);
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    for (std::size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1))
        fields.push_back(text.substr(0, end));
    fields.push_back(text);
    return fields;
}

std::vector<std::string_view> Tokens(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> tokens;
    while (!(text = TrimLeft(text, separators)).empty()) {
        tokens.push_back(text.substr(0, text.find_first_of(separators)));
        text.remove_prefix(tokens.back().size());
    }
    return tokens;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    for (std::size_t at; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
        result.append(text.substr(0, at)).append(to);
    return result.append(text);
}

int LeadingInt(std::string_view text)
{
    const long value = strtol_l(std::string(text).c_str(), nullptr, 10, PlainLocale());
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

double LeadingDouble(std::string_view text)
{
    return strtod_l(std::string(text).c_str(), nullptr, PlainLocale());
}

std::string FormatTime(const char* format, const std::tm& time)
{
    std::array<char, 256> text;
    return {text.data(), strftime_l(text.data(), text.size(), format, &time, PlainLocale())};
}
