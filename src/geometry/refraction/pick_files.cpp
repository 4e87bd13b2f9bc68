#include "geometry/refraction/pick_files.h"

#include "core/files/file_helpers.h"
#include "platform/drives.h"
#include "platform/file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/printf.h>

namespace {

constexpr char kMetricMarker = '\xFE';
constexpr std::size_t kLongestLine = 254;
constexpr const char* kSpreadCounts =
    "%c 6 %c 0  20. 10.0  1.0     0.0    0.0    0.0    0.0    0.0    0.0    .5 10.0 000\n";
constexpr const char* kBreakCounts =
    "1 6 0 0  20. 10.0  1.0     0.0    0.0    0.0    0.0    0.0    0.0     .510.0 000\n";
// A break file's title begins so; its picks run to the end of their lines.
constexpr std::string_view kBreakTitle = " LINE NUMBER";

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, std::min(end - start, kLongestLine));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Columns from 1; a field past the line's end, or blank, reads 0.
std::string Columns(const std::string& line, int first, int last = 0)
{
    const auto from = static_cast<std::size_t>(first - 1);
    if (from >= line.size())
        return {};
    return last == 0 ? line.substr(from) : line.substr(from, static_cast<std::size_t>(last - first + 1));
}

int IntAt(const std::string& line, int first, int last = 0)
{
    return static_cast<int>(std::strtol(Columns(line, first, last).c_str(), nullptr, 10));
}

float FloatAt(const std::string& line, int first, int last = 0)
{
    return std::strtof(Columns(line, first, last).c_str(), nullptr);
}

// A pick's time; one that is no number or has no end, as a hand-edited file may hold, is no pick.
float TimeAt(const std::string& line, int first, int last = 0)
{
    const float time = FloatAt(line, first, last);
    return std::isfinite(time) ? time : 0;
}

// Creates the file for everybody, writes it whole and closes it; any failure counts.
bool WriteTextFile(const std::string& path, const std::string& text)
{
    File file = CreateFullAccessFile(path);
    return file && file.Write(text) && file.Close();
}

// Each line's picks as the file lays them out.
struct ParsedStation {
    int number = 0;
    float location = 0;
    std::vector<float> times;
    std::vector<int> layers;
};

} // namespace

std::string TooManyPhonesQuestion(int limit)
{
    return fmt::sprintf("Cannot process data more than %d phones - \nWould you like to continue with the first %d "
                        "phones (YES) or quit (NO)",
                        limit, limit);
}

