#include "geometry/velocity/velocity_files.h"

#include "platform/file.h"

#include <charconv>
#include <fmt/printf.h>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLongestLine = 255;
constexpr std::string_view kSeparators = " ,\t\n\r";

// The first two numbers of each of the first ten lines; a number that does not read is 0.
template <class T>
std::array<std::pair<T, T>, kVelocityPoints> ParsePairs(std::string_view text)
{
    std::array<std::pair<T, T>, kVelocityPoints> pairs{};
    std::size_t row = 0;
    while (row < pairs.size() && !text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, std::min(end, kLongestLine));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::vector<T> numbers;
        while (numbers.size() < 2) {
            const std::size_t start = line.find_first_not_of(kSeparators);
            if (start == std::string_view::npos)
                break;
            line.remove_prefix(start);
            const std::size_t length = std::min(line.find_first_of(kSeparators), line.size());
            std::string_view token = line.substr(0, length);
            line.remove_prefix(length);
            if (token.starts_with('+'))
                token.remove_prefix(1);
            T value{};
            if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc{})
                value = T{};
            numbers.push_back(value);
        }
        numbers.resize(2, T{});
        pairs[row++] = {numbers[0], numbers[1]};
    }
    return pairs;
}

} // namespace

VelocityFunction ParseVelocityFunction(std::string_view text)
{
    VelocityFunction function;
    const auto pairs = ParsePairs<float>(text);
    for (std::size_t point = 0; point < function.size(); ++point)
        function[point] = {pairs[point].first, pairs[point].second};
    return function;
}

TopMuteFunction ParseTopMuteFunction(std::string_view text)
{
    TopMuteFunction function;
    const auto pairs = ParsePairs<int>(text);
    for (std::size_t entry = 0; entry < function.size(); ++entry)
        function[entry] = {pairs[entry].first, pairs[entry].second};
    return function;
}

std::string FormatVelocityFunction(const VelocityFunction& function)
{
    std::string text;
    for (const VelocityPoint& point : function) {
        if (!(point.Velocity > 0))
            break;
        text += fmt::sprintf("%f %f\n", point.VelocityTime, point.Velocity);
    }
    return text;
}

std::string FormatTopMuteFunction(const TopMuteFunction& function)
{
    std::string text;
    for (const TopMutePoint& entry : function) {
        if (entry.TimeMs < 0)
            break;
        text += fmt::sprintf("%d %d\n", entry.ChannelNdx, entry.TimeMs);
    }
    return text;
}

std::optional<VelocityFunction> ReadVelocityFile(const std::filesystem::path& file)
{
    const auto text = ReadTextFile(file);
    return text ? std::optional(ParseVelocityFunction(*text)) : std::nullopt;
}

bool WriteVelocityFile(const std::filesystem::path& file, const VelocityFunction& function)
{
    return WriteWholeFile(file, AsBytes(FormatVelocityFunction(function)));
}

std::optional<TopMuteFunction> ReadTopMuteFile(const std::filesystem::path& file)
{
    const auto text = ReadTextFile(file);
    return text ? std::optional(ParseTopMuteFunction(*text)) : std::nullopt;
}

bool WriteTopMuteFile(const std::filesystem::path& file, const TopMuteFunction& function)
{
    return WriteWholeFile(file, AsBytes(FormatTopMuteFunction(function)));
}
