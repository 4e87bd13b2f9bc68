#pragma once

// The navigation list of a transfer: one line per record with its file number, time and GPS position.

#include "platform/file.h"

#include <ctime>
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

// What a record's line tells of it.
struct ListedRecord {
    int number = 0;
    std::time_t time = 0;
    std::string gps;

    static ListedRecord Of(const CSeisData& record);
};

// Where a list lives until it is whole, under a name that no reader of lists looks for: "1.txt.unfinished".
std::filesystem::path UnfinishedListPath(const std::filesystem::path& list);
// Gives a whole list, under its unfinished name, the name `list`, and flushes their folder. An older list of that name
// is kept under the first free name of "a1.txt" to "x1.txt", as a record file that is there would be.
std::error_code NameWholeList(const std::filesystem::path& list);

class NavigationList {
public:
    // Creates the list, empty, under its unfinished name: it exists before the first record that it names, and shows
    // only once it names them all. False when it cannot be made.
    bool Create(const std::filesystem::path& path);
    bool IsOpen() const { return static_cast<bool>(m_file); }

    // A record without a GPS string gets its file number and time; one with a string also the position of its first
    // sentence, or of the last one that parsed. False when the line could not be written; the list then ends with the
    // line before, as far as it could be cut back.
    bool Add(const CSeisData& record);
    // Puts the list on the disk, gives it its name and closes it. False when that fails.
    bool Close();
    // The lines that the list holds.
    int Lines() const { return m_lines; }
    // Why the last call failed.
    std::error_code Error() const { return m_folderError ? m_folderError : m_file.Error(); }

    // The line of a record, as Add writes it.
    std::string Line(const ListedRecord& record);
    // A line written before, which the next lines follow for the last position that parsed.
    void Follow(std::string_view line);

    // "1, Tuesday, March 05, 2024 at 14:05:59".
    static std::string LineStart(const ListedRecord& record);
    // The file number of a line that begins as LineStart begins one; nothing for a line that goes on with a further
    // sentence of the GPS string of the line before, or that no record's line begins so.
    static std::optional<int> NumberOfLine(std::string_view line);

private:
    std::filesystem::path m_path;
    File m_file;
    std::uint64_t m_whole = 0; // the bytes of its whole lines
    int m_lines = 0;
    std::error_code m_folderError;
    GpsPosition m_last;
};
