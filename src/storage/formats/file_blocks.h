#pragma once

#include "platform/file.h"
#include "storage/formats/block_io.h"

#include <cerrno>

// A disk file as a sink and source of blocks.
class FileBlocks : public File, public BlockSink, public BlockSource {
public:
    using File::File;

    [[nodiscard]] IoStatus WriteBlock(ByteSpan block) override;
    [[nodiscard]] IoStatus WriteBlocks(std::span<const ByteSpan> blocks) override;
    bool RunsBlocksTogether() const override { return true; }
    [[nodiscard]] IoStatus ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count) override;

    // The error number of the call that just failed.
    [[nodiscard]] IoStatus Failure() const;

private:
    void WriteBehind(std::size_t bytes);

    std::size_t m_bytesWaiting = 0;
};
