#include "storage/formats/file_blocks.h"

#include <fcntl.h>

IoStatus FileBlocks::WriteBlock(ByteSpan block)
{
    if (!Write(block))
        return Failure();
    WriteBehind(block.size());
    return kIoOk;
}

IoStatus FileBlocks::WriteBlocks(std::span<const ByteSpan> blocks)
{
    if (!WriteGathered(blocks))
        return Failure();
    std::size_t bytes = 0;
    for (const ByteSpan block : blocks)
        bytes += block.size();
    WriteBehind(bytes);
    return kIoOk;
}

// The disk starts on the first traces while the later ones are converted. Sync() still waits, and reports errors.
void FileBlocks::WriteBehind(std::size_t bytes)
{
    constexpr std::size_t kWriteBehindBytes = 4 << 20;
    if ((m_bytesWaiting += bytes) >= kWriteBehindBytes) {
        sync_file_range(Handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        m_bytesWaiting = 0;
    }
}

IoStatus FileBlocks::ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count)
{
    count = Read(buffer);
    return Error() ? Failure() : kIoOk;
}

IoStatus FileBlocks::Failure() const
{
    return Error() ? Error().value() : EIO;
}
