#include "network/boards/board_power.h"

#include "core/logging/debug_console.h"

namespace {

constexpr FirmwareVersion kFirstLoaderWithPowerControl{2, 718};
constexpr std::uint32_t kFirstHardwareWithPowerControl = 3;
constexpr int kPowerDownTries = 2;

constexpr auto kLinkDropTime = 230ms;
constexpr auto kLinkReturnTime = 270ms;
constexpr auto kFirstBoardLinkReturnTime = 2500ms;
constexpr auto kFastResetTime = 280ms;
constexpr auto kSlowResetTime = 3000ms;
constexpr auto kLineRestartTime = 5000ms;
constexpr auto kPowerDownTime = 500ms;

} // namespace

// The same boards also have the fast reset.
bool BoardPower::HasFullPowerDown(int line, int board) const
{
    const BoardInfo info = m_status.Records().Info(line, board);
    return info.loaderVersion >= kFirstLoaderWithPowerControl && info.hardwareVersion >= kFirstHardwareWithPowerControl;
}

bool BoardPower::AnyBoardWithFullPowerDown() const
{
    bool any = false;
    m_network.ForEachBoard([&](int line, int board) { any = any || HasFullPowerDown(line, board); });
    return any;
}

bool BoardPower::ResetBoard(int line, int board, bool checkLoader)
{
    bool done = RestartBoard(line, board);
    if (board == 0)
        // A card that will not take the reset fails the line's next command as well, which reports it.
        static_cast<void>(m_network.ResetCommandPort(line));
    if (checkLoader) {
        // The acknowledgement may have been lost with the reset itself, so it is the board's answer that counts.
        const auto start = Clock::Now();
        done = m_status.GetLoaderMode(line, board).value_or(false);
        m_progress.Line("Get Loader Mode At Board Number %d at Segment %d %d ms %s", board + 1, line + 1,
                        MillisecondsSince(start), done ? "Succeed" : "Failed");
    }
    DebugConsolePrintf("Reset =%d  on line %d quarv %d\n", int{done}, line + 1, board + 1);
    return done;
}

// Resets one board and waits until it should be back. Meanwhile the board before it has to keep it powered.
bool BoardPower::RestartBoard(int line, int board)
{
    const bool fast = HasFullPowerDown(line, board);
    DebugConsolePrintf("%s reset on Segment %d  Quarv %d\n", fast ? "Fast" : "Slow", line + 1, board + 1);
    if (!fast || board == 0) {
        const bool sent = m_init.ResetQuarvelCmd(line, board);
        // No board can be asked about the first one's link, so that gets all the time that it may need.
        const auto fastTime = kLinkDropTime + kFirstBoardLinkReturnTime + kLinkReturnTime;
        m_progress.Sleep(fast ? fastTime : board == 0 ? kLineRestartTime : kSlowResetTime);
        return sent;
    }

    bool sent = false;
    if (m_init.PowerUpSignalCmd(line, board - 1, true, false)) {
        sent = m_init.ResetQuarvelCmd(line, board);
        m_progress.Sleep(kLinkDropTime);
        if (m_status.WaitForLinkState(line, board - 1, kLinkReturnTime, true) != LinkWait::Reached)
            m_progress.Sleep(kLinkReturnTime);
    }
    // Releasing the hold is best effort: the board behind is reset or not, whatever its neighbour's signal does now.
    static_cast<void>(m_init.PowerUpSignalCmd(line, board - 1, false, false));
    return sent;
}

bool BoardPower::ResetAllBoards()
{
    if (!AnyBoardWithFullPowerDown()) {
        const bool sent = m_init.ResetAllQuarvelAtOnce();
        return m_progress.Sleep(kLineRestartTime) && sent;
    }

    const auto start = Clock::Now();
    const int lines = m_network.LinesInUse();
    std::atomic<int> linesReset = 0;
    m_progress.RunInParallel(lines, [&](int line) { linesReset += ResetLineBoards(line, start); });
    if (!m_progress.Sleep(kLineRestartTime))
        return false;

    const std::string summary = fmt::sprintf("Reset %d Segments in %d ms", linesReset.load(), MillisecondsSince(start));
    m_progress.Line("%s", summary);
    DebugConsolePrintf("%s\n", summary);
    return linesReset == lines;
}

