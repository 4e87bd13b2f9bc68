#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads an INI file that the user wrote, afresh at every call. Names are matched without regard to case, and the first
// match counts. A line that begins with a semicolon is a comment.
class CConfigFile {
public:
    // A stored path.
    explicit CConfigFile(std::string path) : m_path(std::move(path)) {}
    virtual ~CConfigFile() = default;

    const std::string& GetPath() const { return m_path; }

    // Without the blanks and the quotes around it. Nothing when it is missing or empty.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Appends each entry as a blank, "key=value" and the separator. False when there is none.
    [[nodiscard]] bool ReadSection(std::string_view section, std::string& text, char separator) const;
    // In the order of the file.
    std::vector<std::string> ReadSectionNames() const;

private:
    std::string m_path;
};

std::optional<std::string> ReadPrivateProfileValue(std::string_view path, std::string_view section,
                                                   std::string_view key);
