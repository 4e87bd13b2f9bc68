#pragma once

#include "model/config/board_info.h"
#include "network/startup/line_discovery.h"

struct FoundBoard {
    BoardInfo info;
    int channels; // those that will be used
};

// In cable order.
using FoundLine = std::vector<FoundBoard>;

// Makes the found boards the configuration's lines, units, boards and channel numbers. Nothing is stored.
void TakeLayout(CInitInfo& config, std::span<const FoundLine> lines);

// The found system, for the progress dialog and for the survey log.
void ShowSystemSummary(const CInitInfo& config, std::span<const LineCard> cards, const NetworkProgress& progress);
void LogSystemSummary(const CInitInfo& config, std::span<const LineCard> cards);
