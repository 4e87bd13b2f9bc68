#include "network/startup/board_survey.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"

namespace {

constexpr FirmwareVersion kFirstLoaderWithTuning{2, 724};
constexpr auto kPowerUpTime = 600ms;
constexpr int kDemoBoards = 3;

std::chrono::milliseconds SettleTime(const NetworkTuningParams& tuning)
{
    return std::min(DeliveryTime(tuning), 4000ms);
}

FoundLine DemoLine()
{
    BoardInfo info;
    info.position = BoardPosition::Only;
    return FoundLine(kDemoBoards, {info, kChannelsPerBoard});
}

auto SizeOf(const CInitInfo& config)
{
    return std::tuple(config.m_nNumBrenlos, config.m_nNumChannels, config.m_nNumSlaves);
}

} // namespace

std::optional<BoardCheck> BoardSurvey::CheckAllBoards()
{
    CInitInfo& config = m_network.Config();
    const auto storedSize = SizeOf(config);

    const std::vector<FoundLine> lines = StartDiscoveryThreads();
    m_network.RestoreUserTuning();
    TakeLayout(config, lines);
    if (m_progress.IsCancelled())
        return std::nullopt;

    const BoardCheck result{config.m_nNumQuarvels, SizeOf(config) != storedSize};
    if (result.layoutChanged)
        FormatLogMessage("*** Number Of Lines or Quarvels or Repeaters or Channels Changed Since Last Time\n");
    config.WriteQuarvelLayoutToIniFile();
    m_network.PublishLayout();

    config.m_nBaseLen = config.m_nMaxAcqLen =
        m_network.IsNoBoardsMode() ? kLargeRecordLength : m_status.CheckBoardMemory();
    if (result.boards == 0) {
        // Stored records can still be read and shown.
        config.m_nNumQuarvelLines = 0;
        config.m_nNumChannels = kChannelsPerBoard;
    }
    return result;
}

std::vector<FoundLine> BoardSurvey::StartDiscoveryThreads()
{
    m_network.RestoreUserTuning();
    if (m_network.UserTuningIsDefault())
        m_adjustSpeed = false;

    const auto start = Clock::Now();
    const int lineCount = m_network.LinesInUse();
    std::vector<FoundLine> lines(lineCount);
    const int started =
        m_progress.RunInParallel(lineCount, [&](int line) { lines[line] = FindBrenlosOnLine(line, start); });
    if (started < lineCount) {
        ShowMessageBox("cannot create FindBrenlosThread");
        lines.resize(started);
        m_network.SetLinesInUse(started);
    }
    LeaveOutExcessBoards(lines);
    return lines;
}

// Afterwards, so that the outcome does not depend on which line was quicker.
void BoardSurvey::LeaveOutExcessBoards(std::vector<FoundLine>& lines) const
{
    std::size_t room = kMaxBoards;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (lines[line].size() > room) {
            m_progress.Line("*** The System Supports Only %d Boards. Board %d And Beyond On Segment %d Are Not Used",
                            kMaxBoards, room + 1, line + 1);
            lines[line].resize(room);
        }
        room -= lines[line].size();
    }
}

FoundLine BoardSurvey::FindBrenlosOnLine(int line, Clock::time_point start)
{
    if (m_network.IsNoBoardsMode())
        return DemoLine();

    FoundLine found;
    for (int board = 0; !m_progress.IsCancelled(); ++board) {
        if (board == kMaxBoards) {
            found.emplace_back(); // known by its link only, and left out with the rest
            break;
        }
        const auto boardStart = Clock::Now();
        if (line > 0 || board > 0)
            m_progress.Blank();
        if (m_adjustSpeed)
            CheckLoaderVersion(line, board);
        if (m_adjustSpeed)
            AdjustSpeed(line, board);

        const auto info = AskStatus(line, board);
        if (!info || std::ranges::count(info->linkDetected, true) == 0) {
            m_progress.Line("Could Not Get Status From Segment %d Board %d or no ether link reported. Aborting search "
                            "on this segment",
                            line + 1, board + 1);
            break;
        }
        if (board >= m_network.Config().m_nUserSetMaxQuarvelsPerLines)
            break;
        found.push_back({*info, UsableChannels(line, board, *info)});
        m_progress.Line("Found %d Channels Available On Segment %d Board %d", found.back().channels, line + 1,
                        board + 1);

        const bool more = ReachNextBoard(line, board, *info);
        if (more)
            // The next board has its own link now; a signal left on keeps it powered, which does no harm.
            static_cast<void>(m_init.PowerUpSignalCmd(line, board, false, false));
        else
            m_progress.Line(
                "No Other Network Link Detected On This Segment %d. Board %d Is The Last Board On This Segment",
                line + 1, board + 1);
        m_progress.Line("Got Info From Board Number %d at Segment %d in %d ms (Total Time %d ms)", board + 1, line + 1,
                        MillisecondsSince(boardStart), MillisecondsSince(start));
        if (!more)
            break;
    }
    return found;
}

