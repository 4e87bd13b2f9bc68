#include "model/record/seis_data.h"
#include "network/acquisition/delivery/serial_output_fields.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

std::unique_ptr<CSeisData> RecordOf(int fileNumber, int channels, std::string serial = {})
{
    auto made = std::make_unique<CSeisData>();
    CSeisData& record = *made;
    record.m_nFileNumber = fileNumber;
    record.m_nChannels = channels;
    std::tm fields{};
    fields.tm_year = 126;
    fields.tm_mon = 11;
    fields.tm_mday = 28;
    fields.tm_hour = 9;
    fields.tm_min = 5;
    fields.tm_sec = 7;
    fields.tm_isdst = -1;
    record.m_TimeStamp = std::mktime(&fields);
    record.m_SerialString = std::move(serial);
    return made;
}

TEST(SerialOutputFields, TheShortLineRightAlignsItsThreeNumbers)
{
    std::string text;
    FillSerialOutputShotFields(text, 0, *RecordOf(1234, 48), {5, 2}, false);
    EXPECT_EQ(text, "  1234      5     48\r\n");
    FillSerialOutputShotFields(text, 0, *RecordOf(12345678, 48), {5, 2}, false);
    EXPECT_EQ(text.substr(0, 6), "345678") << "a number too long keeps its last digits";
}

TEST(SerialOutputFields, TheHeaderTakesEachFieldAtItsPlace)
{
    // Columns 33 on of the serial input hold the shot number, once the string is longer than 40 characters.
    const std::string serial = std::string(33, 'x') + "   77    ";
    struct Case {
        std::string serial;
        bool received;
        TapePosition tape;
        const char* shot;
        const char* scsi;
    };
    for (const Case& test : {Case{serial, true, {12, 3}, "77", "3"}, Case{serial, false, {12, 3}, "0", "3"},
                             Case{serial.substr(0, 40), true, {12, -1}, "0", "-1"}}) {
        std::string text(kSerialOutputHeader);
        FillSerialOutputShotFields(text, 1, *RecordOf(31, 24, test.serial), test.tape, test.received);
        ASSERT_EQ(text.size(), 195u);
        EXPECT_EQ(text.substr(0, 121), kSerialOutputHeader);
        EXPECT_EQ(text.substr(121, 13), "28.12.2026   ");
        EXPECT_EQ(text.substr(134, 12), "09:05:07    ");
        EXPECT_THAT(text.substr(146, 5), StartsWith(test.scsi));
        EXPECT_EQ(text.substr(151, 10), "12        ");
        EXPECT_EQ(text.substr(161, 12), "31          ");
        EXPECT_THAT(text.substr(173), StartsWith(std::string(test.shot) + " "));
    }
}

} // namespace
