#include "geometry/refraction/delqa.h"

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/printf.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Columns from 1: the number that begins there, up to the first character that is not part of it.
double NumberAt(const std::string& line, int column)
{
    const auto from = static_cast<std::size_t>(column - 1);
    return from < line.size() ? std::strtod(line.c_str() + from, nullptr) : 0;
}

int IntegerAt(const std::string& line, int column)
{
    const auto from = static_cast<std::size_t>(column - 1);
    return from < line.size() ? static_cast<int>(std::strtol(line.c_str() + from, nullptr, 10)) : 0;
}

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A range that would draw nothing gets some room around its value.
void Widen(float& low, float& high)
{
    if (high > low)
        return;
    const float middle = (low + high) / 2;
    const float half = std::max(1.0f, std::abs(middle) / 10);
    low = middle - half;
    high = middle + half;
}

} // namespace

std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::string_view name)
{
    std::error_code error;
    const std::string wanted = Lower(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (Lower(entry.path().filename().string()) == wanted)
            return entry.path();
    return std::nullopt;
}

bool RunDelqa(const std::string& spreadPath, const DelqaPlaces& places,
              const std::function<void(const std::string&)>& tell, Clock::duration limit)
{
    std::error_code error;
    fs::create_directories(places.folder, error);
    // Results of an earlier run must never be taken for this one's.
    for (const char* stale : {"tplot.out", "zplot.out"})
        while (const std::optional<fs::path> found = FindFileNoCase(places.folder, stale))
            if (!fs::remove(*found, error)) {
                tell(fmt::sprintf("Cannot delete %s, which holds the results of an earlier DELQA run.",
                                  StoredPath(*found)));
                return false;
            }
    if (const std::optional<fs::path> old = FindFileNoCase(places.folder, "default.lpk"))
        fs::remove(*old, error);
    if (!fs::copy_file(ResolvePath(spreadPath), places.folder / "default.lpk", fs::copy_options::overwrite_existing,
                       error)) {
        tell(fmt::sprintf("Cannot copy %s for DELQA.", spreadPath));
        return false;
    }
    std::optional<ChildProcess> delqa =
        ChildProcess::Start(places.program, {.arguments = {"default.lpk"}, .folder = places.folder});
    if (!delqa) {
        tell("Unable to launch DELQA.EXE, make sure you have installed the DELQA package and that it is in the PATH "
             "directory");
        return false;
    }
    if (delqa->Wait(limit) != ChildProcess::Outcome::Ended) {
        tell("Time out while waiting for DELQA to finish.");
        delqa->End();
        return false;
    }
    return true;
}

std::optional<DelqaResult> ReadZPlot(const fs::path& path)
{
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text)
        return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream stream(*text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line.substr(0, 255));
    std::size_t next = 0;
    const auto take = [&]() -> const std::string* { return next < lines.size() ? &lines[next++] : nullptr; };

    DelqaResult result;
    const std::string* line = nullptr;
    if (!take() || !take() || !(line = take()))
        return std::nullopt;
    result.metric = line->substr(std::min<std::size_t>(2, line->size()), 2) != "ft";
    if (!take() || !(line = take()))
        return std::nullopt;
    result.locationLow = static_cast<float>(NumberAt(*line, 1));
    result.locationHigh = static_cast<float>(NumberAt(*line, 12));
    result.depthLow = static_cast<float>(IntegerAt(*line, 22));
    result.depthHigh = static_cast<float>(IntegerAt(*line, 32));
    Widen(result.locationLow, result.locationHigh);
    Widen(result.depthLow, result.depthHigh);

    if (!(line = take()))
        return std::nullopt;
    const int layers = IntegerAt(*line, 1);
    if (layers < 1 || layers > DelqaResult::kMostLayers)
        return std::nullopt;
    for (int i = 0; i < layers; ++i) {
        if (!(line = take()))
            return std::nullopt;
        result.velocities.push_back(static_cast<float>(NumberAt(*line, 1)));
    }
    const std::string* pointLine = take();
    const std::string* symbolLine = take();
    if (!pointLine || !symbolLine)
        return std::nullopt;
    const int points = IntegerAt(*pointLine, 1);
    const int symbols = IntegerAt(*symbolLine, 1);
    if (points < 0 || symbols < 0 || !take())
        return std::nullopt;
    for (int i = 0; i < symbols; ++i) {
        if (!(line = take()))
            return std::nullopt;
        result.symbols.push_back({{static_cast<float>(NumberAt(*line, 1)), static_cast<float>(NumberAt(*line, 12))},
                                  Trimmed(line->size() > 21 ? line->substr(21) : std::string())});
    }
    if (!take())
        return std::nullopt;
    // Point k / L of layer k mod L, up to L x (L + P + 2) lines or the end of the file.
    result.layers.resize(static_cast<std::size_t>(layers));
    const std::size_t most = static_cast<std::size_t>(layers) * static_cast<std::size_t>(layers + points + 2);
    for (std::size_t k = 0; k < most && (line = take()); ++k)
        result.layers[k % static_cast<std::size_t>(layers)].push_back(
            {static_cast<float>(NumberAt(*line, 1)), static_cast<float>(NumberAt(*line, 12))});
    // Every layer keeps the same number of points.
    const std::size_t perLayer = result.layers.back().size();
    for (auto& layer : result.layers)
        layer.resize(perLayer);
    return result;
}
