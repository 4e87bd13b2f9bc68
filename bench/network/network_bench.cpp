// What the packet trace costs each received frame while every switch is off, as it is in the field, against copying
// the frame once, which the capture does for every frame anyway.

#include "bench/support/yardstick.h"
#include "network/link/ethernet_nic.h"
#include "network/protocol/packet_trace.h"

#include <cstring>

namespace {

constexpr int kFrames = 1'000'000;
constexpr std::size_t kFrameSize = 1508;

// A data frame from board 1 on the shot data port, with its command header.
Bytes ShotDataFrame()
{
    ByteWriter out;
    out.Fill(12, 0x02).U32(0xFFFF | std::uint32_t(kFrameSize - 16) << 16);
    out.U32(0x12345678).U32(1u << 16).U32(5).U32(1u << 31).U32(7).U32(1).U32(0);
    out.U32(0x18849551).U32(1).U32(0).U32(1).Fill(8).U32(1).U32(0x03300003).U32(9).U32(1).U32(1400);
    out.Fill(kFrameSize - out.Size(), 0x55);
    return out.Release();
}

} // namespace

COMPARISON(TraceSwitchedOff)
{
    PacketTrace trace;
    trace.SetBoardsOnLine(0, 3);
    const Bytes frame = ShotDataFrame();
    Bytes copy(frame.size());
    int traced = 0;
    const double ours = BestSeconds([&] {
        for (int index = 0; index < kFrames; ++index)
            traced += static_cast<bool>(trace.Choose(frame, FrameVerdict::Taken, 0));
        benchmark::DoNotOptimize(traced);
    });
    const double copying = BestSeconds([&] {
        for (int index = 0; index < kFrames; ++index) {
            std::memcpy(copy.data(), frame.data(), frame.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    });
    if (traced != 0)
        state.SkipWithError("a frame was traced with every switch off");
    ReportRatio(state, "memcpy of the frame", ours, copying);
}
