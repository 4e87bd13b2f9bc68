#include "geometry/refraction/tomography_input.h"

#include "core/files/file_helpers.h"
#include "geometry/refraction/pick_files.h"
#include "platform/drives.h"
#include "platform/file.h"

#include <fmt/printf.h>

#include <algorithm>
#include <span>

namespace {

// One of the input files: created for everybody, written whole and closed, each failure told with the file's role.
bool WriteInputFile(const std::string& storedPath, const std::string& role, const std::string& text,
                    const RefractionPrompts& prompts)
{
    File file = CreateFullAccessFile(storedPath);
    if (!file) {
        prompts.tell(fmt::sprintf("Cannot open %s for TOMVAR %s", storedPath, role));
        return false;
    }
    if (!file.Write(text) || !file.Close()) {
        prompts.tell(fmt::sprintf("Cannot write %s for TOMVAR %s", storedPath, role));
        return false;
    }
    return true;
}

int PickedStations(const RefractionShot& shot)
{
    const auto held =
        std::span(shot.stations)
            .subspan(static_cast<std::size_t>(shot.FirstSlot()), static_cast<std::size_t>(shot.stationCount));
    return static_cast<int>(std::ranges::count_if(held, [](const RefractionStation& s) { return s.timeMs != 0; }));
}

} // namespace

bool WriteTomographyInput(RefractionPickSet& set, const TomographyRequest& request, const RefractionPrompts& prompts)
{
    const std::string& spreadPath = request.spreadPath;
    const std::string base = spreadPath.substr(0, spreadPath.size() >= 4 ? spreadPath.size() - 4 : 0);
    const std::string picksPath = base + ".obs";
    const std::string receiversPath = base + ".rec";
    const std::string sourcesPath = base + ".src";

    // One question covers both limits: the stations that a shot holds and the picks that tomvar takes of it.
    LoadRefractionFiles(request.files, set, prompts, StationOverflow::TakeFirst);
    const auto shots = std::span(set.shots).first(static_cast<std::size_t>(set.shotCount));
    const bool tooMany = set.stationsCut || std::ranges::any_of(shots, [](const RefractionShot& shot) {
                             return PickedStations(shot) > kMaxTomographyPicksPerShot;
                         });
    if (tooMany && !prompts.ask(TooManyPhonesQuestion(kMaxTomographyPicksPerShot)))
        return false;

    // Each source counts the picks that were written for it, which is what the solver reads for it.
    std::string picks, receivers, sources;
    for (const RefractionShot& shot : shots) {
        int written = 0;
        for (int slot = shot.FirstSlot();
             slot < shot.FirstSlot() + shot.stationCount && written < kMaxTomographyPicksPerShot; ++slot) {
            const RefractionStation& station = shot.Slot(slot);
            if (station.timeMs == 0)
                continue;
            picks += fmt::sprintf("%f\n", station.timeMs / 1000.0f);
            receivers += fmt::sprintf("%f 0.0\n", station.location);
            ++written;
        }
        sources += fmt::sprintf("%f 0.0 %d\n", shot.location, written);
        set.writtenPicks += written;
    }
    if (!set.BuildSpread(prompts))
        return false;
    const std::optional<int> resolution = request.chooseResolution();
    if (!resolution)
        return false;

    const auto hostPath = [](const std::string& stored) { return ResolvePath(stored).string(); };
    const std::string control =
        fmt::sprintf("units=%d\nautocal=0\nres=%d\nnReceivers=%d\nnSources=%d\nobfil=%s\nsrcfil=%s\nrecfil=%s\n",
                     set.metric ? 2 : 1, *resolution, set.writtenPicks, set.shotCount, hostPath(picksPath),
                     hostPath(sourcesPath), hostPath(receiversPath));
    std::error_code ignored;
    std::filesystem::create_directories(request.folder, ignored);
    const std::string controlPath = StoredPath(request.folder / kTomvarControlFile);
    return WriteInputFile(picksPath, "obs input", picks, prompts) &&
           WriteInputFile(receiversPath, "rec input", receivers, prompts) &&
           WriteInputFile(sourcesPath, "src input", sources, prompts) &&
           WriteInputFile(controlPath, "input", control, prompts) && WriteSpreadFile(spreadPath, set, prompts);
}

TomvarStatus ReadTomvarStatus(const std::filesystem::path& path)
{
    TomvarStatus status;
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text)
        return status;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab))
            line.replace(tab, 1, "    ");
        status.lines.push_back(std::move(line));
        start = end + 1;
    }
    if (status.lines.empty())
        status.kind = TomvarStatus::Kind::Empty;
    else
        status.kind = status.lines.front().starts_with("Done") ? TomvarStatus::Kind::Done : TomvarStatus::Kind::Failed;
    return status;
}
