#include "network/startup/program_image.h"

#include "network/boards/management_commands.h"
#include "platform/file.h"

#include <numeric>

namespace {

constexpr std::uint16_t kProcessor = 21020;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kCompressibleWordSize = 5;

struct MemoryKind {
    std::uint32_t flag;
    std::uint32_t code;
    std::size_t wordSize;
};

constexpr std::array<MemoryKind, 4> kMemoryKinds{{{0x10, 22, 5}, {0x20, 50, 5}, {0x40, 64, 5}, {0x80, 72, 6}}};

// A part of a word at the end would be lost in a range of whole words.
bool IsOneRepeatedWord(ByteSpan bytes, std::size_t wordSize)
{
    return wordSize == kCompressibleWordSize && bytes.size() % wordSize == 0 &&
           std::equal(bytes.begin() + wordSize, bytes.end(), bytes.begin());
}

} // namespace

std::variant<ProgramImage, ImageError> ParseProgramImage(ByteSpan file)
{
    if (file.empty())
        return ImageError::Empty;
    ByteReader in(file);
    const std::uint16_t processor = in.U16();
    const std::uint16_t sectionCount = in.U16();
    if (!in.Seek(kFileHeaderSize).Ok())
        return ImageError::CannotRead;
    if (processor != kProcessor)
        return ImageError::WrongProcessor;

    ProgramImage image;
    for (int index = 0; index < sectionCount; ++index) {
        ByteReader header(in.Take(kSectionHeaderSize));
        const std::uint32_t address = header.Seek(8).U32();
        const std::uint32_t size = header.Seek(16).U32();
        const std::uint32_t dataOffset = header.U32();
        const std::uint32_t relocationOffset = header.U32();
        const std::uint32_t flags = header.Seek(36).U32();
        if (!header.Ok())
            return ImageError::CannotRead;
        if (size == 0 && dataOffset == 0 && relocationOffset == 0)
            continue;

        const auto kind =
            std::ranges::find_if(kMemoryKinds, [&](const MemoryKind& k) { return (flags & k.flag) != 0; });
        if (kind == kMemoryKinds.end())
            return ImageError::UnknownMemory;
        ByteReader contents(file);
        const ByteSpan data = contents.Seek(dataOffset).Take(size);
        if (!contents.Ok())
            return ImageError::CannotRead;
        image.push_back({kind->code, kind->wordSize, address, {data.begin(), data.end()}});
    }
    return image;
}

std::variant<ProgramImage, ImageError> ReadProgramImage(const std::filesystem::path& path)
{
    if (!File(path, File::Mode::Read))
        return ImageError::CannotOpen;
    try {
        const auto file = ReadWholeFile(path);
        return file ? ParseProgramImage(*file) : ImageError::CannotRead;
    } catch (const std::bad_alloc&) {
        return ImageError::TooLarge;
    }
}

std::vector<ProgramChunk> CutIntoChunks(const ProgramImage& image)
{
    std::vector<ProgramChunk> chunks;
    for (const auto& [memoryCode, wordSize, address, data] : image) {
        const std::size_t chunkSize = LoaderCommands::kMaxCodeBytes / wordSize * wordSize;
        for (std::size_t offset = 0; offset < data.size(); offset += chunkSize) {
            const ByteSpan bytes = ByteSpan(data).subspan(offset, std::min(chunkSize, data.size() - offset));
            const auto first = static_cast<std::uint32_t>(address + offset / wordSize);
            const auto last = static_cast<std::uint32_t>(first + bytes.size() / wordSize - 1);
            const bool compressed = IsOneRepeatedWord(bytes, wordSize);
            chunks.push_back(
                {memoryCode, first, last, bytes.size(), compressed, compressed ? bytes.first(wordSize) : bytes});
        }
    }
    return chunks;
}

std::uint32_t ChecksumOf(std::span<const ProgramChunk> chunks)
{
    std::uint32_t sum = 0;
    for (const ProgramChunk& chunk : chunks)
        sum = std::accumulate(chunk.bytes.begin(), chunk.bytes.end(), sum);
    return sum;
}
