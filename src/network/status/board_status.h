#pragma once

// The judgement of a board's information block against fixed limits, the system configuration and the survey's
// parameters. The polling, the status report and the status dialog all judge through here, so they cannot disagree.
// Lines and boards count from 0.

#include "model/config/board_info.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BoardRecords;
class CInitInfo;
class CParams;

enum class StatusLevel : int { Ok = 0, Warning = 1, Error = 2 };

// What a judgement found, in the order of the checks. The texts carry no line end.
struct StatusFindings {
    void Add(StatusLevel level, std::string text);
    void Merge(const StatusFindings& other);
    // Each text followed by `end`.
    std::string Joined(std::string_view end) const;

    StatusLevel level = StatusLevel::Ok;
    std::vector<std::string> texts;
};

// Everything besides the blocks that the judgement reads.
struct StatusSources {
    const CInitInfo* config = nullptr; // null before the system configuration exists
    const BoardRecords* records = nullptr;
    const CParams* params = nullptr;           // null before a survey is open
    std::shared_ptr<const CParams> paramsHold; // keeps `params` alive, when it is a snapshot
    // Whether the board answered the last command; the driver's word for it.
    std::function<bool(int line, int board)> answered;
    bool armed = false;          // master trigger, jumpers and running parameters are judged only while armed
    bool instrumentTest = false; // an instrument test changes the boards' parameters on purpose
};

// The report differs from the polling in three ways: it does not know who answered, it says so in the no-boards mode,
// and it compares the running parameters during tests too.
enum class StatusUse { Polling, Report };

inline constexpr std::string_view kDemoModeStatus = "In Demo Mode. No Status Available";

StatusFindings CheckBoardStatus(const StatusSources& sources, int line, int board, StatusUse use = StatusUse::Polling);
// Whether the board's position in its box agrees with the board before it on the line.
bool IsJumperPositionValid(int board, BoardPosition position, std::optional<BoardPosition> before);
// The texts of the survey's values that the board does not run.
std::vector<std::string> CheckRunningParameters(const RunningParameters& running, const CParams& params,
                                                const CInitInfo& config);

// Where a walk over the boards stopped, and the judgement of that board.
struct WalkResult {
    StatusLevel level = StatusLevel::Ok;
    // The first board whose level is at least `stopAt`: the board that the operator is to see.
    std::optional<std::pair<int, int>> first;
    StatusFindings last; // of the last board judged
};

// Every board in line order; stops at the first error.
WalkResult CheckAllBoardsStatus(const StatusSources& sources, StatusLevel stopAt = StatusLevel::Warning);
// The boards before, or after, one board; an error also when the board is not configured. Ok in the no-boards mode.
StatusLevel CheckBoardsBefore(const StatusSources& sources, int line, int board);
StatusLevel CheckBoardsAfter(const StatusSources& sources, int line, int board);

// How the boards' loaders compare with a version:
//   0 all equal, -1 some equal and the others older, 1 some equal and the others newer, 2 all newer, -2 all older
//   (or older and none equal or newer), -3 some older and some newer, -4 a loader that is not known, or no line.
int CompareLoaderVersions(const CInitInfo& config, const BoardRecords& records, FirmwareVersion version);
