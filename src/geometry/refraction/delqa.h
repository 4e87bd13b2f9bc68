#pragma once

// The bridge to DELQA, the outside delay-time refraction program: it reads a spread file named "default.lpk" in its
// folder and leaves its results there, "ZPlot.OUT" for the depth plots and "DELQA.OUT" for the listing. Names there
// are matched without regard to case.

#include "platform/clock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DelqaPlaces {
    std::filesystem::path program; // DELQAF in the Delqa folder beside the controller
    std::filesystem::path folder;  // where it runs, with its input and results
};

inline constexpr Clock::duration kDelqaTimeLimit = 120s;

// Copies the spread file (a stored path) in as its input after removing earlier results, runs DELQA and waits for it.
// True when it ended within the limit; otherwise the operator has been told why.
bool RunDelqa(const std::string& spreadPath, const DelqaPlaces& places,
              const std::function<void(const std::string&)>& tell, Clock::duration limit = kDelqaTimeLimit);

// The file of that name in the folder, whatever its case; nothing when there is none.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder, std::string_view name);

// What the depth plots show of "ZPlot.OUT".
struct DelqaResult {
    struct Point {
        float location = 0;
        float depth = 0;
    };
    struct Symbol {
        Point at;
        std::string text;
    };
    static constexpr int kMostLayers = 6;

    bool metric = true;
    float locationLow = 0, locationHigh = 0;
    float depthLow = 0, depthHigh = 0;
    std::vector<float> velocities; // one a layer
    std::vector<Symbol> symbols;
    std::vector<std::vector<Point>> layers; // each layer's points along the line
};

// Nothing when the file is cut short or its counts cannot be.
std::optional<DelqaResult> ReadZPlot(const std::filesystem::path& path);
