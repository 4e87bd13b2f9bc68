#include "core/logging/log_file.h"
#include "network/boards/board_records.h"
#include "network/protocol/receive_ports.h"
#include "platform/drives.h"

#include <gmock/gmock.h>

namespace {

// A good shot data packet with some of its header words replaced.
Bytes Packet(const std::map<int, std::uint32_t>& changes, std::size_t dataBytes = 24)
{
    std::array<std::uint32_t, 11> words{0x18849551, 1, 0, 3, 0, 0, 1, 2, 0, 1, static_cast<std::uint32_t>(dataBytes)};
    for (const auto& [index, value] : changes)
        words.at(index) = value;
    return ByteWriter().WriteArray(words).Fill(dataBytes).Release();
}

TEST(BoardPacket, IsDroppedWithALineUnlessItPassesEveryCheck)
{
    for (const DebugItem& item : DebugFeatureSwitches().Items())
        DebugFeatureSwitches().SetValue(item.id, item.name == "LogVQprotoLevel1");
    ApplyDebugFeatures();

    const std::vector<std::tuple<int, Bytes, std::string>> cases{
        {5, Packet({}), ""},
        {5, Packet({{1, 0}}, 1420), ""},
        {5, Packet({{9, 5}}, 0), ""}, // trigger enable has no payload
        {3, Packet({{7, 0x03310006}}), ""},
        {5, Bytes(43), "*** VQ_SHOT_DATA_PORT: Receive Invalid Shot Data Packet length: 43"},
        {5, Packet({{0, 7}}), "*** VQ_SHOT_DATA_PORT: Receive Invalid VQ PROTOCOL ID Cmd 7 (expecting 18849551)"},
        {5, Packet({{1, 2}}), "*** VQ_SHOT_DATA_PORT: Receive Invalid VQ PROTOCOL VERSION Cmd 2 (expecting 1)"},
        {4, Packet({{3, 0}}), "*** VQ_NOISE_DATA_PORT: INCORRECT SRC/DEST ID - GOT SRC_ID 0 DEST_ID 0 on line 2"},
        {4, Packet({{6, 2}}), "*** VQ_NOISE_DATA_PORT: Number of acquisition boards has changed. From Line 2 Board 3"},
        {1, Packet({}), "*** VQ_ACQ_CMD_RESPONSE_PORT: IT IS NOT A NORMAL RESPONSE"},
        {3, Packet({{7, 0x10007}}), "*** VQ_STATUS_PORT: dwVQPacketTypeID != VQ_STATUS_CMD_TYPE"},
        {3, Packet({{7, 6}}, 1421), "??? VQ_STATUS_PORT: dwVQCmdDataLength (=1421) > VQ_MAX_DATA_SIZE (=1420)"},
        {5, Packet({{10, 25}}), "*** VQ_SHOT_DATA_PORT: dwVQCmdDataLength (=25) > bytes received (=24)"},
        {5, Packet({}, 23), "*** VQ_SHOT_DATA_PORT: dwVQCmdDataLength (=23) < transfer header (=24)"},
        {5, Packet({{3, 133}}), "*** VQ_SHOT_DATA_PORT: Invalid iQuarvNdx =132"},
        {5, Packet({{3, 0xFFFFFFFF}}), "*** VQ_SHOT_DATA_PORT: Invalid iQuarvNdx ="},
    };
    for (const auto& [port, bytes, line] : cases) {
        CLogFile file("C:\\ports");
        const auto packet = CheckBoardPacket(port, 1, bytes, LayerLog(file, LogLayer::Command));
        const std::string log = ReadTextFile(ResolvePath(file.GetFileName())).value();
        EXPECT_EQ(packet.has_value(), line.empty()) << log << line;
        EXPECT_THAT(log, testing::HasSubstr(line));
    }
}

TEST(BoardRecords, AnOlderBlockReplacesOnlyWhatItCarries)
{
    BoardRecords records;
    const auto store = [&](std::size_t size, std::uint8_t fill, VqVersion version) {
        return records.StoreInfo(1, 2, {Bytes(size, fill), version});
    };
    const auto marks = [&] {
        const BoardInfo info = records.Info(1, 2);
        return std::array{info.hardwareVersion & 0xFF, info.tuning.m_nLineDelayInMSec & 0xFFu,
                          info.runningGainCodes[7] & 0xFFu};
    };
    EXPECT_EQ(records.Info(1, 2).loaderVersion.major, 0u);
    EXPECT_EQ(records.Info(1, 2).preampGainsDb[3], 36.0f);

    const std::vector<std::tuple<std::size_t, VqVersion, std::array<std::uint32_t, 3>>> blocks{
        {1016, {0, 3}, {1, 1, 1}},
        {984, {0, 2}, {2, 2, 2}},
        {952, {0, 1}, {3, 3, 2}},
        {916, {0, 0}, {4, 3, 2}},
        {1016, {1, 0}, {5, 5, 5}}};
    for (const auto& [size, version, expected] : blocks) {
        EXPECT_TRUE(store(size, expected[0], version));
        EXPECT_FALSE(store(size + 1, 99, version));
        EXPECT_EQ(marks(), expected) << size;
    }
}

} // namespace
