#include "network/socket/socket_header.h"

#include <numeric>

namespace {

constexpr std::size_t kSummedBytes = 24;

std::uint32_t SumOf(ByteSpan bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), 0u);
}

} // namespace

SocketHeader ReadSocketHeader(ByteReader& in)
{
    const ByteSpan summed = in.Take(kSummedBytes);
    ByteReader fields(summed);
    SocketHeader header;
    header.identifier = fields.U32();
    header.majorVersion = fields.U32() >> 16;
    header.port = fields.U32();
    const std::uint32_t type = fields.U32();
    header.type = static_cast<SocketType>(type & ~kSocketFromBoardBit);
    header.fromBoard = (type & kSocketFromBoardBit) != 0;
    header.number = fields.U32();
    header.line = fields.U32();
    header.sumIsRight = in.U32() == SumOf(summed);
    return header;
}

std::array<std::uint8_t, DR_SOCKET_HEADER_SIZE> BuildSocketHeader(int port, SocketType type, int line,
                                                                  std::uint32_t number)
{
    // Every packet of a shot is acknowledged, so the writer keeps its memory.
    thread_local ByteWriter out;
    out.Clear();
    out.U32(DR_SOCKET_HEADER_ID).U32(DR_SOCKET_MAJOR_VERSION << 16).I32(port).U32(type).U32(number).I32(line);
    out.U32(SumOf(out.Data()));

    std::array<std::uint8_t, DR_SOCKET_HEADER_SIZE> header;
    std::ranges::copy(out.Data(), header.begin());
    return header;
}
