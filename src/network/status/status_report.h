#pragma once

// The status of every board as text: the report that goes into the error log and the problem report, and the page of
// the status dialog. Both are written from the board's information block and the same judgement, with texts that are
// laid out for a file and for the dialog's columns respectively. Lines and boards count from 0.

#include "devices/alarms/quillane_alarm.h"
#include "network/status/board_status.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class LineWriter;

// How long the boards' shot cycles took, in ms.
struct CycleTimes {
    int current = 0;
    int min = 0;
    int max = 0;
    int average = 0;
};

struct ReportSources : StatusSources {
    std::function<std::string(int line)> cardDescription;
    std::function<CycleTimes()> cycleTimes;
    std::function<std::optional<AlarmCounters>()> alarmCounters; // empty, or nothing, without a watchdog
};

// One board; false when the board has not reported yet or the report cannot be made.
[[nodiscard]] bool PrintBoardStatus(const ReportSources& sources, const LineWriter& write, std::string_view end,
                                    int line, int board);
// Every board of every line, each followed by an empty line, between two empty lines.
void PrintAllBoardsStatus(const ReportSources& sources, const LineWriter& write, std::string_view end);

// The boards, as (line, board) in cable order, that did not answer a command: a text for each line, which names the
// line alone when none of its boards answered ("NO ANSWER FROM LINE 2"), or else its silent boards.
std::vector<std::string> SilenceTexts(const CInitInfo* config, std::span<const std::pair<int, int>> silent);

// What the status dialog adds to the report's lines.
struct StatusPageOptions {
    bool nonZeroOnly = false; // of the network counters, which then come alone
    int debugLevel = 0;       // 1 and more show the states, the counters and the cycle times
    // The boards, as (line, board), that did not answer the poll that the page reports on; the judgement names them.
    std::vector<std::pair<int, int>> silent;
};

// The hyphens of the rules above and below the page's judgement; the page is laid out to be read this wide.
inline constexpr int kStatusPageRuleWidth = 111;

// The dialog's page of one board once it has its block: its judgement and the lines that follow it.
struct StatusPage {
    StatusLevel level = StatusLevel::Ok;
    std::string text;
};

StatusPage BuildStatusPage(const ReportSources& sources, int line, int board, const StatusPageOptions& options);

// Eighteen lines such as "tx_packets=12", each ending in "\n", for the Ethernet statistics dialog.
std::vector<std::string> FormatPortStatistics(const EthernetStatistics& statistics);
