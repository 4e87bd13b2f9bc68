#include "network/status/status_refresh.h"

#include "devices/alarms/quillane_alarm.h"
#include "network/slave_driver.h"

StatusRefresh RefreshBoardStatus(CSlaveDriver& driver, BoardSelection selection, const StatusPageOptions& options)
{
    StatusRefresh refresh{.selection = selection};
    if (selection.line < 0 || selection.line >= kMaxLines || selection.board < 0 || selection.board >= kMaxBoards)
        return refresh;

    ReportSources sources = driver.StatusSources();
    CQuillaneAlarm* watchdog = driver.Watchdog();
    bool errorCounted = false;
    const auto countError = [&] {
        if (watchdog && !std::exchange(errorCounted, true))
            watchdog->CountErrorStatus();
    };
    if (watchdog)
        watchdog->CountStatusPoll();

    StatusAlarmState& state = driver.StatusState();
    StatusCommands::PollAnswers poll = driver.Status().PollExtendedInfo();
    // The page is built only for a board that answered, the poll or the question to it alone.
    std::erase(poll.silent, std::pair(selection.line, selection.board));
    // The boards are judged by their answers to this poll. Their answered flags tell of the last command on any port,
    // which another thread's command may have cleared for a while on boards that answer.
    sources.answered = [&poll](int line, int board) {
        return std::ranges::find(poll.silent, std::pair(line, board)) == poll.silent.end();
    };
    if (poll.complete)
        state.failure = false;
    else {
        state.failure = true;
        state.alarm = true;
        countError();
        if (!driver.Status().GetQuarvelExtendedInfo(selection.line, selection.board))
            return refresh;
    }

    refresh.after = CheckBoardsAfter(sources, selection.line, selection.board);
    refresh.before = CheckBoardsBefore(sources, selection.line, selection.board);
    if (refresh.after != StatusLevel::Ok || refresh.before != StatusLevel::Ok)
        countError();
    StatusPageOptions pageOptions = options;
    pageOptions.silent = poll.silent;
    const StatusPage page = BuildStatusPage(sources, selection.line, selection.board, pageOptions);
    refresh.self = page.level;
    if (page.level != StatusLevel::Ok)
        countError();
    refresh.text = page.text;
    refresh.full = true;
    return refresh;
}
