#pragma once

// SEG-2 files laid out as the standard describes them, with strings in whatever order a test wants: the files of
// another writer.

#include "platform/bytes.h"

#include <string>
#include <vector>

struct Seg2Trace {
    std::vector<std::string> strings;
    std::uint8_t format = 2; // 1 16-bit, 2 32-bit integers, 3 20-bit packed, 4 32-bit, 5 64-bit floats
    std::uint32_t sampleCount = 1;
    Bytes samples = {7, 0, 0, 0}; // the data block, whose size the descriptor states
};

inline void WriteSeg2Strings(ByteWriter& out, const std::vector<std::string>& strings)
{
    for (const std::string& text : strings)
        out.U16(static_cast<std::uint16_t>(text.size() + 3)).Text(text, text.size() + 1);
    out.U16(0);
}

// Strings end in a zero byte; the file descriptor names no terminators.
inline Bytes BuildSeg2(const std::vector<Seg2Trace>& traces,
                       const std::vector<std::string>& fileStrings = {"UNITS METERS"})
{
    ByteWriter out;
    const auto count = static_cast<std::uint16_t>(traces.size());
    out.U16(0x3A55).U16(1).U16(static_cast<std::uint16_t>(4 * count)).U16(count).Seek(32 + 4 * traces.size());
    WriteSeg2Strings(out, fileStrings);
    for (std::size_t i = 0; i < traces.size(); ++i) {
        const std::size_t start = out.Size();
        out.Seek(32 + 4 * i).U32(static_cast<std::uint32_t>(start)).Seek(start + 32);
        WriteSeg2Strings(out, traces[i].strings);
        const std::size_t size = out.Size() - start;
        out.Seek(start)
            .U16(0x4422)
            .U16(static_cast<std::uint16_t>(size))
            .U32(static_cast<std::uint32_t>(traces[i].samples.size()))
            .U32(traces[i].sampleCount)
            .U8(traces[i].format);
        out.Seek(start + size).Append(traces[i].samples);
    }
    return out.Release();
}

// Samples as a data block of the format.
template <class T>
Bytes Seg2Samples(std::initializer_list<T> values)
{
    ByteWriter out;
    for (const T value : values)
        out.Write(value);
    return out.Release();
}
