#include "network/link/ethernet_nic.h"
#include "network/protocol/packet_trace.h"
#include "network/protocol/vq_commands.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

constexpr std::uint32_t kFromBoard = 1u << 31;

// A frame from board `source` on port `port`, with a command header when `command` is given.
Bytes Frame(std::uint32_t port, std::uint32_t type, std::uint32_t source, const VqCommand* command = nullptr)
{
    ByteWriter out;
    out.Fill(6, 0x11).Fill(6, 0x22).U32(0xFFFF | 0x05DC'0000u);
    out.U32(0x12345678).U32(1u << 16).U32(port).U32(type).U32(7).U32(1).U32(0);
    if (command)
        out.U32(0x18849551)
            .U32(1)
            .U32(0)
            .U32(source)
            .Fill(8)
            .U32(1)
            .U32(command->TypeWord())
            .U32(9)
            .U32(command->sub)
            .U32(0);
    else
        out.Fill(16);
    return out.Release();
}

void SwitchOn(DebugSwitchTable& table, std::initializer_list<std::string_view> names)
{
    for (const DebugItem& item : table.Items())
        table.SetValue(item.id, std::ranges::find(names, item.name) != names.end());
}

void AllOn(DebugSwitchTable& table, std::string_view except = {})
{
    for (const DebugItem& item : table.Items())
        table.SetValue(item.id, item.name != except);
}

class PacketTraceTest : public Test {
protected:
    PacketTraceTest()
    {
        trace.SetBoardsOnLine(0, 3);
        AllOn(CaptureSwitches());
        AllOn(CommandCaptureSwitches());
        for (int board = 0; board < 3; ++board)
            SetBoardCaptureTargets(0, board, {true, true});
    }
    ~PacketTraceTest() override
    {
        SwitchOn(DebugFeatureSwitches(), {});
        ApplyDebugFeatures();
    }

    PacketTrace trace;
};

} // namespace

TEST_F(PacketTraceTest, LevelOneLogsOnlyTheFramesThatWereRefused)
{
    SwitchOn(DebugFeatureSwitches(), {"LogPacketLevel1"});
    ApplyDebugFeatures();
    const Bytes frame = Frame(2, 0 | kFromBoard, 1, &VQ_STATUS_GET_EXTENDED_INFO_CMD);
    EXPECT_EQ(trace.Choose(frame, FrameVerdict::Taken, 0), (TraceTargets{false, false}));
    EXPECT_EQ(trace.Choose(frame, FrameVerdict::Refused, 0), (TraceTargets{true, false}));
    EXPECT_EQ(trace.Choose(frame, FrameVerdict::Dropped, 0), (TraceTargets{true, false}));
}

TEST_F(PacketTraceTest, EachFilterCanOnlyTakeATargetAway)
{
    SwitchOn(DebugFeatureSwitches(), {"LogPacketLevel2", "DisplayPacketLevel2"});
    ApplyDebugFeatures();
    const Bytes data = Frame(5, 0 | kFromBoard, 2, &VQ_ACQSHOT_DATA_CMD);
    EXPECT_EQ(trace.Choose(data, FrameVerdict::Taken, 0), (TraceTargets{true, true}));

    AllOn(CaptureSwitches(), "LogCaptureDataPort");
    EXPECT_EQ(trace.Choose(data, FrameVerdict::Taken, 0), (TraceTargets{false, true}));
    AllOn(CaptureSwitches());

    SetBoardCaptureTargets(0, 1, {false, true});
    EXPECT_EQ(trace.Choose(data, FrameVerdict::Taken, 0), (TraceTargets{false, true}));
    AllOn(CaptureSwitches(), "DisplayCaptureOtherQuarvels"); // board 4 is not configured
    EXPECT_EQ(trace.Choose(Frame(5, kFromBoard, 4, &VQ_ACQSHOT_DATA_CMD), FrameVerdict::Taken, 0),
              (TraceTargets{true, false}));

    AllOn(CommandCaptureSwitches(), "DISPLAY_VQ_ACQSHOT_DATA_CMD");
    EXPECT_EQ(trace.Choose(Frame(5, kFromBoard, 1, &VQ_ACQSHOT_DATA_CMD), FrameVerdict::Taken, 0),
              (TraceTargets{true, false}));
}

TEST_F(PacketTraceTest, DecodesTheCommandHeaderOnlyWhenTheFrameHoldsOne)
{
    const Bytes shortFrame = Frame(3, 1 | kFromBoard, 1);
    EXPECT_EQ(shortFrame.size(), 60u);
    EXPECT_EQ(DescribeFrame(shortFrame, CardMedium::Ieee8023, 2),
              "Brenlo:  Dest: 11.11.11.11.11.11   Src: 22.22.22.22.22.22   Type: 0xFFFF   Len: 0x05DC\r\n"
              "Port: 3   Type: ACK   SeqId: 7   Line: 2\r\n");

    const Bytes command = Frame(3, 0 | kFromBoard, 2, &VQ_STATUS_GET_EXTENDED_INFO_CMD);
    EXPECT_THAT(DescribeFrame(command, CardMedium::Ieee8023, 0),
                EndsWith("Port: 3   Type: DATA   SeqId: 7   Line: 1   VqDest: 0   VqSrc: 2   VqCnt: 1   VqCmdType: 6   "
                         "VqSeqId: 9   VqCmdVer: 0.3   VqCmd: 1000   VqDataLen: 0\r\n"));

    Bytes other(60, 0);
    other[12] = 0x08;
    EXPECT_EQ(DescribeFrame(other, CardMedium::Ieee8023, 1),
              "Ethernet    :  Dest: 00.00.00.00.00.00   Src: 00.00.00.00.00.00   Type: 0x0800\r\n");
}
