#include "model/record/seis_data.h"
#include "platform/text.h"

#include <fmt/printf.h>
#include <gtest/gtest.h>

namespace {

std::string Stamp(const CSeisData& record)
{
    return FormatTime("%Y-%m-%d %H:%M:%S", record.GetLocalTime()) + fmt::sprintf(".%03d", record.m_nTimeStampMs);
}

} // namespace

TEST(TimeStamp, FollowsTheGpsSentence)
{
    const struct {
        int day, hour; // of the record's own stamp, in December 2019
        const char* sentence;
        const char* expected;
    } cases[] = {
        {15, 9, "$GPRMC,235959.5,A,4807.0,N,01131.0,E,0,0,290204,3.1,W*6A", "2004-02-29 23:59:59.500"},
        {15, 9, "$GPRMC,101112,A,4807.0,N,01131.0,E,0,0,300204,3.1,W*6A", "2019-12-15 10:11:12.000"},
        {15, 9, "$GPZDA,201530.25,04,07,2002,00,00*60", "2002-07-04 20:15:30.250"},
        {15, 9, "$GPZDA,201530,04,07,2039,00,00*60", "2019-12-15 20:15:30.000"},
        {15, 9, "$GPGLL,4916.45,N,12311.12,W,225444.125,A", "2019-12-15 22:54:44.125"},
        {15, 9, "$PTNL,GGK,172814.00,071296,3723.4,N,12202.2,W,3,06,1.7,EHT-6.7,M*48", "1996-12-07 17:28:14.000"},
        {31, 23, "$GPGGA,000001,4807.0,N,01131.0,E,1,08,0.9,545.4,M", "2020-01-01 00:00:01.000"},
        {1, 0, "$GPGGA,235959,4807.0,N,01131.0,E,1,08,0.9,545.4,M", "2019-11-30 23:59:59.000"},
        // Not understood, so the stamp stays.
        {15, 9, "$GPGGA,1235.1,4807.0,N,01131.0,E,1,08,0.9,545.4,M", "2019-12-15 09:30:00.007"},
        {15, 9, "$GPGGA,240000,4807.0,N,01131.0,E,1,08,0.9,545.4,M", "2019-12-15 09:30:00.007"},
        {15, 9, "$GPGGA,123519,4807.0,N", "2019-12-15 09:30:00.007"},
        {15, 9, "$SDDPT,12.3,0.5*5A", "2019-12-15 09:30:00.007"},
    };
    for (const auto& [day, hour, sentence, expected] : cases) {
        CSeisData record;
        EXPECT_TRUE(record.SetLocalTime(2019, 12, day, hour, 30, 0));
        record.m_nTimeStampMs = 7;
        const std::string before = Stamp(record);
        record.SetGpsTimeString(sentence, false);
        EXPECT_EQ(Stamp(record), before);
        EXPECT_EQ(record.GetSerialString(), sentence);
        record.SetGpsTimeString(sentence, true);
        EXPECT_EQ(Stamp(record), expected) << sentence;
    }
}

TEST(TimeStamp, DayOfYear)
{
    CSeisData record;
    ASSERT_TRUE(record.SetTimeFromDayOfYear(96, 60, 1, 2, 3));
    EXPECT_EQ(Stamp(record), "1996-02-29 01:02:03.000");
    ASSERT_TRUE(record.SetTimeFromDayOfYear(23, 60, 1, 2, 3));
    EXPECT_EQ(record.GetDayOfYear(), 60);

    EXPECT_FALSE(record.SetTimeFromDayOfYear(23, 366, 0, 0, 0));
    EXPECT_FALSE(record.SetTimeFromDayOfYear(23, 0, 0, 0, 0));
    EXPECT_FALSE(record.SetTimeFromDayOfYear(23, 1, 24, 0, 0));
    EXPECT_EQ(Stamp(record), "2023-03-01 01:02:03.000");
}
