#pragma once

#include "platform/file.h"
#include "storage/formats/block_io.h"

#include <cerrno>

// A disk file as a sink and source of blocks.
class FileBlocks : public File, public BlockSink, public BlockSource {
public:
    using File::File;

    IoStatus WriteBlock(ByteSpan block) override { return Write(block) ? kIoOk : Failure(); }

    IoStatus ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count) override
    {
        count = Read(buffer);
        return Error() ? Failure() : kIoOk;
    }

    // The error number of the call that just failed.
    IoStatus Failure() const { return Error() ? Error().value() : EIO; }
};
