#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A document of sections, keys and texts in memory, through which settings objects save and load themselves. Names are
// matched without regard to case, and keep the order of their creation.
class CIniStore {
public:
    struct Entry {
        std::string key;
        std::string value;
        std::string comment;
    };
    struct Section {
        std::string name;
        std::string comment;
        std::vector<Entry> entries;
    };

    const std::vector<Section>& GetSections() const { return m_sections; }
    bool IsModified() const { return m_modified; }

    // Both results hold until the store is next changed.
    const Entry* FindEntry(std::string_view section, std::string_view key) const;
    Section& GetOrAddSection(std::string_view name, std::string_view comment = {});

    // False, and the value unchanged, when the entry is missing or empty.
    bool GetString(std::string_view section, std::string_view key, std::string& value) const;
    bool GetInt(std::string_view section, std::string_view key, int& value) const;
    bool GetUInt(std::string_view section, std::string_view key, unsigned& value) const;
    bool GetULong(std::string_view section, std::string_view key, std::uint32_t& value) const;
    bool GetFloat(std::string_view section, std::string_view key, float& value) const;
    bool GetDouble(std::string_view section, std::string_view key, double& value) const;

    // Always true, so that a save can be written like its load.
    bool SetString(std::string_view section, std::string_view key, std::string_view value,
                   std::string_view comment = {});
    bool SetInt(std::string_view section, std::string_view key, int value, std::string_view comment = {});
    bool SetUInt(std::string_view section, std::string_view key, unsigned value, std::string_view comment = {});
    bool SetULong(std::string_view section, std::string_view key, std::uint32_t value, std::string_view comment = {});
    // As "0.1   F3dcccccd": once for the reader, and once bit for bit.
    bool SetFloat(std::string_view section, std::string_view key, float value, std::string_view comment = {});
    bool SetDouble(std::string_view section, std::string_view key, double value, std::string_view comment = {});

    // True when there was at least one.
    bool RemoveKeysWithPrefix(std::string_view section, std::string_view prefix);

private:
    std::vector<Section> m_sections;
    bool m_modified = false;
};
