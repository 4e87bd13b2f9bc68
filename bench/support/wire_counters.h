#pragma once

// What the frames of a transfer put on gigabit cables, from the counters that the network keeps for each card.
//
//     const std::map<int, CardCounters> before = LineCounters(table);
//     ... the transfer ...
//     for (const auto& [line, card] : LineCounters(tableAfterwards))
//         inward += WireBytes(card.received - before.at(line).received);

#include <cstdint>
#include <map>
#include <string_view>

// Frames and their bytes as a card counts them: from the destination address to the end of the data, without the
// check sum.
struct FrameCount {
    std::uint64_t bytes = 0, frames = 0;

    FrameCount operator-(const FrameCount& earlier) const { return {bytes - earlier.bytes, frames - earlier.frames}; }
};

// What a card has received and sent.
struct CardCounters {
    FrameCount received, sent;
};

// The cards "line1", "line2", ... of a table in the form of /proc/net/dev, by line number. /proc/net/dev is the
// network namespace's own, where /sys/class/net may still show the host's cards.
std::map<int, CardCounters> LineCounters(std::string_view table);

// The bytes that the frames take on a gigabit wire: each at least the least frame, 60 bytes, then its check sum,
// preamble and gap. A card counts the frames' bytes together, not one by one; the controller's cards and the simulated
// boards pad every frame that they send to 64 bytes, so that none falls below the least and the count's bytes are the
// frames' own on the wire. Were some shorter, the count could not tell which: the least is then held for the frames
// together, which is the least that they took.
std::uint64_t WireBytes(const FrameCount& count);
