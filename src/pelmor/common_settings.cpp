#include "pelmor/common_settings.h"

#include "platform/text.h"

#include <algorithm>

CommonSettings TomvarViews()
{
    return {LocationKind::L_FILE, {{"Velfile"}, {"Hitfile"}, {"Pickfile", ViewType::T_MODELGRAPH}}};
}

CommonSettings ViewsFromParameters(const HostParameters& parameters)
{
    const auto parameter = [&](const std::string& name, const char* missing = "") {
        const auto found = parameters.find(name);
        return found == parameters.end() ? missing : found->second;
    };

    CommonSettings settings{parameter("LocationType", "URL") == "URL" ? LocationKind::L_URL : LocationKind::L_FILE};
    const int count = std::min(ParseNumber<int>(parameter("ViewCount")).value_or(0), kMostViews);
    for (int view = 0; view < count; ++view) {
        const bool model = parameter("Type" + std::to_string(view)) == "MODELGRAPH";
        settings.views.push_back(
            {parameter("Location" + std::to_string(view)), model ? ViewType::T_MODELGRAPH : ViewType::T_CELLGRAPH});
    }
    return settings;
}
