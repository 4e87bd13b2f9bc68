#include "network/status/board_status.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "network/boards/board_records.h"

#include <fmt/printf.h>

#include <cmath>

namespace {

constexpr float kBatteryTooLow = 9.1f;
constexpr float kBatteryLow = 10.5f;
constexpr FirmwareVersion kFirstSeismicProgram{2, 1};

// Parameter states in which the board is changing its parameters, so that they cannot be compared.
bool IsChangingParameters(std::int32_t state)
{
    return state == 1 || state == 2;
}

std::string ConnectionFault(int port, std::uint32_t direction)
{
    // A board's first port faces the controller and its second port away from it; 0 is a port without a cable.
    const std::uint32_t backward = port == 0 ? 2 : 1;
    if (direction == 0 || direction == 3 - backward)
        return {};
    if (direction == backward)
        return port == 0 ? "BACKWARD (Connected in Opposite Direction of Controller)"
                         : "BACKWARD (Connected in Direction of Controller)";
    return "Connection direction not defined";
}

// The code by which a board names the survey's stacking mode.
std::int32_t BoardStackCode(StackMode mode)
{
    switch (mode) {
    case StackMode::BeforeCorrelation: return 5;
    case StackMode::AfterCorrelation: return 4;
    case StackMode::StackOnly: return 1;
    default: return 0;
    }
}

bool HasBoard(const CInitInfo& config, int line, int board)
{
    return line >= 0 && line < config.GetNumLines() && board >= 0 && board < config.GetNumBoardsOnLine(line);
}

void CheckMasterTrigger(const StatusSources& sources, int line, int board, const BoardInfo& info,
                        StatusFindings& findings)
{
    const CParams& params = *sources.params;
    const auto master =
        sources.config->BrenloToBoardNumber(params.m_iMasterTriggerQuarvelLine, params.m_iMasterTriggerBrenloId);
    if (!master)
        return findings.Add(StatusLevel::Warning, "Could not convert Brenlo #  to acquistion board #");
    if (line + 1 == params.m_iMasterTriggerQuarvelLine && board + 1 == *master) {
        if (info.masterTrigger != 1)
            findings.Add(StatusLevel::Warning, "Selected Brenlo is not set as master trigger");
    } else if (info.masterTrigger == 1)
        findings.Add(StatusLevel::Warning, "Selected Brenlo is set as master trigger and should not");
    else if (info.masterTrigger != 0)
        findings.Add(StatusLevel::Warning, "Master trigger Brenlo is not defined");
}

} // namespace

void StatusFindings::Add(StatusLevel found, std::string text)
{
    level = std::max(level, found);
    texts.push_back(std::move(text));
}

void StatusFindings::Merge(const StatusFindings& other)
{
    level = std::max(level, other.level);
    texts.insert(texts.end(), other.texts.begin(), other.texts.end());
}

std::string StatusFindings::Joined(std::string_view end) const
{
    std::string joined;
    for (const std::string& text : texts)
        joined.append(text).append(end);
    return joined;
}

bool IsJumperPositionValid(int board, BoardPosition position, std::optional<BoardPosition> before)
{
    if (board == 0)
        return true;
    switch (position) {
    case BoardPosition::Middle:
    case BoardPosition::Last: return before != BoardPosition::Last;
    case BoardPosition::First:
    case BoardPosition::Only: return before != BoardPosition::Middle && before != BoardPosition::First;
    }
    return false;
}

std::vector<std::string> CheckRunningParameters(const RunningParameters& running, const CParams& params,
                                                const CInitInfo& config)
{
    std::vector<std::string> faults;
    const auto compare = [&](bool equal, const char* text) {
        if (!equal)
            faults.emplace_back(text);
    };
    const auto filterMatches = [&](int filter, int index) {
        for (int i = 0; i < kNumFilterCoefficients; ++i)
            if (running.filters[filter][i] != config.GetFilterCoefficient(index, params.m_nSRateNdx, i))
                return false;
        return true;
    };
    const int sensitivity = params.m_triggerMode == TriggerMode::Auto ? 100 : params.m_nTriggerSensitivity;

    compare(running.recordLength == params.m_nRecordLen, "Selected record length is not set on acquisition unit");
    compare(running.acquisitionLength == params.m_nAcqLen,
            "Selected Acquisition length is not set on acquisition unit");
    compare(running.pilotLength == params.m_nPilotLen, "Selected Pilot length is not set on acquisition unit");
    compare(std::fabs(running.sampleRateHz - params.GetSampleRateHzForIndex(params.m_nSRateNdx)) < 1.0f,
            "Selected sample rate is not set on acquisition unit");
    compare(running.triggerDelayMs == params.m_nDelay, "Selected trigger delay is not set on acquisition unit");
    compare(running.triggerSensitivity == sensitivity, "Selected trigger sensitivity is not set on acquisition unit");
    compare(running.triggerHoldoff == params.m_iTriggerHoldoff,
            "Selected trigger holdoff is not set on acquisition unit");
    compare(filterMatches(0, params.m_nFilt1Ndx), "Selected filter1 is not set on acquisition unit");
    compare(filterMatches(1, params.m_nFilt2Ndx), "Selected filter2 is not set on acquisition unit");
    compare(running.stackMode == BoardStackCode(params.m_nClateMode),
            "Selected stacking mode is not set on acquisition unit");
    return faults;
}