bool BoardPower::ResetLineBoards(int line, Clock::time_point start)
{
    bool allReset = true;
    for (int board = m_network.BoardsOn(line) - 1; board >= 0; --board) {
        m_progress.Status("Resetting Board Number %d at Segment %d", board + 1, line + 1);
        const auto boardStart = Clock::Now();
        const bool reset = ResetInTurn(line, board);
        if (m_progress.IsCancelled())
            return false;

        const std::string text = fmt::sprintf("Board Number %d at Segment %d %s in %d ms (Total Time %d ms)", board + 1,
                                              line + 1, reset ? "Did Reset successfully" : "Did Not Reset",
                                              MillisecondsSince(boardStart), MillisecondsSince(start));
        m_progress.Line("%s", text);
        DebugConsolePrintf("%s\n", text);
        allReset = allReset && reset;
    }
    return allReset;
}

// As one of a whole line, which is given its time to come back afterwards.
bool BoardPower::ResetInTurn(int line, int board)
{
    const bool fast = HasFullPowerDown(line, board);
    const bool holdPower = fast && board > 0;
    DebugConsolePrintf("%s reset on Segment %d  Quarv %d\n", fast ? "Fast" : "Slow", line + 1, board + 1);

    bool sent = false;
    if (!holdPower || m_init.PowerUpSignalCmd(line, board - 1, true, false)) {
        sent = m_init.ResetQuarvelCmd(line, board);
        if (fast)
            Clock::Sleep(kFastResetTime);
    }
    if (holdPower)
        // Releasing the hold is best effort: the board behind is reset or not, whatever its neighbour's signal does
        // now.
        static_cast<void>(m_init.PowerUpSignalCmd(line, board - 1, false, false));
    if (board == 0)
        // A card that will not take the reset fails the line's next command as well, which reports it.
        static_cast<void>(m_network.ResetCommandPort(line));
    return sent;
}

int BoardPower::FindLinkBreak(int line)
{
    bool failedBefore = false;
    for (int board = 0; board < m_network.BoardsOn(line);) {
        DebugConsolePrintf("GetLinkPulseInfo: iSegmentNdx=%d iQuarvNdx=%d\n", line, board);
        const auto links = m_status.GetLinkPulseInfo(line, board);
        if (!links) {
            DebugConsolePrintf("0 links: Could not Get Status On this Board\n");
            if (std::exchange(failedBefore, true))
                return board - 1;
            continue;
        }
        DebugConsolePrintf("EtherLink.m_iLink1=%d iEtherLink.m_iLink2=%d\n", int{links->m_iLink1},
                           int{links->m_iLink2});
        if (!links->Both())
            return board;
        ++board;
    }
    return m_network.BoardsOn(line) - 1;
}

bool BoardPower::PowerDownQuarvelCmd()
{
    if (!AnyBoardWithFullPowerDown()) {
        m_progress.Status("Setting All Board To Low Power Mode");
        return m_init.PowerDownAllQuarvelAtOnce();
    }

    // The boards are powered down one by one below whether or not the first ones heard this.
    static_cast<void>(m_init.PowerUpSignalCmd(false));
    bool allDown = true;
    for (int line = m_network.LinesInUse() - 1; line >= 0; --line)
        allDown = PowerDownLine(line) && allDown;
    return allDown;
}

bool BoardPower::PowerDownLine(int line)
{
    int board = FindLinkBreak(line);
    bool allDown = board == m_network.BoardsOn(line) - 1;
    if (!allDown)
        ReportLinkBreak(line, board);

    for (; board >= 0; --board) {
        if (!HasFullPowerDown(line, board)) {
            allDown = SetToLowPower(line, board) && allDown;
            continue;
        }
        const Outcome outcome = PowerDownBoard(line, board);
        allDown = allDown && outcome == Outcome::Done;
        if (outcome != Outcome::Unknown)
            continue;
        if (const int reachable = FindLinkBreak(line); reachable < board - 1) {
            ReportLinkBreak(line, reachable);
            board = reachable + 1;
        }
    }
    return allDown;
}

