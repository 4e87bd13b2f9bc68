#include "dalgren/seg2_blocks.h"

#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/seg2/seg2_layout.h"

#include <fmt/printf.h>

namespace {

constexpr auto kFixedPartSize = static_cast<std::int64_t>(Seg2::kFixedPartSize);

// The data format codes of the standard's trace descriptor.
enum FormatCode : std::uint8_t {
    k16BitInteger = 1,
    k32BitInteger = 2,
    k20BitFloat = 3,
    k32BitFloat = 4,
    k64BitFloat = 5
};

constexpr const char* kFileUnreadable = "CAN'T READ SOURCE FILE \n";
constexpr const char* kTraceUnreadable = "CANNOT READ SOURCE FILE \n";

Bytes ReadBlock(File& file, std::int64_t size, const char* failure)
{
    if (size < 0 || file.Position() + size > file.Size())
        throw ConversionError(failure);
    Bytes block(size);
    if (file.Read(block) != block.size())
        throw ConversionError(failure);
    return block;
}

// A chain of texts, each behind the distance to the next; a distance of 0 ends it.
std::vector<std::string> ReadStrings(File& file, std::int64_t size, const char* failure)
{
    constexpr std::size_t kLinkSize = 2;
    constexpr std::size_t kOverhang = 3; // writers that round the block's size leave their last link this far out
    const Bytes block = ReadBlock(file, size, failure);
    std::vector<std::string> strings;
    for (ByteReader in(block); const std::size_t distance = in.U16();) {
        if (distance < kLinkSize || distance - kLinkSize > in.Remaining() + kOverhang)
            throw ConversionError(failure);
        strings.push_back(in.Text(std::min(distance - kLinkSize, in.Remaining())));
    }
    return strings;
}

// Four samples in five words: their four exponents, then their mantissas. The last group may end early.
std::vector<float> Read20BitSamples(File& file, std::int64_t count)
{
    const Bytes block = ReadBlock(file, 2 * (count + (count + 3) / 4), kTraceUnreadable);
    ByteReader in(block);
    std::vector<float> samples;
    for (unsigned exponents = 0; std::ssize(samples) < count; exponents >>= 4) {
        if (samples.size() % 4 == 0)
            exponents = in.U16();
        samples.push_back(static_cast<float>(in.I16() * (1 << (exponents & 0xF))));
    }
    return samples;
}

} // namespace

FileDescriptor ReadFileDescriptor(File& file)
{
    const Bytes fixedPart = ReadBlock(file, kFixedPartSize, kFileUnreadable);
    ByteReader in(fixedPart);
    if (const std::uint16_t id = in.U16(); id != Seg2::kFileDescriptorId)
        throw ConversionError(fmt::sprintf("UNKNOWN RECORD DESCRIPTION ID -- %d\n", id));
    const std::uint16_t pointerBlockSize = in.Skip(2).U16();
    FileDescriptor descriptor{std::vector<std::uint32_t>(in.U16())};

    const Bytes pointerBlock = ReadBlock(file, pointerBlockSize, kFileUnreadable);
    ByteReader pointers(pointerBlock);
    pointers.ReadArray(descriptor.tracePointers);
    if (!pointers.Ok())
        throw ConversionError(kFileUnreadable);
    if (!descriptor.tracePointers.empty())
        descriptor.strings =
            ReadStrings(file, descriptor.tracePointers.front() - kFixedPartSize - pointerBlockSize, kFileUnreadable);
    return descriptor;
}

TraceDescriptor ReadTraceDescriptor(File& file)
{
    const Bytes fixedPart = ReadBlock(file, kFixedPartSize, kTraceUnreadable);
    ByteReader in(fixedPart);
    if (const std::uint16_t id = in.U16(); id != Seg2::kTraceDescriptorId)
        throw ConversionError(fmt::sprintf("UNKNOW TRACE DESCRIPTION ID -- %x\n", id));
    const std::uint16_t blockSize = in.U16();
    const std::uint32_t dataBlockSize = in.U32();
    const std::uint32_t sampleCount = in.U32();
    const std::uint8_t formatCode = in.U8();
    return {dataBlockSize, sampleCount, formatCode, ReadStrings(file, blockSize - kFixedPartSize, kTraceUnreadable)};
}

std::vector<float> ReadSamples(File& file, const TraceDescriptor& trace)
{
    const std::int64_t count = trace.sampleCount;
    std::int64_t bytes = 0;
    switch (trace.formatCode) {
    case k16BitInteger: bytes = 2 * count; break;
    case k32BitInteger:
    case k32BitFloat: bytes = 4 * count; break;
    case k20BitFloat: bytes = 2 * (count + (count + 3) / 4); break;
    case k64BitFloat: bytes = 8 * count; break;
    default: throw ConversionError(fmt::sprintf("UNKNOWN DATA FORMAT CODE %d \n", trace.formatCode));
    }
    // The samples must lie in the trace's own data block, or they would be the next descriptor's bytes.
    if (bytes > trace.dataBlockSize)
        throw ConversionError(fmt::sprintf("DATA BLOCK OF %d BYTES IS TOO SMALL FOR %d SAMPLES OF FORMAT %d \n",
                                           trace.dataBlockSize, count, trace.formatCode));
    if (trace.formatCode == k20BitFloat)
        return Read20BitSamples(file, count);

    const Bytes block = ReadBlock(file, bytes, kTraceUnreadable);
    ByteReader in(block);
    std::vector<float> samples(trace.sampleCount);
    for (float& sample : samples) {
        switch (trace.formatCode) {
        case k16BitInteger: sample = in.I16(); break;
        case k32BitInteger: sample = static_cast<float>(in.I32()); break;
        case k32BitFloat: sample = in.F32(); break;
        default: sample = static_cast<float>(in.F64()); break;
        }
    }
    return samples;
}
