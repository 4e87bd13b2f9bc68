#pragma once

#include <map>
#include <string>
#include <vector>

enum class LocationKind { L_FILE, L_URL };
enum class ViewType { T_CELLGRAPH, T_MODELGRAPH };

struct ViewSettings {
    std::string locationName; // UTF-8; empty when the view has none
    ViewType type = ViewType::T_CELLGRAPH;
};

// Which views there are, and where each reads from.
struct CommonSettings {
    LocationKind location = LocationKind::L_FILE;
    std::vector<ViewSettings> views;
};

inline constexpr int kMostViews = 16;

// The three result files of tomvar, in the current folder.
CommonSettings TomvarViews();

// "ViewCount", "LocationType", "Location0", "Type0" and so on.
using HostParameters = std::map<std::string, std::string>;
CommonSettings ViewsFromParameters(const HostParameters& parameters);
