#pragma once

// The trace of received frames for diagnosis in the field: each frame, decoded and as a hex dump, into the protocol
// log or onto the debug console, as the debug switches choose frame by frame. With every switch off, the normal case,
// a frame costs only the test of the switches.

#include "core/logging/debug_switches.h"
#include "model/limits.h"
#include "network/link/link_context.h"
#include "platform/bytes.h"

#include <array>
#include <atomic>

class PacketTrace : public FrameTap {
public:
    // The boards on a line (from 0) once the board check has counted them; any thread. Until then, and beyond the
    // count, a board is not configured and takes the switches of the others.
    void SetBoardsOnLine(int line, int boards) { m_boardsOnLine.at(line) = boards; }

    // On the card's receive thread, after the receive filter has judged the frame.
    void OnFrame(const CEthernetNic& card, std::span<const std::uint8_t> frame, FrameVerdict verdict) override;

    // Where the frame is to go; `line` counts from 0.
    TraceTargets Choose(ByteSpan frame, FrameVerdict verdict, int line) const;

private:
    // A copy of the layout: the board check writes the configuration while frames are being traced.
    std::array<std::atomic<int>, kMaxLines> m_boardsOnLine{};
};

// The decoded lines of a frame, each ending in "\r\n"; `line` is the card's, from 1, or 0 when it has none.
std::string DescribeFrame(ByteSpan frame, CardMedium medium, int line);
