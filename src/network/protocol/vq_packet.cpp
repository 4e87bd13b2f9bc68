#include "network/protocol/vq_packet.h"

VqHeader ReadVqHeader(ByteReader& in)
{
    VqHeader header;
    header.protocolId = in.U32();
    header.protocolVersion = in.U32();
    header.destination = in.U32();
    header.source = in.U32();
    header.boardCount = in.Skip(8).U32();
    header.type = in.U32();
    header.sequence = in.U32();
    header.sub = in.U32();
    header.dwVQCmdDataLength = in.U32();
    return header;
}

Bytes BuildVqPacket(const VqHeader& header, ByteSpan data)
{
    ByteWriter out;
    out.Reserve(kVqHeaderSize + data.size());
    out.U32(header.protocolId).U32(header.protocolVersion).U32(header.destination).U32(header.source).Fill(8);
    out.U32(header.boardCount).U32(header.type).U32(header.sequence).U32(header.sub);
    return out.U32(static_cast<std::uint32_t>(data.size())).Append(data).Release();
}

Transfer ReadTransfer(ByteSpan data)
{
    ByteReader in(data);
    Transfer transfer;
    transfer.dwPacketStartPos = in.U32();
    transfer.statusWord = in.U32();
    transfer.totalBytes = in.Skip(8).U32();
    transfer.whackerChannel = in.U32();
    transfer.payload = in.Take(in.Remaining());
    return transfer;
}
