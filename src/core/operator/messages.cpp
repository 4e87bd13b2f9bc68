#include "core/operator/messages.h"

#include "core/logging/error_log.h"
#include "core/operator/frame_messages.h"
#include "platform/text.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

constexpr std::string_view kAlarmPrefix = "ALARM: ";
// Leaves room for the time within a message.
constexpr std::size_t kMaxAlarmLength = 492;

std::atomic<bool> alarmsEnabled = true;
std::atomic<bool> alarmSoundBusy = false;
thread_local std::function<BoxAnswer(const std::string&, BoxStyle)> framelessBox;
std::mutex alarmBoxMutex;
std::function<void()> alarmBoxListener;

std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, kMaxMessageLength));
}

BoxAnswer AskFrame(std::string text, BoxStyle style)
{
    const auto answer = SendToFrame(FrameMsg::ShowBox{.text = std::move(text), .style = style, .awaited = true});
    return answer ? static_cast<BoxAnswer>(*answer) : BoxAnswer::None;
}

} // namespace

bool PostMessageBox(std::string_view text, BoxStyle style)
{
    return PostToFrame(FrameMsg::ShowBox{Cut(text), style});
}

bool PostSingleMessageBox(std::string_view text, BoxStyle style)
{
    return PostToFrame(FrameMsg::ShowBox{.text = Cut(text), .style = style, .single = true});
}

BoxAnswer SendMessageBox(std::string_view text, BoxStyle style)
{
    return AskFrame(Cut(text), style);
}

BoxAnswer ShowMessageBox(std::string_view text, BoxStyle style)
{
    if (FrameMailbox().IsOpen())
        return AskFrame(std::string(text), style);
    if (framelessBox)
        return framelessBox(std::string(text), style);
    std::fputs((ToUtf8(text) + '\n').c_str(), stderr);
    return BoxAnswer::None;
}

void SetFramelessBox(std::function<BoxAnswer(const std::string&, BoxStyle)> show)
{
    framelessBox = std::move(show);
}

bool PostLogLine(std::string_view text, int fileNumber)
{
    return PostToFrame(FrameMsg::LogLine{Cut(text), fileNumber});
}

bool PostLogVerdict(std::string_view text)
{
    return PostToFrame(FrameMsg::LogLine{Cut(text), 0, true});
}

bool PostLogUpdate(std::string_view text)
{
    return PostToFrame(FrameMsg::LogUpdate{Cut(text)});
}

void PostErrorLogLine(std::string_view text)
{
    if (!PostToFrame(FrameMsg::ErrorLogLine{Cut(text)}))
        AppendErrorLogLine("%s", Cut(text));
}

void RaiseAlarmText(AlarmCode code, bool visual, bool sound, bool alarmBox, std::string_view text)
{
    if (!alarmsEnabled)
        return;
    const std::string line =
        std::string(text.substr(0, kMaxAlarmLength)) + FormatTime("  %H:%M:%S\n", Clock::Local().fields);
    if (code == AlarmCode::Notice) {
        PostToFrame(FrameMsg::AlarmWarning{code, line});
        return;
    }

    if (visual) {
        PostToFrame(FrameMsg::LogLine{line});
        PostToFrame(
            FrameMsg::AlarmWarning{code, line.substr(line.starts_with(kAlarmPrefix) ? kAlarmPrefix.size() : 0)});
    }
    // An alarm that is not shown is logged once for each other way in which it is given, but counted once in the
    // line's summary.
    AlarmCode uncounted = code;
    const auto logUnshown = [&] { PostToFrame(FrameMsg::LogUpdate{line, std::exchange(uncounted, AlarmCode::None)}); };
    if (alarmBox) {
        if (!visual)
            logUnshown();
        const std::lock_guard lock(alarmBoxMutex);
        if (alarmBoxListener)
            alarmBoxListener();
    }
    if (sound) {
        if (!visual)
            logUnshown();
        if (!alarmSoundBusy)
            PostPlaySound(SoundCommand::Alarm);
    }
}

void SetAlarmBoxListener(std::function<void()> listener)
{
    const std::lock_guard lock(alarmBoxMutex);
    alarmBoxListener = std::move(listener);
}

bool EnableAlarms(bool enable)
{
    return alarmsEnabled.exchange(enable);
}

void SetAlarmSoundBusy(bool busy)
{
    alarmSoundBusy = busy;
}