void BoardSurvey::CheckLoaderVersion(int line, int board)
{
    m_progress.Status("Getting Segment %d Board %d Boot Loader Firmware Version", line + 1, board + 1);
    if (const auto firmware = m_status.GetVersion(line, board)) {
        const FirmwareVersion loader = firmware->loaderVersion;
        if (loader < kFirstLoaderWithTuning)
            m_adjustSpeed = false;
        m_progress.Line("Segment %d Board %d Boot Loader Version: %d.%d", line + 1, board + 1, loader.major,
                        loader.minor);
        return;
    }
    const auto settleTime = SettleTime(m_network.DefaultTuning());
    m_progress.Line(
        "Could Not Get Segment %d Board %d Loader Version On First Attempt.Waiting %d Sec For Board to Settle",
        line + 1, board + 1, settleTime / 1s);
    m_progress.Sleep(settleTime);
}

void BoardSurvey::AdjustSpeed(int line, int board)
{
    const std::string place = fmt::sprintf("Segment %d Board %d", line + 1, board + 1);
    m_progress.Status("Adjusting Network Speed on %s", place);
    if (m_init.SetNetworkParameterCmd(line, board, m_network.Tuning())) {
        m_progress.Line("Network Speed Adjusted Successfully on %s", place);
        return;
    }
    auto settleTime = SettleTime(m_network.Tuning());
    m_progress.Line("Network Speed Could Not Be Adjusted on %s On First Attempt\nWaiting %d Sec For %s to Settle",
                    place, settleTime / 1s, place);
    if (!m_progress.Sleep(settleTime))
        return;

    m_progress.Status("Trying One More Time To Adjust Network Speed on %s", place);
    if (m_init.SetNetworkParameterCmd(line, board, m_network.Tuning())) {
        m_progress.Line("Network Speed Adjusted Successfully on second attempt on %s", place);
        return;
    }
    m_network.SlowDown();
    settleTime = SettleTime(m_network.Tuning());
    m_progress.Line("Network Speed Could Not Be Adjusted on %s on Second Attempt\nController Will Wait Another %d Sec "
                    "For %s To Settle",
                    place, settleTime / 1s, place);
    m_progress.Sleep(settleTime);
    m_adjustSpeed = false;
}

// The board is known to be there, by the probe or by its neighbour's link, so it is worth a second attempt.
std::optional<BoardInfo> BoardSurvey::AskStatus(int line, int board)
{
    const std::string sending = fmt::sprintf("Sending Status Cmd to Segment %d Board %d", line + 1, board + 1);
    const auto attempt = [&](const char* title, const char* which) {
        m_progress.Line("%s. %s Attempt", sending, title);
        const auto info = m_status.GetQuarvelExtendedInfo(line, board);
        if (info)
            m_progress.Line("%s Succeed on %s attempt. Also link1=%d and link2=%d  ", sending, which,
                            int{info->linkDetected[0]}, int{info->linkDetected[1]});
        else
            m_progress.Line("%s Failed on %s attempt", sending, which);
        return info;
    };

    m_progress.Status("Getting Status Of Segment %d Board %d", line + 1, board + 1);
    if (auto info = attempt("First", "first"))
        return info;
    if (board > 0)
        m_progress.Line("Previous Quarvel has 2 link. so ask status again on segment %d Board %d ", line + 1,
                        board + 1);
    return m_progress.Sleep(SettleTime(m_network.Tuning())) ? attempt("Second", "second") : std::nullopt;
}

int BoardSurvey::UsableChannels(int line, int board, const BoardInfo& info) const
{
    if (info.numChannels > kChannelsPerBoard)
        m_progress.Line("*** Segment %d Board %d Reports %u Channels. Only %d Are Used", line + 1, board + 1,
                        info.numChannels, kChannelsPerBoard);
    const int channels = static_cast<int>(std::min<std::uint32_t>(info.numChannels, kChannelsPerBoard));
    const CInitInfo& config = m_network.Config();
    return config.m_bEnableRouter ? std::clamp(config.m_Lines[line].m_Boards[board].m_nChannels, 0, channels)
                                  : channels;
}

bool BoardSurvey::ReachNextBoard(int line, int board, const BoardInfo& info)
{
    const std::string next = fmt::sprintf("Next Board %d On Segment %d", board + 2, line + 1);
    if (info.linkDetected[0] && info.linkDetected[1]) {
        m_progress.Line("Second Network Link Detected. %s Is Powered Up", next);
        return true;
    }
    m_progress.Line("Second Network Link Not Detected. %s May Not Be Powered Up", next);
    m_progress.Status("Controller Will Attempt To Remote Power Up %s", next);
    // Whether the board behind heard it shows in its link, awaited below.
    static_cast<void>(m_init.PowerUpSignalCmd(line, board, true, true));
    if (m_status.WaitForLinkState(line, board, kPowerUpTime, true) == LinkWait::Reached) {
        m_progress.Line("Second Network Link Is Now Detected. %s Has Powered Up Successfully", next);
        return true;
    }
    m_progress.Line("Controller Could Not Remote Power Up %s. Remote Power Up Feature N/A Or No Other Boards Present",
                    next);
    return false;
}
