#pragma once

#include "devices/serial/serial_ports.h"
#include "devices/strings/string_parsing.h"

class CParams;
class CQuillaneAlarm;
struct SideLogs;

// Finds the serial string that belongs to each shot, logs it and checks its shot number. A shot without one is counted
// as a missed string. For one thread.
class ShotStrings {
public:
    struct Request {
        SerialConnection& input;
        const SerialInputSettings& settings;
        const CParams& params;
        int fileNumber;
    };

    ShotStrings(CQuillaneAlarm& alarm, SideLogs& logs) : m_alarm(alarm), m_logs(logs) {}

    // Of the strings received within the time window, the one closest to the trigger. The time of a test trigger only
    // goes into the test log.
    std::optional<std::string> GetFastSerialInputStrings(const Request& request, double triggerSecondOfDay,
                                                         std::optional<double> testTriggerTime = {});
    // Polls the counter box, up to three times.
    std::optional<std::string> ReadCounterBoxString(const Request& request);

private:
    std::optional<TimedLine> FindClosest(const Request& request, double triggerSecondOfDay);
    void LogMatch(const Request& request, const TimedLine& line);
    template <class... Args>
    void Trace(const char* format, const Args&... args);

    CQuillaneAlarm& m_alarm;
    SideLogs& m_logs;
    std::optional<TimedLine> m_carriedOver; // read too far: it may belong to the next shot
    std::int64_t m_shotNumberOffset = 0;
};
