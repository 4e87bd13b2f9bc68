#pragma once

#include "network/link/layer_log.h"
#include "network/link/network_progress.h"
#include "platform/capture/network_cards.h"

#include <atomic>

class CEthernetNic;
enum class FrameVerdict;

// Sees every frame that a card receives, on that card's receive thread, after the layers above have had it.
class FrameTap {
public:
    virtual ~FrameTap() = default;
    virtual void OnFrame(const CEthernetNic& card, std::span<const std::uint8_t> frame, FrameVerdict verdict) = 0;
};

// What all cards and sockets of the driver share.
struct LinkContext {
    NetworkCards& cards;
    CLogFile& log;
    const bool& noBoards; // then every send succeeds, and nothing is sent
    NetworkProgress progress;
    // Both must outlive the cards. The trace sees each frame first.
    std::atomic<FrameTap*> trace = nullptr;
    std::atomic<FrameTap*> tap = nullptr;
};
