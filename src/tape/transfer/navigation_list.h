#pragma once

// The navigation list of a transfer: one line per record with its file number, time and GPS position.

#include "platform/file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

class CSeisData;

// A position in whole arc-seconds, negative to the south and the west.
struct GpsPosition {
    int latitude = 0;
    int longitude = 0;
    bool operator==(const GpsPosition&) const = default;
};

// The position of the first "$GPGGA" sentence in the text; nothing when there is none that parses.
std::optional<GpsPosition> ParseGpggaPosition(std::string_view text);

class NavigationList {
public:
    // Creates the list, empty: it exists before the first record that it names. False when it cannot be made.
    bool Create(const std::filesystem::path& path);
    bool IsOpen() const { return static_cast<bool>(m_file); }

    // A record without a GPS string gets its file number and time; one with a string also the position of its first
    // sentence, or of the last one that parsed. False when the line could not be written.
    bool Add(const CSeisData& record);
    // Puts the list on the disk under its name and closes it. False when that fails.
    bool Close();
    // Why the last call failed.
    std::error_code Error() const { return m_folderError ? m_folderError : m_file.Error(); }

    // The line of a record, as Add writes it.
    std::string Line(const CSeisData& record);
    // A line written before, which the next lines follow for the last position that parsed.
    void Follow(std::string_view line);

    // "1, Tuesday, March 05, 2024 at 14:05:59".
    static std::string LineStart(const CSeisData& record);

private:
    std::filesystem::path m_path;
    File m_file;
    std::error_code m_folderError;
    GpsPosition m_last;
};
