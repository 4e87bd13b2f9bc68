#include "devices/strings/shot_strings.h"

#include "core/logging/error_log.h"
#include "devices/alarms/quillane_alarm.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/params.h"
#include "model/params/side_logs.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kLoggedLength = 432;
constexpr double kNoDifference = std::numeric_limits<double>::max();

constexpr std::string_view kCounterPoll = ">01RCD06A\r";
constexpr std::string_view kCounterReply = "ACT";
constexpr int kCounterAttempts = 3;
constexpr auto kCounterReplyTime = 66ms;

double Seconds(const TimedLine& line)
{
    return std::chrono::duration<double>(line.time.time_since_epoch()).count();
}

std::string LogLineOf(const TimedLine& line, int fileNumber)
{
    return fmt::sprintf("%s - Received at %s for File %d",
                        TrimRight(std::string_view(line.text).substr(0, kLoggedLength), "\r\n"),
                        FormatTimeOfDay(line.time), fileNumber);
}

int ShotNumberOf(const TimedLine& line, const ShotStrings::Request& request)
{
    return GetStringField(line.text, request.settings.m_nNavColumnForShotId);
}

void RaiseShotNumberAlarm(const CParams& params)
{
    RaiseAlarm(params, AlarmCode::ShotNumberMismatch, "ALARM: Shot number and file number not matched!");
}

} // namespace

template <class... Args>
void ShotStrings::Trace(const char* format, const Args&... args)
{
    if (m_logs.serialTest.IsOpen())
        // The serial test's trace is best effort.
        static_cast<void>(m_logs.serialTest.Write(fmt::sprintf(format, args...)));
}

std::optional<std::string> ShotStrings::GetFastSerialInputStrings(const Request& request, double triggerSecondOfDay,
                                                                  std::optional<double> testTriggerTime)
{
    Trace("\n\n\n****** GetFastSerialInputStrings called: Shot Time: %.3lf%s\n", triggerSecondOfDay,
          testTriggerTime ? fmt::sprintf(", %.3lf", *testTriggerTime) : "");
    const auto line = FindClosest(request, triggerSecondOfDay);
    if (!line) {
        m_alarm.CountMissedSerialString();
        return std::nullopt;
    }

    LogMatch(request, *line);
    if (request.settings.m_bCompareShotAndFileId) {
        // The two may be numbered from different starts: only a change of the distance is a fault.
        const std::int64_t offset = std::int64_t{request.fileNumber} - ShotNumberOf(*line, request);
        if (std::exchange(m_shotNumberOffset, offset) != offset)
            RaiseShotNumberAlarm(request.params);
    }
    return line->text;
}

std::optional<TimedLine> ShotStrings::FindClosest(const Request& request, double triggerSecondOfDay)
{
    const double window = request.settings.m_dTimeWindow;
    std::optional<TimedLine> closest;
    double closestDifference = kNoDifference;
    for (;;) {
        const bool restored = m_carriedOver.has_value();
        auto line = restored ? std::exchange(m_carriedOver, std::nullopt) : request.input.client.ReadTimedLine();
        if (!line) {
            if (closest)
                Trace("****** No serial String received. Restoring the last closest to Trigger: %s", closest->text);
            else
                Trace("****** No serial String received.\n");
            return closest;
        }
        Trace("Time: %.3lf, String %s: %s", Seconds(*line), restored ? "Restored" : "Received", line->text);
        if (!IsStoredStringType(line->text, request.settings.m_nStringTypeToStore))
            continue;

        const double secondOfDay = SecondOfLocalDay(line->time);
        const double difference = SecondsBetween(triggerSecondOfDay, secondOfDay);
        Trace("lfLimit %lf, lfShotTime %lf, lfSerialStrTime %lf, lfSerialStrTimeConverted %lf, lfDiff %lf, "
              "lfLastDiff %lg\n",
              window, triggerSecondOfDay, Seconds(*line), secondOfDay, difference, closestDifference);

        const bool inWindow = std::abs(difference) < window;
        if (inWindow && std::abs(difference) <= std::abs(closestDifference)) {
            Trace("****** This string time is closer to trigger time than the previous string. "
                  "So continue looking for possible other strings\n");
            closest = std::move(line);
            closestDifference = difference;
        } else if (inWindow) {
            Trace("****** String Saved: g_lfSerialStringSaveTime %lf, lfSerialStrTime %lf %s", Seconds(*line),
                  secondOfDay, line->text);
            Trace("****** The String closest to Trigger time is: lfLastSerialStrTime %lf, lfSerialStrTime %lf, %s",
                  Seconds(*closest), Seconds(*line), closest->text);
            m_carriedOver = std::move(line);
            return closest;
        } else if (difference < 0) {
            Trace("****** String too early\n");
            closestDifference = kNoDifference;
        } else if (restored) {
            Trace("****** Old Saved String still too late\n");
            return closest;
        } else {
            Trace("****** String Too Late Saved: %lf, %s", Seconds(*line), line->text);
            m_carriedOver = std::move(line);
            return closest;
        }
    }
}

void ShotStrings::LogMatch(const Request& request, const TimedLine& line)
{
    std::string logLine = LogLineOf(line, request.fileNumber) + "\n";
    // A time stamper that answers the event trigger sends its digits as numbers.
    if (request.params.m_triggerMode == TriggerMode::AdvancedSelf)
        for (char& c : logLine)
            if (static_cast<unsigned char>(c) < 10)
                c = static_cast<char>(c + '0');
    PostLogLine(logLine);
    Trace("****** String Posted to Log File: %s", logLine);
    if (!m_logs.navigation.Write(fmt::sprintf("File: %d, %s, %s\n", request.fileNumber,
                                              TrimRight(line.text, "\r\n\x03"), FormatTimeOfDay(line.time))))
        AppendErrorLogLine("*** Navigation Log Not Written For File %d", request.fileNumber);
}

std::optional<std::string> ShotStrings::ReadCounterBoxString(const Request& request)
{
    bool replied = false;
    for (int attempt = 0; attempt < kCounterAttempts; ++attempt) {
        request.input.client.Flush();
        // A poll that did not go out gets no reply, which is counted below.
        static_cast<void>(request.input.port.Write(kCounterPoll));
        const auto reply = request.input.client.ReadTimedLine(kCounterReplyTime);
        replied = replied || reply;
        if (!replied)
            m_alarm.CountMissedSerialString();
        if (!reply || !reply->text.starts_with(kCounterReply))
            continue;

        PostLogLine(fmt::sprintf("%s, Stack %d\n", LogLineOf(*reply, request.fileNumber),
                                 static_cast<int>(request.params.m_iStackCount)));
        if (request.settings.m_bCompareShotAndFileId && ShotNumberOf(*reply, request) != request.fileNumber)
            RaiseShotNumberAlarm(request.params);
        return reply->text;
    }
    // Replies that hold no count leave the shot as bare as silence does.
    if (replied)
        m_alarm.CountMissedSerialString();
    return std::nullopt;
}
