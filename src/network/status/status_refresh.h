#pragma once

#include "network/status/board_selection.h"
#include "network/status/status_report.h"

class CSlaveDriver;

inline constexpr std::string_view kNoStatusText =
    "Could not get status. Check if power is on and ethernet cable connected";

// What the status dialog shows of one board after asking the boards.
struct StatusRefresh {
    BoardSelection selection;
    std::string text{kNoStatusText};
    StatusLevel before = StatusLevel::Error; // the worst of the boards before this one
    StatusLevel after = StatusLevel::Error;  // and after it
    StatusLevel self = StatusLevel::Error;
    bool full = false; // the page was built; otherwise `text` says why not
};

// Asks every board for its block, or this board alone when some do not answer, and judges them. Any thread; it sends
// STATUS commands. The polling's failure and alarm flags follow what it finds.
StatusRefresh RefreshBoardStatus(CSlaveDriver& driver, BoardSelection selection, const StatusPageOptions& options);
