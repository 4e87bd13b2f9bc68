#pragma once

#include "core/settings/config_file.h"

#include <ctime>
#include <map>
#include <span>

// The optional file with a customer's own texts for every record:
//
//     [FILE]                 lines for the record
//     [TRACE]                lines for every trace
//     [1], [2], ...          further lines for that channel's trace
//     [TIME]                 ZeroDate=12/31/2025 and ZeroTime=23:59:00, from which each shot's time is counted
class CExternalParameter : public CConfigFile {
public:
    static constexpr std::size_t kMaxText = 65000;

    using CConfigFile::CConfigFile;

    // Reads the file, once, and tells the operator what is wrong with it. A missing one is silent.
    [[nodiscard]] bool Load(char separator = '\n');

    std::optional<std::time_t> GetZeroTime() const { return m_zeroTime; }
    const std::string& GetFileText() const { return m_fileText; }
    // The [TRACE] text, followed by the channel's own. Channels count from 1.
    std::string GetTraceText(int channel) const;
    // Those of the above that are not empty, for the record and each of these channels; 0 is the record's own.
    std::map<int, std::string> GetNotes(std::span<const std::uint16_t> channels) const;

private:
    bool m_attempted = false;
    std::optional<std::time_t> m_zeroTime;
    std::string m_fileText;
    std::string m_traceText;
    std::vector<std::string> m_channelTexts;
};
