#pragma once

// The tomography's input: the control file "tomvarinput", and beside the spread file the picks in seconds (.obs),
// the receivers (.rec) and the sources with the number of picks of each (.src).

#include "geometry/refraction/pick_set.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TomographyRequest {
    std::vector<std::string> files; // break and spread files, stored paths
    std::string spreadPath;         // the spread file to write, stored path ending in ".lpk"
    std::filesystem::path folder;   // where tomvar runs
    // The resolution, 1 to 5; nothing on Cancel.
    std::function<std::optional<int>()> chooseResolution;
};

inline constexpr std::string_view kTomvarControlFile = "tomvarinput";
// The picks of one shot that tomvar takes; the pick set holds more stations for the spread file and the layers.
inline constexpr int kMaxTomographyPicksPerShot = 48;

// Loads the files into the set, then writes the input and the spread file: of each shot the first picked stations
// that tomvar takes, after asking whether to go on with them when a shot holds more. False, after telling the
// operator, when the operator quits there, the spread cannot be built, the resolution was not chosen, or a file could
// not be written.
bool WriteTomographyInput(RefractionPickSet& set, const TomographyRequest& request, const RefractionPrompts& prompts);

// What tomvar's status file says.
struct TomvarStatus {
    enum class Kind { Done, Failed, Missing, Empty };
    Kind kind = Kind::Missing;
    std::vector<std::string> lines; // tabs as four blanks
};
TomvarStatus ReadTomvarStatus(const std::filesystem::path& path);