StatusFindings CheckBoardStatus(const StatusSources& sources, int line, int board, StatusUse use)
{
    StatusFindings findings;
    if (!sources.config || !sources.records) {
        findings.level = StatusLevel::Error;
        return findings;
    }
    const CInitInfo& config = *sources.config;
    const bool noBoards = config.m_bNoBoards;
    if (use == StatusUse::Report && noBoards) {
        findings.texts.emplace_back(kDemoModeStatus);
        return findings;
    }
    const BoardInfo info = sources.records->Info(line, board);

    if (use == StatusUse::Polling && !noBoards && sources.answered && !sources.answered(line, board))
        findings.Add(StatusLevel::Error, "Network communication error!!!");
    if (info.batteryVoltage < kBatteryTooLow)
        findings.Add(StatusLevel::Error, fmt::sprintf("Battery Voltage too low!!!  : %.1f V", info.batteryVoltage));
    else if (info.batteryVoltage < kBatteryLow)
        findings.Add(StatusLevel::Warning, fmt::sprintf("Battery Voltage low!!!  : %.1f V", info.batteryVoltage));
    if (noBoards)
        return findings;

    for (int port = 0; port < 2; ++port)
        if (const std::string fault = ConnectionFault(port, info.connectionDirection[port]); !fault.empty())
            findings.Add(StatusLevel::Error, fmt::sprintf("Ethernet%d Connection:\t%s", port + 1, fault));
    if (info.hasReset || info.programVersion < kFirstSeismicProgram)
        findings.Add(StatusLevel::Error, "Acquisition Board has reset and seismic code is not loaded !!!");

    if (!info.hasReset && sources.params && !IsChangingParameters(info.parameterState) && sources.armed) {
        CheckMasterTrigger(sources, line, board, info, findings);
        const std::optional<BoardPosition> before =
            board > 0 ? std::optional(sources.records->Info(line, board - 1).position) : std::nullopt;
        if (!IsJumperPositionValid(board, info.position, before))
            findings.Add(StatusLevel::Warning, "Invalid Jumper Board Position");
        const bool testing = sources.instrumentTest || sources.params->m_bIsLineTest;
        if (use == StatusUse::Report || !testing)
            for (std::string& fault : CheckRunningParameters(info.running, *sources.params, config))
                findings.Add(StatusLevel::Warning, std::move(fault));
    }
    return findings;
}

WalkResult CheckAllBoardsStatus(const StatusSources& sources, StatusLevel stopAt)
{
    WalkResult walk;
    if (!sources.config)
        return walk;
    for (int line = 0; line < sources.config->GetNumLines(); ++line)
        for (int board = 0; board < sources.config->GetNumBoardsOnLine(line); ++board) {
            walk.last = CheckBoardStatus(sources, line, board);
            walk.level = std::max(walk.level, walk.last.level);
            if (!walk.first && walk.last.level >= stopAt && walk.last.level != StatusLevel::Ok)
                walk.first = {line, board};
            if (walk.last.level == StatusLevel::Error)
                return walk;
        }
    return walk;
}

namespace {

// Over the boards from (line, board) on, to the end or to the first error.
StatusLevel WalkBoards(const StatusSources& sources, int fromLine, int fromBoard, int toLine, int toBoard)
{
    StatusLevel level = StatusLevel::Ok;
    for (int line = fromLine; line <= toLine; ++line) {
        const int first = line == fromLine ? fromBoard : 0;
        const int end = line == toLine ? toBoard : sources.config->GetNumBoardsOnLine(line);
        for (int board = first; board < end; ++board) {
            level = std::max(level, CheckBoardStatus(sources, line, board).level);
            if (level == StatusLevel::Error)
                return level;
        }
    }
    return level;
}

} // namespace

StatusLevel CheckBoardsBefore(const StatusSources& sources, int line, int board)
{
    if (sources.config && sources.config->m_bNoBoards)
        return StatusLevel::Ok;
    if (!sources.config || !HasBoard(*sources.config, line, board))
        return StatusLevel::Error;
    return WalkBoards(sources, 0, 0, line, board);
}

StatusLevel CheckBoardsAfter(const StatusSources& sources, int line, int board)
{
    if (sources.config && sources.config->m_bNoBoards)
        return StatusLevel::Ok;
    if (!sources.config || !HasBoard(*sources.config, line, board))
        return StatusLevel::Error;
    const int lastLine = sources.config->GetNumLines() - 1;
    return WalkBoards(sources, line, board + 1, lastLine, sources.config->GetNumBoardsOnLine(lastLine));
}

int CompareLoaderVersions(const CInitInfo& config, const BoardRecords& records, FirmwareVersion version)
{
    if (config.GetNumLines() == 0)
        return -4;
    int equal = 0;
    int newer = 0;
    int older = 0;
    for (int line = 0; line < config.GetNumLines(); ++line)
        for (int board = 0; board < config.GetNumBoardsOnLine(line); ++board) {
            const FirmwareVersion loader = records.Info(line, board).loaderVersion;
            if (loader.major == 0 && loader.minor == 0)
                return -4; // no answer yet
            if (loader == version)
                ++equal;
            else if (loader > version)
                ++newer;
            else
                ++older;
        }
    if (equal > 0)
        return newer == 0 ? (older == 0 ? 0 : -1) : (older == 0 ? 1 : -3);
    if (newer > 0)
        return older == 0 ? 2 : -3;
    return older > 0 ? -2 : -4;
}
