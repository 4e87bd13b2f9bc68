#include "bench/support/wire_counters.h"

#include <gtest/gtest.h>

// The network's table as the kernel writes it: a count too long for its column follows the card's colon at once.
TEST(WireCounters, ReadsEachLineCardOfTheTable)
{
    const char* table =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
        "carrier compressed\n"
        "    lo:       0       0    0    0    0     0          0         0        0       0    0    0    0     0"
        "       0          0\n"
        " line1:    1946       8    0    6    0     0          0         0       90       1    0    0    0     0"
        "       0          0\n"
        "line12:105980266   70003    0 7000    0     0          0         0 123456789   40002    0    0    0     0"
        "       0          0\n"
        "empty0:     640      10    0    0    0     0          0         0        0       0    0    0    0     0"
        "       0          0\n";
    const std::map<int, CardCounters> lines = LineCounters(table);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.at(1).received.bytes, 1946u);
    EXPECT_EQ(lines.at(1).received.frames, 8u);
    EXPECT_EQ(lines.at(1).sent.bytes, 90u);
    EXPECT_EQ(lines.at(1).sent.frames, 1u);
    EXPECT_EQ(lines.at(12).received.bytes, 105980266u);
    EXPECT_EQ(lines.at(12).received.frames, 70003u);
    EXPECT_EQ(lines.at(12).sent.bytes, 123456789u);
    EXPECT_EQ(lines.at(12).sent.frames, 40002u);
}

// Each frame adds its check sum, preamble and gap, 24 bytes, to what the card counted of it, and takes at least the
// least frame of 60 bytes.
TEST(WireCounters, CountsEachFrameWithWhatTheWireAdds)
{
    struct Case {
        const char* name;
        FrameCount count;
        std::uint64_t wire;
    };
    const Case cases[] = {
        {"no frames", {0, 0}, 0},
        {"full frames", {3 * 1514, 3}, 3 * (1514 + 24)},
        {"padded frames of 64 bytes", {10 * 64, 10}, 10 * (64 + 24)},
        {"frames of the least length", {7 * 60, 7}, 7 * (60 + 24)},
        {"frames all shorter than the least", {5 * 42, 5}, 5 * (60 + 24)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireBytes(c.count), c.wire) << c.name;
}
