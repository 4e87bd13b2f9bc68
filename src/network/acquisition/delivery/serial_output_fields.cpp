#include "network/acquisition/delivery/serial_output_fields.h"

#include "model/record/seis_data.h"

#include <charconv>
#include <fmt/printf.h>

namespace {

constexpr std::size_t kFieldsStart = 121;
constexpr std::size_t kFieldsEnd = 195;
constexpr std::size_t kShotColumn = 33;
constexpr std::size_t kShortestStringWithShot = 41;

// Right-aligned so that the last digit lands on `last`; a number too long for its field loses its leading digits, so
// nothing is written before the buffer.
void PutRightAligned(std::string& buffer, std::size_t first, std::size_t last, long long value)
{
    const std::string digits = std::to_string(value);
    const std::size_t width = last - first + 1;
    const std::string shown = digits.size() > width ? digits.substr(digits.size() - width) : digits;
    buffer.replace(last + 1 - shown.size(), shown.size(), shown);
}

void PutLeftAligned(std::string& buffer, std::size_t at, std::size_t room, const std::string& text)
{
    buffer.replace(at, std::min(room, text.size()), text.substr(0, room));
}

long long ShotNumberOf(const CSeisData& record, bool serialStringReceived)
{
    const std::string text = record.GetSerialString();
    if (!serialStringReceived || text.size() < kShortestStringWithShot)
        return 0;
    long long shot = 0;
    const char* begin = text.data() + kShotColumn;
    while (begin < text.data() + text.size() && *begin == ' ')
        ++begin;
    std::from_chars(begin, text.data() + text.size(), shot);
    return shot;
}

} // namespace

void FillSerialOutputShotFields(std::string& buffer, int format, const CSeisData& record, TapePosition tape,
                                bool serialStringReceived)
{
    if (format == 0) {
        buffer.assign(23, ' ');
        PutRightAligned(buffer, 0, 5, record.m_nFileNumber);
        PutRightAligned(buffer, 6, 12, tape.fileNumber);
        PutRightAligned(buffer, 13, 19, record.m_nChannels);
        buffer[20] = '\r';
        buffer[21] = '\n';
        buffer.resize(22);
        return;
    }

    if (buffer.size() < kFieldsEnd + 1)
        buffer.resize(kFieldsEnd + 1, ' ');
    std::fill(buffer.begin() + kFieldsStart, buffer.begin() + kFieldsEnd, ' ');
    const std::time_t stamp = record.m_TimeStamp;
    std::tm local{};
    const bool known = localtime_r(&stamp, &local) != nullptr;
    const std::string date = known
                                 ? fmt::sprintf("%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900)
                                 : fmt::sprintf("%02d.%02d.%04d", 0, 0, 0);
    const std::string time = known ? fmt::sprintf("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec)
                                   : fmt::sprintf("%02d:%02d:%02d", -1, -1, -1);
    PutLeftAligned(buffer, 121, 13, date);
    PutLeftAligned(buffer, 134, 12, time);
    PutLeftAligned(buffer, 146, 5, fmt::sprintf("%1d", tape.scsiId));
    PutLeftAligned(buffer, 151, 10, fmt::sprintf("%d", tape.fileNumber));
    PutLeftAligned(buffer, 161, 12, fmt::sprintf("%d", record.m_nFileNumber));
    PutLeftAligned(buffer, 173, 22, fmt::sprintf("%lld", ShotNumberOf(record, serialStringReceived)));
    buffer.resize(kFieldsEnd);
}
