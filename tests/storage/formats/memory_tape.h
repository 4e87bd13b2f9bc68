#pragma once

#include "storage/formats/block_io.h"

#include <optional>

// Just enough of a tape drive for the formats: blocks and file marks in a list.
class MemoryTape : public TapeDevice {
public:
    static constexpr IoStatus kMediumError = 0x03020004;

    std::vector<std::optional<Bytes>> entries; // nothing for a file mark
    std::size_t position = 0;
    int writesUntilError = -1;

    IoStatus WriteBlock(ByteSpan block) override { return Put(Bytes(block.begin(), block.end())); }

    IoStatus WriteFileMarks(int count) override
    {
        IoStatus status = kIoOk;
        while (count-- > 0 && status == kIoOk)
            status = Put(std::nullopt);
        return status;
    }

    IoStatus ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count) override
    {
        if (position == entries.size())
            return kBlankCheck;
        const auto& block = entries[position++];
        if (!block)
            return kFileMark;
        if (block->size() > buffer.size())
            return kIncorrectLength;
        count = block->size();
        std::ranges::copy(*block, buffer.begin());
        return kIoOk;
    }

    IoStatus TapeSpace(SpaceCode code, int count) override
    {
        for (int left = std::abs(count); left > 0;) {
            if (position == (count > 0 ? entries.size() : 0))
                return count > 0 ? kBlankCheck : kEndOfMedium;
            const bool mark = !entries[count > 0 ? position++ : --position];
            if (mark && code == SpaceCode::Blocks)
                return kFileMark;
            if (mark || code == SpaceCode::Blocks)
                --left;
        }
        return kIoOk;
    }

    IoStatus Rewind() override { return position = 0; }
    int GetMaxBlockLength() override { return 1000; }
    bool IsTapeAtBoundary() override { return position == 0; }
    std::string GetErrorText() override { return "SCSI ERROR"; }

private:
    IoStatus Put(std::optional<Bytes> entry)
    {
        if (writesUntilError-- == 0)
            return kMediumError;
        entries.resize(position++);
        entries.push_back(std::move(entry));
        return kIoOk;
    }
};
