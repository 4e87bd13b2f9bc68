#include "tape/transfer/navigation_list.h"

#include "model/record/seis_data.h"
#include "platform/text.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <fmt/printf.h>
#include <vector>

namespace {

constexpr std::size_t kShortestGpsString = 6;

std::vector<std::string_view> SplitFields(std::string_view sentence)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = sentence.find(',');
        fields.push_back(sentence.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        sentence.remove_prefix(comma + 1);
    }
}

// ddmm.mmmm or dddmm.mmmm as whole arc-seconds; the fraction of a second is dropped.
std::optional<int> ArcSeconds(std::string_view field, int degreeDigits, std::string_view hemisphere, char negative)
{
    if (field.size() < static_cast<std::size_t>(degreeDigits) + 2 || hemisphere.empty())
        return std::nullopt;
    int degrees = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + degreeDigits, degrees);
    if (error != std::errc() || end != field.data() + degreeDigits)
        return std::nullopt;
    const std::string minutesText(field.substr(static_cast<std::size_t>(degreeDigits)));
    char* rest = nullptr;
    const double minutes = std::strtod(minutesText.c_str(), &rest);
    if (rest == minutesText.c_str())
        return std::nullopt;
    const int seconds = static_cast<int>((degrees * 60 + minutes) * 60);
    const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(hemisphere.front())));
    return side == negative ? -seconds : seconds;
}

// The length of the text's beginning that has the shape of `pattern`, where 'A' stands for a run of letters and '9'
// for a digit; nothing when it has another.
std::optional<std::size_t> LengthOfShape(std::string_view text, std::string_view pattern)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::size_t at = 0;
    for (const char wanted : pattern) {
        if (wanted == 'A') {
            const std::size_t start = at;
            while (at < text.size() && isLetter(text[at]))
                ++at;
            if (at == start)
                return std::nullopt;
            continue;
        }
        if (at >= text.size() || (wanted == '9' ? !isDigit(text[at]) : text[at] != wanted))
            return std::nullopt;
        ++at;
    }
    return at;
}

} // namespace

std::optional<GpsPosition> ParseGpggaPosition(std::string_view text)
{
    const std::size_t start = text.find("$GPGGA");
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view sentence = text.substr(start);
    sentence = sentence.substr(0, sentence.find_first_of("\r\n*"));
    const std::vector<std::string_view> fields = SplitFields(sentence);
    if (fields.size() < 6)
        return std::nullopt;
    const auto latitude = ArcSeconds(fields[2], 2, fields[3], 'S');
    const auto longitude = ArcSeconds(fields[4], 3, fields[5], 'W');
    if (!latitude || !longitude)
        return std::nullopt;
    return GpsPosition{*latitude, *longitude};
}

std::filesystem::path UnfinishedListPath(const std::filesystem::path& list)
{
    std::filesystem::path unfinished = list;
    unfinished += ".unfinished";
    return unfinished;
}

std::error_code NameWholeList(const std::filesystem::path& list)
{
    const auto failure = [] { return std::error_code(errno, std::generic_category()); };
    const std::filesystem::path unfinished = UnfinishedListPath(list);
    const auto give = [&] { return renameat2(AT_FDCWD, unfinished.c_str(), AT_FDCWD, list.c_str(), RENAME_NOREPLACE); };
    if (give() != 0) {
        if (errno != EEXIST)
            return failure();
        // The older list goes under another name first, as the transfer's question promised.
        bool kept = false;
        for (char letter = 'a'; letter <= 'x' && !kept; ++letter) {
            const std::filesystem::path older = list.parent_path() / (letter + list.filename().string());
            kept = renameat2(AT_FDCWD, list.c_str(), AT_FDCWD, older.c_str(), RENAME_NOREPLACE) == 0;
            if (!kept && errno != EEXIST)
                return failure();
        }
        if (!kept)
            return std::make_error_code(std::errc::file_exists);
        if (give() != 0)
            return failure();
    }
    return SyncFolder(list.parent_path()) ? std::error_code() : failure();
}

bool NavigationList::Create(const std::filesystem::path& path)
{
    m_path = path;
    m_folderError = {};
    // An unfinished list that is there is what the leftover check could not set right: it is not emptied.
    m_file = File(UnfinishedListPath(path), File::Mode::CreateNew);
    m_whole = 0;
    m_lines = 0;
    m_last = {};
    return IsOpen();
}

ListedRecord ListedRecord::Of(const CSeisData& record)
{
    return {record.m_nFileNumber, record.m_TimeStamp, record.m_SerialString};
}

std::string NavigationList::LineStart(const ListedRecord& record)
{
    std::tm local{};
    localtime_r(&record.time, &local);
    return fmt::sprintf("%d, %s", record.number, FormatTime("%A, %B %d, %Y at %H:%M:%S", local));
}

std::optional<int> NavigationList::NumberOfLine(std::string_view line)
{
    if (line.empty() || line.front() < '0' || line.front() > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (error != std::errc())
        return std::nullopt;
    // The time stamp as LineStart writes it, then the position or the line's end.
    const std::string_view rest = line.substr(static_cast<std::size_t>(end - line.data()));
    const std::optional<std::size_t> stamp = LengthOfShape(rest, ", A, A 99, 9999 at 99:99:99");
    if (!stamp || *stamp >= rest.size() || (rest[*stamp] != ',' && rest[*stamp] != '\n'))
        return std::nullopt;
    return number;
}

std::string NavigationList::Line(const ListedRecord& record)
{
    const std::string& gps = record.gps;
    std::string line = LineStart(record);
    if (gps.size() < kShortestGpsString)
        return line + "\n";
    if (const auto position = ParseGpggaPosition(gps))
        m_last = *position;
    line += fmt::sprintf(", %d, %d, %s", m_last.longitude, m_last.latitude, gps);
    if (line.back() != '\n')
        line += "\n";
    return line;
}

void NavigationList::Follow(std::string_view line)
{
    // A line with a GPS string ends with it as it was stored.
    if (const auto position = ParseGpggaPosition(line))
        m_last = *position;
}

bool NavigationList::Add(const CSeisData& record)
{
    const std::string line = Line(ListedRecord::Of(record));
    if (!m_file.Write(line)) {
        // A torn line would name a record that the list does not hold.
        const std::error_code why = m_file.Error();
        static_cast<void>(m_file.Resize(m_whole) && m_file.Seek(m_whole));
        m_folderError = why;
        return false;
    }
    m_folderError = {};
    m_whole += line.size();
    ++m_lines;
    return true;
}

bool NavigationList::Close()
{
    if (!(m_file.Sync() && m_file.Close()))
        return false;
    m_folderError = NameWholeList(m_path);
    return !m_folderError;
}
