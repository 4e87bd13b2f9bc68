#pragma once

#include <string>
#include <vector>

class Archive;
class CIniStore;

enum class SelectionResult {
    InvalidMaximum = -5,
    TooManyChannels = -3,
    InvalidChannel = -2,
    InvalidCharacter = -1,
    List = 1,
    Empty = 2,
    All = 3,
};

constexpr bool IsValid(SelectionResult result)
{
    return result >= SelectionResult::List;
}

// A set of channels as the operator types it: "*" for all, or numbers and ranges such as "1-24, 30 32".
// Every change of the text is parsed at once; a text that does not parse selects nothing.
class CChannelSelect {
public:
    static constexpr int kMaxSelectableChannel = 2049;

    const std::string& GetText() const { return m_sChannelsSelected; }
    SelectionResult SetText(std::string text);

    // Parses the text again, for at least the channels up to `maxChannel`.
    SelectionResult ComputeSelection(int maxChannel = kMaxSelectableChannel);

    bool IsSelected(int channel) const; // 1-based
    // With "*", the maximum that the text was parsed for.
    int GetTotalChannelToFilter() const { return m_iTotalChannelToFilter; }

    // Only the texts are compared.
    bool operator==(const CChannelSelect& other) const { return GetText() == other.GetText(); }
    bool IsEqual(const CChannelSelect& other) const { return *this == other; }
    bool IsDifferent(const CChannelSelect& other) const { return *this != other; }
    CChannelSelect& CopyFrom(const CChannelSelect& other);

    void Serialize(Archive& ar);
    void SerializeText(Archive& ar); // without the version word
    bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);
    std::vector<std::string> DumpLines() const;

private:
    SelectionResult Parse(int maxChannel);

    std::string m_sChannelsSelected = "*";
    bool m_bAllChannelSelected = true;
    bool m_bChannelSelectionComputed = true;
    int m_iTotalChannelToFilter = kMaxSelectableChannel;
    std::vector<bool> m_ChannelFlags; // by channel - 1; only grows
};
