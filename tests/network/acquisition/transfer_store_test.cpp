#include "network/acquisition/shot_port/transfer_store.h"

#include "support/harness/tools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBoards = 132; // the largest system: every board's block is read for one shot
constexpr int kSamples = 16;

ByteSpan BytesOf(const float& value)
{
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

// Whether a thread of this process waits, as for a lock, rather than runs.
bool Waits(int thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

} // namespace

// The shot worker keeps every board's samples still while it copies them on its threads; a board that sends again
// meanwhile waits, and its packet lands once the copy is done.
TEST(TransferStore, EveryBoardsSamplesHoldStillWhileTheShotIsCopied)
{
    TransferStore store;
    const std::vector<int> channels(kBoards, 8);
    ASSERT_TRUE(store.SetUp(channels, kSamples));
    for (int board = 0; board < kBoards; ++board)
        ASSERT_TRUE(store.WriteData(board, 0, BytesOf(1.0f)));

    std::vector<TransferStore::DataView> views; // grows, so that views are moved too
    for (int board = 0; board < kBoards; ++board)
        views.push_back(store.ReadDataBlock(board));

    std::atomic<int> writer = 0;
    std::atomic<bool> written = false;
    std::jthread resend([&] {
        writer = static_cast<int>(gettid());
        EXPECT_TRUE(store.WriteData(kBoards - 1, 0, BytesOf(2.0f)));
        written = true;
    });
    ASSERT_TRUE(Eventually([&] { return written || (writer != 0 && Waits(writer)); }));
    EXPECT_FALSE(written) << "a packet went into a block that is being copied";
    EXPECT_EQ(views.back().Samples()[0], 1.0f);
    EXPECT_EQ(views.front().Samples().size(), std::size_t{8 * kSamples});

    views.clear();
    resend.join();
    EXPECT_EQ(store.ReadDataBlock(kBoards - 1).Samples()[0], 2.0f);
}
