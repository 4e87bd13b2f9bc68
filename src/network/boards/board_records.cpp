#include "network/boards/board_records.h"

namespace {

constexpr std::size_t kGainsOffset = 84;
// Version 0.2 has its gain codes where later blocks have a gap.
constexpr std::size_t kGapOffset = 952;

std::size_t LongestBlock(VqVersion version)
{
    constexpr std::array<std::size_t, 3> kOlderSizes{916, 952, 984};
    return version < VqVersion{0, 3} ? kOlderSizes.at(version.minor) : BoardInfo::kSize;
}

} // namespace

FirmwareInfo ReadFirmwareInfo(ByteSpan block)
{
    ByteReader in(block);
    return {in.Text(8), {in.U32(), in.U32()}, in.Text(8), {in.U32(), in.U32()}, in.U32(), in.U16(), in.U16()};
}

BoardRecords::Record::Record()
{
    block.Seek(kGainsOffset)
        .WriteArray(std::array{0.0f, 12.0f, 24.0f, 36.0f})
        .WriteArray(std::array{0, 0, 1, 1, 0, 0, 1, 1});
    block.Seek(BoardInfo::kSize);
}

BoardInfo BoardRecords::Info(int line, int board) const
{
    const std::scoped_lock lock(m_mutex);
    return ReadBoardInfo(m_records[{line, board}].block.Data()).value();
}

FirmwareInfo BoardRecords::Firmware(int line, int board) const
{
    const std::scoped_lock lock(m_mutex);
    return m_records[{line, board}].firmware;
}

PacketStatistics BoardRecords::Statistics(int line, int board) const
{
    const std::scoped_lock lock(m_mutex);
    return m_records[{line, board}].statistics;
}

bool BoardRecords::StoreInfo(int line, int board, const Response& answer)
{
    if (answer.data.size() > LongestBlock(answer.version))
        return false;
    const std::scoped_lock lock(m_mutex);
    ByteWriter& block = m_records[{line, board}].block;
    ByteReader in(answer.data);
    block.Seek(0).Append(in.Take(std::min(in.Size(), kGapOffset)));
    if (answer.version == VqVersion{0, 2})
        block.Seek(BoardInfo::kGainCodesOffset);
    block.Append(in.Take(in.Remaining()));
    return true;
}

void BoardRecords::StoreFirmware(int line, int board, const FirmwareInfo& firmware)
{
    const std::scoped_lock lock(m_mutex);
    m_records[{line, board}].firmware = firmware;
}

void BoardRecords::StoreStatistics(int line, int board, const PacketStatistics& statistics)
{
    const std::scoped_lock lock(m_mutex);
    m_records[{line, board}].statistics = statistics;
}
