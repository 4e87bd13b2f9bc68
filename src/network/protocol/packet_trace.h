#pragma once

// The trace of received frames for diagnosis in the field: each frame, decoded and as a hex dump, into the protocol
// log or onto the debug console, as the debug switches choose frame by frame. With every switch off, the normal case,
// a frame costs only the test of the switches.

#include "core/debug_switches.h"
#include "network/link/link_context.h"
#include "platform/bytes.h"

#include <functional>

class PacketTrace : public FrameTap {
public:
    // Lines count from 0. Boards beyond the count are not configured and take the switches of the others.
    std::function<int(int line)> boardsOnLine;

    // On the card's receive thread, after the receive filter has judged the frame.
    void OnFrame(const CEthernetNic& card, std::span<const std::uint8_t> frame, FrameVerdict verdict) override;

    // Where the frame is to go; `line` counts from 0.
    TraceTargets Choose(ByteSpan frame, FrameVerdict verdict, int line) const;
};

// The decoded lines of a frame, each ending in "\r\n"; `line` is the card's, from 1, or 0 when it has none.
std::string DescribeFrame(ByteSpan frame, CardMedium medium, int line);