void BoardPower::ReportLinkBreak(int line, int lastReachable) const
{
    m_progress.Line("No Ethernet Link Detected On Board %d and beyond at Segment %d", lastReachable + 2, line + 1);
    m_progress.Line(
        "Board %d At Segment %d May Be Already Power Down. Check Power Light On This Board and Board Beyond",
        lastReachable + 2, line + 1);
}

// A board that cannot switch itself off draws least in its boot loader.
bool BoardPower::SetToLowPower(int line, int board)
{
    for (int triesLeft = kPowerDownTries - 1;; --triesLeft) {
        m_progress.Status(
            "Full Power Down Feature Not Available For Board Number %d at Line %d. Setting Board To Low Power Mode",
            board + 1, line + 1);
        if (!m_network.HasAnswered(line, board))
            break;
        if (ResetBoard(line, board, true)) {
            m_progress.Line("Board Number %d at Line %d Has Been Set To Low Power Mode Successfully", board + 1,
                            line + 1);
            return true;
        }
        if (triesLeft == 0)
            break;
        m_progress.Line("Board Number %d at Line %d Has Not Been Set To Low Power Mode. Trying Again...", board + 1,
                        line + 1);
    }
    m_progress.Line("Board Number %d at Line %d Has Not Been Set To Low Power Mode", board + 1, line + 1);
    m_progress.Line("Board Number %d At Line %d Must Be Resetted Or Powered Down Manually", board + 1, line + 1);
    return false;
}

// The board before it tells whether its link went down. Nobody can tell that of the first board.
BoardPower::Outcome BoardPower::PowerDownBoard(int line, int board)
{
    for (int triesLeft = kPowerDownTries - 1;; --triesLeft) {
        m_progress.Status("Powering Down Board Number %d at Segment %d", board + 1, line + 1);
        DebugConsolePrintf("PowerDownQuarvelCmd: iSegmentNdx=%d iQuarvNdx=%d\n", line, board);
        const bool sent = m_network.HasAnswered(line, board) && m_init.PowerDownQuarvelCmd(line, board);
        if (board == 0)
            return sent ? Outcome::Done : Outcome::Failed;

        const bool canCheck = m_network.HasAnswered(line, board - 1);
        const LinkWait link =
            canCheck ? m_status.WaitForLinkState(line, board - 1, kPowerDownTime, false) : LinkWait::NoAnswer;
        if (link == LinkWait::Reached) {
            m_progress.Line("Board Number %d at Segment %d Powered Down Successfully", board + 1, line + 1);
            return Outcome::Done;
        }
        if (link == LinkWait::NoAnswer) {
            DebugConsolePrintf("0 links: Could not Get Status On Previous Board\n");
            if (!canCheck || triesLeft == 0) {
                m_progress.Line("Could Not Check Ethernet Link On Previous Board %d at Segment %d", board, line + 1);
                m_progress.Line("Board %d  At Segment %d May Be Already Power Down. Check If Power Light Is On", board,
                                line + 1);
                return Outcome::Unknown;
            }
        } else if (m_status.GetLoaderMode(line, board).value_or(false)) {
            m_progress.Line("Board Number %d at Segment %d Did Not Power Down. Power Down Feature Disabled", board + 1,
                            line + 1);
            m_progress.Line("Board Number %d at Segment %d Has Been Set To Low Power Mode Successfully", board + 1,
                            line + 1);
            return Outcome::Done;
        } else {
            m_progress.Line("Board Number %d at Segment %d Did Not Power Down", board + 1, line + 1);
            if (triesLeft == 0) {
                m_progress.Line("Board Number %d at Segment %d Did Not Power Down. You Have To Remove Power Manually",
                                board + 1, line + 1);
                return Outcome::Failed;
            }
        }
        m_progress.Line("Trying Again To Power Down This Board...");
    }
}
