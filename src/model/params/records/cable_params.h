#pragma once

// The specifications and settings of the geophone and line tests: a named list of parameters, kept in a .cbl file.

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Stands for a value or limit that is not given.
inline constexpr double kNoCableLimit = 1e37;

struct CableNumbers {
    double value = kNoCableLimit;
    double minimum = -kNoCableLimit;
    double maximum = kNoCableLimit;
};

struct CableTexts {
    std::string value;
    std::string minimum;
    std::string maximum;
};

// One line of a cable file: "3 0 0 0 230 230 230 frequency 14 -10% +10% ;Geophone frequency".
struct CableParamEntry {
    using Colour = std::array<int, 3>; // red, green, blue

    // Fields that the line lacks keep their defaults.
    static CableParamEntry ParseLine(std::string_view line);
    std::string FormatLine() const;

    // A limit with "%" is relative to the value.
    CableNumbers GetNumbers() const;
    CableTexts GetTexts() const;

    bool operator==(const CableParamEntry&) const = default;

    std::string name;
    std::string value;
    std::string minimum;
    std::string maximum;
    std::string comment;
    int kind = 3; // how many of value, minimum and maximum are in use; 0 makes a separator row
    Colour textColour{0, 0, 0};
    Colour background{255, 255, 255};
};

class CGeophoneAndCable {
public:
    CGeophoneAndCable() { SetNoNameCable(); }

    // The full built-in table, and the short one. The short one leaves the index alone, so it still answers every name.
    void SetNoNameCable();
    void SetDefaultCable();

    // From the entry of that name, else from the index, which only knows the value. What is not found is left alone.
    bool GetValue(std::string_view name, double& value, double& minimum, double& maximum) const;
    bool GetText(std::string_view name, std::string& value, std::string& minimum, std::string& maximum) const;

    // Enters every entry's name, name_min and name_max. Keys of earlier sets stay until they are overwritten.
    void RebuildIndex();
    std::optional<double> GetIndexedValue(std::string_view name) const;
    void SetIndexedValue(std::string_view name, double value);
    // A script line with every word that is in the index replaced by its value, and a line feed.
    std::string SubstituteNames(std::string_view line) const;

    // False when the file or one of its first two lines is missing. The index is not rebuilt.
    [[nodiscard]] bool ReadCableFile(const std::filesystem::path& path);
    [[nodiscard]] bool WriteCableFile(const std::filesystem::path& path) const;
    // An unlocked template: this set's name and acceptance over the full built-in table.
    [[nodiscard]] bool WriteDefaultCableFile(const std::filesystem::path& path) const;

    std::vector<CableParamEntry> m_Entries;
    std::string m_CableName;
    std::string m_FileName;         // in the folder "CableParams"; empty for the built-in sets
    double m_AcceptancePercent = 0; // of failing channels
    bool m_bLocked = true;

private:
    const CableParamEntry* FindEntry(std::string_view name) const;

    std::map<std::string, double, std::less<>> m_index;
};