bool ReadRefractionFile(const std::string& path, RefractionPickSet& set, const RefractionPrompts& prompts,
                        StationOverflow overflow)
{
    const std::optional<std::string> text = ReadTextFile(ResolvePath(path));
    if (!text) {
        prompts.tell(fmt::sprintf("Cannot open %s - file skipped", path));
        return false;
    }
    const std::vector<std::string> lines = LinesOf(*text);
    if (lines.size() < 3)
        return false;
    const std::string& title = lines[0];
    const bool breakFile = title.starts_with(kBreakTitle);
    const int spreads = lines[1].empty() ? 0 : lines[1][0] - '0';
    if (spreads > 1 &&
        !prompts.ask(fmt::sprintf("Cannot process data more than %d spreads - \nWould you like to continue with the "
                                  "first %d spreads (YES) or quit (NO)",
                                  1, 1)))
        return false;

    const std::string& header = lines[2];
    const int shotsInFile = IntAt(header, 2, 4);
    const int stationLines = IntAt(header, 5, 7);
    // A shot needs two stations to have a direction.
    if (shotsInFile < 1 || stationLines < 2 || lines.size() < 3 + static_cast<std::size_t>(shotsInFile + stationLines))
        return false;

    std::vector<float> shotLocations;
    for (int i = 0; i < shotsInFile; ++i)
        shotLocations.push_back(FloatAt(lines[3 + static_cast<std::size_t>(i)], 12, 18));

    std::vector<ParsedStation> stations;
    int real = 0;
    bool cut = false;
    for (int i = 0; i < stationLines; ++i) {
        const std::string& line = lines[3 + static_cast<std::size_t>(shotsInFile + i)];
        ParsedStation station{IntAt(line, 2, 4), FloatAt(line, 12, 18), {}, {}};
        if (station.number >= 0 && ++real > kMaxRefractionStations) {
            if (!cut && overflow == StationOverflow::Ask && !prompts.ask(TooManyPhonesQuestion(kMaxRefractionStations)))
                return false;
            cut = true;
            continue;
        }
        for (int j = 0; j < shotsInFile; ++j) {
            if (breakFile) {
                const float time = TimeAt(line, 26);
                station.times.push_back(time < 0 ? 0 : time);
                station.layers.push_back(0);
            } else {
                station.times.push_back(TimeAt(line, 26 + 7 * j, 30 + 7 * j));
                const std::string digit = Columns(line, 32 + 7 * j, 32 + 7 * j);
                station.layers.push_back(digit.empty() || digit[0] < '0' || digit[0] > '9' ? 0 : digit[0] - '0');
            }
        }
        stations.push_back(std::move(station));
    }

    set.metric = title.find(kMetricMarker) != std::string::npos;
    const int before = set.shotCount;
    for (int j = 0; j < shotsInFile && before + j < kMaxRefractionShots; ++j) {
        RefractionShot& shot = set.shots.at(static_cast<std::size_t>(before + j));
        shot.Reset();
        shot.location = shotLocations[static_cast<std::size_t>(j)];
        shot.path = path;
        shot.stationCount = static_cast<int>(stations.size());
        for (std::size_t i = 0; i < stations.size(); ++i) {
            RefractionStation& slot = shot.Slot(static_cast<int>(i) + 1);
            const ParsedStation& station = stations[i];
            slot.number = station.number;
            slot.location = station.location;
            slot.timeMs = station.times[static_cast<std::size_t>(j)];
            slot.layer = station.layers[static_cast<std::size_t>(j)];
            slot.picked = slot.timeMs != 0;
        }
        shot.NormalizeStations();
        shot.MarkPseudoStations();
    }
    set.stationsCut = set.stationsCut || cut;
    set.shotCount = before + shotsInFile;
    if (set.shotCount <= kMaxRefractionShots)
        return true;
    if (prompts.ask(fmt::sprintf("Cannot process data more than %d shots - \nWould you like to continue with the first "
                                 "%d shots (YES) or quit (NO)",
                                 kMaxRefractionShots, kMaxRefractionShots))) {
        set.shotCount = kMaxRefractionShots;
        return true;
    }
    set.shotCount = before;
    return false;
}

void LoadRefractionFiles(const std::vector<std::string>& paths, RefractionPickSet& set,
                         const RefractionPrompts& prompts, StationOverflow overflow)
{
    set.Clear();
    for (const std::string& path : paths)
        if (set.shotCount < kMaxRefractionShots)
            ReadRefractionFile(path, set, prompts, overflow);
}

