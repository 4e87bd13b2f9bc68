#pragma once

// What any thread may ask of the main frame. The frame opens FrameMailbox() on the GUI thread; before that and after
// it has closed, a post gives false and a send gives nothing. core/messages.h has the everyday senders.

#include "core/operator/alarm_code.h"
#include "core/operator/box_style.h"
#include "core/operator/command_id.h"
#include "platform/mailbox.h"

#include <optional>
#include <string>
#include <variant>

enum class SoundCommand { StopLoop, Alarm, LoopSweep, LoopSend, ShotReceived };

enum class TapeStatusField { DriveName, DriveState, DriveLabel, DriveUsage, WriteFile, WriteProgress, FilesLeft };

enum class LogPrintCommand { ApplyLivePrint, PrinterSetup, PrintLog };

struct LogPrintRequest {
    bool livePrint = false;
    bool noisyChannelLines = false;
    bool errorLines = false;
    bool fromLastRestart = false;
};

namespace FrameMsg {

// A record was acquired, saved or read: the survey log gets its shot line.
struct RecordReady {
    int element;
    int fileNumber;
    std::shared_ptr<void> claim = {}; // whatever keeps the element in use until the line is written
};

// A saver changed the saved mark of a record that the windows may have drawn already: those that show the mark draw
// it again.
struct SavedMarkChanged {};

// A free line of the survey log or, with a file number, the status of that file's line.
struct LogLine {
    std::string text;
    int fileNumber = 0;
    bool verdict = false; // the line closes a test: the log is flushed to the disk with it
};

// Goes unchanged into the survey log's file, and counts the alarm if there is one.
struct LogUpdate {
    std::string text;
    AlarmCode alarm = AlarmCode::None;
};

struct LogPrint {
    LogPrintCommand command;
    LogPrintRequest request = {};
    // ApplyLivePrint: the survey's "Auto Print Log" becomes this first, in turn with the lines posted around it.
    std::optional<bool> autoPrint = {};
};

// For AppendErrorLogLine, so that the sender does not wait for the disk.
struct ErrorLogLine {
    std::string text;
};

// Answered with a BoxAnswer. A single box is dropped, and answered with Cancel, while another single one is open.
struct ShowBox {
    std::string text;
    BoxStyle style = {};
    bool single = false;
    // The sender waits for the answer, as the operator does: Enter gives the default answer.
    bool awaited = false;
};

// The text ends in two blanks, the time of day and a line end.
struct AlarmWarning {
    AlarmCode alarm;
    std::string text;
};

struct Sound {
    SoundCommand command;
};

// Usage and progress are numbers in per mille, FilesLeft is a count; the other fields take the text.
struct TapeStatus {
    TapeStatusField field;
    int row;
    std::string text = {};
    int number = 0;
};

// Answered with 1 when the last shot is to be unstacked. An automatic one only tells the operator so; otherwise the
// question keeps the stack once it has waited that many seconds unanswered (none: until the operator answers).
struct AskUnstack {
    bool automatic = false;
    int delaySeconds = 0;
};

// Both count from 0.
struct ShowBoardStatus {
    int line;
    int board;
};

// The shot, the spectra and the noise window.
struct PrintDataWindows {};

// Builds and runs a modal dialog on the GUI thread; answered with what it returns.
struct RunDialog {
    std::function<int()> run;
};

// As if chosen from a menu.
struct Command {
    CommandId id;
};

// Ends the program.
struct Close {};

} // namespace FrameMsg

using FrameMessage =
    std::variant<FrameMsg::RecordReady, FrameMsg::SavedMarkChanged, FrameMsg::LogLine, FrameMsg::LogUpdate,
                 FrameMsg::LogPrint, FrameMsg::ErrorLogLine, FrameMsg::ShowBox, FrameMsg::AlarmWarning, FrameMsg::Sound,
                 FrameMsg::TapeStatus, FrameMsg::AskUnstack, FrameMsg::ShowBoardStatus, FrameMsg::PrintDataWindows,
                 FrameMsg::RunDialog, FrameMsg::Command, FrameMsg::Close>;

Mailbox<FrameMessage>& FrameMailbox();

bool PostToFrame(FrameMessage message);
// Must not be called from a thread that the GUI thread is waiting for.
std::optional<int> SendToFrame(FrameMessage message);

bool PostFrameCommand(CommandId id);
bool SendFrameCommand(CommandId id);
bool PostPlaySound(SoundCommand command);
bool PostFrameDialog(std::function<int()> run);
