#include "core/settings/config_file.h"

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kMissingKey = "key error";

struct Line {
    std::string key;
    std::optional<std::string> value; // none without an equals sign
};

struct Section {
    std::string name;
    std::vector<Line> lines;
};

Line ParseLine(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == line.npos)
        return {std::string(line), std::nullopt};
    return {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))};
}

std::vector<Section> ReadSections(std::string_view path)
{
    std::string text = ReadTextFile(ResolvePath(path)).value_or("");
    if (text.starts_with(kByteOrderMark))
        text = FromUtf8(text.substr(kByteOrderMark.size()));

    std::vector<Section> sections;
    for (std::string_view line : Tokens(text, "\r\n")) {
        line = Trim(line);
        if (line.starts_with('['))
            sections.push_back({std::string(Trim(line.substr(1, line.find(']') - 1))), {}});
        else if (!line.empty() && !line.starts_with(';') && !sections.empty())
            sections.back().lines.push_back(ParseLine(line));
    }
    return sections;
}

std::vector<Line> ReadLines(std::string_view path, std::string_view name)
{
    for (Section& section : ReadSections(path))
        if (EqualNoCase(section.name, name))
            return std::move(section.lines);
    return {};
}

std::string Unquote(const std::string& text)
{
    const bool quoted = text.size() >= 2 && text.front() == text.back() && (text.back() == '"' || text.back() == '\'');
    return quoted ? text.substr(1, text.size() - 2) : text;
}

} // namespace

std::optional<std::string> CConfigFile::ReadString(std::string_view section, std::string_view key) const
{
    return ReadPrivateProfileValue(m_path, section, key);
}

bool CConfigFile::ReadSection(std::string_view section, std::string& text, char separator) const
{
    const auto lines = ReadLines(m_path, section);
    for (const auto& [key, value] : lines)
        text += ' ' + key + (value ? '=' + *value : "") + separator;
    return !lines.empty();
}

std::vector<std::string> CConfigFile::ReadSectionNames() const
{
    std::vector<std::string> names;
    for (Section& section : ReadSections(m_path))
        names.push_back(std::move(section.name));
    return names;
}

std::optional<std::string> ReadPrivateProfileValue(std::string_view path, std::string_view section,
                                                   std::string_view key)
{
    for (const Line& line : ReadLines(path, section)) {
        if (!line.value || !EqualNoCase(line.key, key))
            continue;
        std::string value = Unquote(*line.value);
        if (value.empty() || value == kMissingKey)
            break;
        return value;
    }
    return std::nullopt;
}