bool WriteSpreadFile(const std::string& path, const RefractionPickSet& set, const RefractionPrompts& prompts)
{
    const RefractionSpread& spread = set.spread;
    std::string text = fmt::sprintf("FILE %s%s\n", path, set.metric ? std::string(1, kMetricMarker) : "");
    const int highest = set.spreadCount > 0 ? std::min(spread.HighestLayerCode(), 9) : 0;
    text += fmt::sprintf(kSpreadCounts, static_cast<char>('0' + set.spreadCount), static_cast<char>('0' + highest));
    // Each value has its columns: one that runs over would shift the other shots' picks along the line.
    const auto location = [](float value) {
        const std::string field = fmt::sprintf("%7.1f", value);
        return field.size() == 7 ? std::optional(field) : std::nullopt;
    };
    const auto refuse = [&](int station) {
        prompts.tell(fmt::sprintf("Station %d does not fit the spread file %s:\npicks must be below 1000 ms and "
                                  "locations between -9999.9 and 99999.9",
                                  station, path));
        return false;
    };
    for (int s = 0; s < set.spreadCount; ++s) {
        const char letter = static_cast<char>('A' + s);
        text += fmt::sprintf("%c  %d %2d        0.0 0\n", letter, spread.shotCount, spread.stationCount);
        for (int k = 0; k < spread.shotCount; ++k) {
            const RefractionShot& shot = *spread.shots.at(static_cast<std::size_t>(k));
            const auto field = location(shot.location);
            if (!field)
                return refuse(0);
            text +=
                fmt::sprintf("%c  %c    0.0%s    0.0  0.0  0.0  0.0 \n", letter, static_cast<char>('A' + k), *field);
        }
        for (int slot = spread.FirstSlot(); slot < spread.FirstSlot() + spread.stationCount; ++slot) {
            const RefractionStation& station = spread.Slot(slot);
            if (station.number == 0)
                continue;
            const auto field = location(station.location);
            if (!field || station.number < -99 || station.number > 999)
                return refuse(station.number);
            text += fmt::sprintf("%c%3d    0.0%s    0.0", letter, station.number, *field);
            for (int k = 0; k < spread.shotCount; ++k) {
                const RefractionStation& pick = spread.shots.at(static_cast<std::size_t>(k))->Slot(slot);
                const std::string time = fmt::sprintf("%5.1f", pick.timeMs);
                if (time.size() != 5)
                    return refuse(station.number);
                text += fmt::sprintf("%s %c", time, static_cast<char>('0' + std::clamp(pick.layer, 0, 9)));
            }
            text += '\n';
        }
    }
    if (!WriteTextFile(path, text)) {
        prompts.tell(fmt::sprintf("Cannot open %s for spread file", path));
        return false;
    }
    return true;
}

bool WriteBreakFile(const std::string& path, const BreakRecord& record, const std::vector<float>& picks,
                    const RefractionPrompts& prompts)
{
    std::string text = fmt::sprintf(" LINE NUMBER %s        FILE %s%s\n", record.lineId, path,
                                    record.metric ? std::string(1, kMetricMarker) : "");
    text += kBreakCounts;
    text += fmt::sprintf("A  1%3d        0.0 0 \n", static_cast<int>(record.traces.size()));
    text += fmt::sprintf("A  A    0.0%7.1f    0.0  0.0  0.0  0.0 \n", record.sourceLocation);
    for (const BreakRecord::Trace& trace : record.traces) {
        const bool known = trace.channel >= 1 && static_cast<std::size_t>(trace.channel) <= picks.size();
        const float pick = known ? picks[static_cast<std::size_t>(trace.channel) - 1] : 0.0f;
        const std::string location = fmt::sprintf("%7.1f", trace.location);
        if (location.size() != 7) {
            prompts.tell(fmt::sprintf("The location of channel %d does not fit the break file", trace.channel));
            return false;
        }
        text += fmt::sprintf("A%3d    0.0%s    0.0%5.4f 0\n", known ? trace.channel : 0, location, pick);
    }
    if (!WriteTextFile(path, text)) {
        prompts.tell("Cannot open break file for writing");
        return false;
    }
    return true;
}

bool ReadBreakFile(const std::string& path, std::vector<float>& picks)
{
    const std::optional<std::string> text = ReadTextFile(ResolvePath(path));
    if (!text)
        return false;
    const std::vector<std::string> lines = LinesOf(*text);
    if (lines.size() < 4)
        return false;
    const int stations = IntAt(lines[2], 5);
    if (stations < 0 || lines.size() < 4 + static_cast<std::size_t>(stations))
        return false;
    for (int i = 0; i < stations; ++i) {
        const std::string& line = lines[4 + static_cast<std::size_t>(i)];
        const int channel = IntAt(line, 2);
        if (channel >= 1 && static_cast<std::size_t>(channel) <= picks.size())
            picks[static_cast<std::size_t>(channel) - 1] = FloatAt(line, 26);
    }
    return true;
}
