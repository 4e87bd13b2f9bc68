#pragma once

// Texts for the operator, from any thread. A format is printf's; a text from outside goes in through "%s".

#include "core/logging/line_writer.h"
#include "core/operator/alarm_code.h"
#include "core/operator/box_style.h"

// A longer text is cut; a longer formatted one becomes kFormatError.
inline constexpr std::size_t kMaxMessageLength = 511;

// The posting functions give false, and SendMessageBox gives BoxAnswer::None, while there is no main frame.
bool PostMessageBox(std::string_view text, BoxStyle style = {});
// Dropped while another such box is open.
bool PostSingleMessageBox(std::string_view text, BoxStyle style = {});
// Waits for the operator, so it must not be called from a thread that the GUI thread is waiting for.
BoxAnswer SendMessageBox(std::string_view text, BoxStyle style = {});

// Like SendMessageBox, but for a text of any length, and also before and after the main frame's life: then the box
// goes to the function given to SetFramelessBox or, without one, to standard error.
BoxAnswer ShowMessageBox(std::string_view text, BoxStyle style = {});
// The function serves the calling thread only.
void SetFramelessBox(std::function<BoxAnswer(const std::string& text, BoxStyle style)> show);

// A free line of the survey log or, with a file number, the status of that file's line.
bool PostLogLine(std::string_view text, int fileNumber = 0);
// A free line that tells how a test ended: it reaches the disk at once, with every line before it.
bool PostLogVerdict(std::string_view text);
bool PostLogUpdate(std::string_view text);
// Without a main frame the caller writes the line itself.
void PostErrorLogLine(std::string_view text);

template <class... Args>
bool PostMessageBoxFmt(BoxStyle style, const char* format, const Args&... args)
{
    return PostMessageBox(FormatLimited(kMaxMessageLength, "", format, args...), style);
}

template <class... Args>
BoxAnswer SendMessageBoxFmt(BoxStyle style, const char* format, const Args&... args)
{
    return SendMessageBox(FormatLimited(kMaxMessageLength, "", format, args...), style);
}

// A line of the survey log.
template <class... Args>
bool FormatLogMessage(const char* format, const Args&... args)
{
    return PostLogLine(FormatLimited(kMaxMessageLength, "\n", format, args...));
}

// A text for the survey log's file alone.
template <class... Args>
void FormatLogUpdateMessage(const char* format, const Args&... args)
{
    PostLogUpdate(FormatLimited(kMaxMessageLength, "\n", format, args...));
}

// A time-stamped line of the error log.
template <class... Args>
void PostErrorLogMessage(const char* format, const Args&... args)
{
    PostErrorLogLine(FormatLimited(kMaxMessageLength, "", format, args...));
}

void RaiseAlarmText(AlarmCode code, bool visual, bool sound, bool alarmBox, std::string_view text);
// Whoever drives the alarm box hears of each alarm that is meant for it, at once and on the raising thread; an empty
// function for none.
void SetAlarmBoxListener(std::function<void()> listener);

// The text begins with "ALARM: "; the time of day is added.
template <class... Args>
void RaiseAlarm(AlarmCode code, bool visual, bool sound, bool alarmBox, const char* format, const Args&... args)
{
    RaiseAlarmText(code, visual, sound, alarmBox, FormatLimited(kMaxMessageLength, "", format, args...));
}

// Switches all alarms on or off, and gives the state before.
bool EnableAlarms(bool enable);
// Set by the frame from the start of the alarm sound to the end of the pause after it; no other is asked for meanwhile.
void SetAlarmSoundBusy(bool busy);
