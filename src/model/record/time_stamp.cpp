// A record's time stamp.

#include "model/record/nmea_time.h"
#include "model/record/seis_data.h"

namespace chrono = std::chrono;

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

bool SetStamp(RecordHeader& header, chrono::year_month_day date, int hour, int minute, int second)
{
    return header.SetLocalTime(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                               static_cast<int>(static_cast<unsigned>(date.day())), hour, minute, second);
}

// The day on which a sentence without a date was made: the stamp's, unless midnight lies between the two clocks.
chrono::year_month_day DayOfSentence(const std::tm& stamp, int sentenceHour)
{
    constexpr int kEvening = 16;
    chrono::sys_days day = chrono::year(stamp.tm_year + 1900) / (stamp.tm_mon + 1) / stamp.tm_mday;
    if (sentenceHour == 0 && stamp.tm_hour >= kEvening)
        day += chrono::days(1);
    else if (stamp.tm_hour == 0 && sentenceHour >= kEvening)
        day -= chrono::days(1);
    return day;
}

} // namespace

std::tm RecordHeader::GetLocalTime() const
{
    std::tm time{};
    localtime_r(&m_TimeStamp, &time);
    return time;
}

void RecordHeader::SetTimeToNow()
{
    const auto now = chrono::duration_cast<chrono::milliseconds>(chrono::system_clock::now().time_since_epoch());
    m_TimeStamp = now.count() / 1000;
    m_nTimeStampMs = static_cast<int>(now.count() % 1000);
}

bool RecordHeader::SetLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    const auto within = [](int value, int first, int last) { return value >= first && value <= last; };
    if (year >= 0)
        year = FullYear(year);
    if (!within(year, kFirstYear, kLastYear) || !within(month, 1, 12) || !within(day, 1, 31) || !within(hour, 0, 23) ||
        !within(minute, 0, 59) || !within(second, 0, 59) || !(chrono::year(year) / month / day).ok())
        return false;

    std::tm time{.tm_sec = second,
                 .tm_min = minute,
                 .tm_hour = hour,
                 .tm_mday = day,
                 .tm_mon = month - 1,
                 .tm_year = year - 1900,
                 .tm_isdst = -1};
    m_TimeStamp = std::mktime(&time);
    return true;
}

bool RecordHeader::SetTimeFromDayOfYear(int year, int dayOfYear, int hour, int minute, int second)
{
    if (year < 0 || year > kLastYear)
        return false;
    const chrono::year fullYear(FullYear(year));
    if (dayOfYear < 1 || dayOfYear > (fullYear.is_leap() ? 366 : 365))
        return false;
    return SetStamp(*this, chrono::sys_days(fullYear / 1 / 1) + chrono::days(dayOfYear - 1), hour, minute, second);
}

int RecordHeader::GetDayOfYear() const
{
    return GetLocalTime().tm_yday + 1;
}

void CSeisData::SetGpsTimeString(std::string_view text, bool useGpsTime)
{
    const auto lock = Lock();
    m_SerialString = text.substr(0, kMaxSerialString - 1);
    m_Crosswell.depthBefore = m_Crosswell.depthAfter = 0;

    // The receiver's time is taken as it stands, with no conversion from UTC.
    if (const auto time = useGpsTime ? ParseNmeaTime(text) : std::nullopt) {
        const auto date = time->date.value_or(DayOfSentence(GetLocalTime(), time->hour));
        if (SetStamp(*this, date, time->hour, time->minute, time->second))
            m_nTimeStampMs = time->millisecond;
    }
}
