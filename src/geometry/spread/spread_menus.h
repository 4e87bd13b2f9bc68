#pragma once

// The context menus of the spread display: which one the point under the mouse opens, and what each holds.

#include "core/operator/command_id.h"

#include <optional>
#include <string>
#include <vector>

enum class SpreadMenu { Spread, Selection, Channel, Unit, Taper, Threshold, Shot, PC };

struct SpreadMenuItem {
    std::optional<CommandId> id; // none for a separator or a submenu
    std::string text;
    std::vector<SpreadMenuItem> items; // of a submenu
};

// The extended versions of the selection, channel and unit menus offer the channels' kinds and freezing too.
std::vector<SpreadMenuItem> SpreadMenuItems(SpreadMenu menu, bool extended);
