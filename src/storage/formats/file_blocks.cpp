#include "storage/formats/file_blocks.h"

#include <fcntl.h>

IoStatus FileBlocks::WriteBlock(ByteSpan block)
{
    constexpr std::size_t kWriteBehindBytes = 4 << 20;
    if (!Write(block))
        return Failure();
    // The disk starts on the first traces while the later ones are converted. Sync() still waits, and reports errors.
    if ((m_bytesWaiting += block.size()) >= kWriteBehindBytes) {
        sync_file_range(Handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        m_bytesWaiting = 0;
    }
    return kIoOk;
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
