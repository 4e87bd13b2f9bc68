#include "devices/serial/serial.h"
#include "platform/settings.h"
#include "sim/serial/serial_boxes.h"

#include <gtest/gtest.h>

namespace {

struct OpenPort {
    explicit OpenPort(int portIndex = 1)
    {
        peer.Wire(portIndex + 1);
        EXPECT_EQ(port.Setup({.m_nPort = portIndex, .m_nBaudRateNdx = 12}), CSerial::kSetUp);
        EXPECT_TRUE(port.Open());
    }

    sim::ByteListener peer;
    CSerial port;
};

// Waits until the reader thread has taken what the peer sent.
std::optional<TimedLine> AwaitLine(CSerialClient& client, Clock::duration patience = 2s)
{
    const auto deadline = Clock::Now() + patience;
    while (Clock::Now() < deadline)
        if (auto line = client.ReadTimedLine())
            return line;
    return std::nullopt;
}

TEST(Serial, LinesKeepTheTimeAtWhichTheirTerminatorCameAndDropZeroBytes)
{
    OpenPort open;
    CSerialClient client(open.port, 3168, '\r');
    const auto sent = Clock::Wall();
    open.peer.Send(std::string("A\0BC\r", 5));
    open.peer.Send("second\r");
    std::this_thread::sleep_for(600ms); // read later than they came

    const auto first = AwaitLine(client);
    const auto second = AwaitLine(client);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, "ABC\r");
    EXPECT_EQ(second->text, "second\r");
    EXPECT_LT(std::chrono::abs(first->time - sent), 200ms);
    EXPECT_LE(first->time, second->time);
    EXPECT_FALSE(client.ReadTimedLine());
}

TEST(Serial, AnOverlongLineIsPassedOverAndTheNextKeepsItsOwnTime)
{
    OpenPort open;
    CSerialClient client(open.port, 16, '\n');
    open.peer.Send(std::string(40, 'x') + "\n");
    std::this_thread::sleep_for(500ms);
    const auto sent = Clock::Wall();
    open.peer.Send("short\n");

    const auto line = AwaitLine(client);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "short\n");
    EXPECT_LT(std::chrono::abs(line->time - sent), 200ms);
}

TEST(Serial, AClientThatFallsARingBehindLosesOnlyTheLinesTheRingNoLongerHolds)
{
    OpenPort open;
    CSerialClient slow(open.port, 3168, '\n');
    open.peer.Send("lost\n");
    // More than the ring holds, in lines of 100 bytes.
    const std::string filler = std::string(99, 'f') + "\n";
    for (std::size_t sent = 0; sent < CSerial::kRingSize + 1000; sent += filler.size())
        open.peer.Send(filler);
    std::this_thread::sleep_for(500ms);
    const auto sent = Clock::Wall();
    open.peer.Send("last\n");

    std::optional<TimedLine> line;
    int lines = 0;
    while (const auto next = AwaitLine(slow, 500ms)) {
        EXPECT_NE(next->text, "lost\n");
        line = next;
        ++lines;
    }
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "last\n");
    EXPECT_LT(std::chrono::abs(line->time - sent), 200ms);
    EXPECT_LE(lines, static_cast<int>(CSerial::kRingSize / filler.size()) + 1);
}

TEST(Serial, ClientsReadTheSameBytesEachAtItsOwnPaceButNotWhatCameBeforeThem)
{
    OpenPort open;
    CSerialClient early(open.port, 3168, '\n');
    open.peer.Send("one\n");
    ASSERT_TRUE(AwaitLine(early));
    CSerialClient late(open.port, 3168, '\n');
    open.peer.Send("two\n");

    EXPECT_EQ(AwaitLine(late)->text, "two\n");
    EXPECT_EQ(AwaitLine(early)->text, "two\n");
}

TEST(Serial, WritesReachTheDeviceAndFailOnAClosedPort)
{
    OpenPort open;
    EXPECT_TRUE(open.port.Write("T"));
    EXPECT_TRUE(open.port.Write(">01RCD06A\r"));
    const auto deadline = Clock::Now() + 2s;
    while (open.peer.Bytes().size() < 11 && Clock::Now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(open.peer.Bytes(), "T>01RCD06A\r");

    open.port.Close();
    EXPECT_FALSE(open.port.Write("T"));
}

TEST(Serial, ClosingWakesAReaderAtOnce)
{
    OpenPort open;
    CSerialClient client(open.port, 3168, '\n');
    std::jthread closer([&] {
        std::this_thread::sleep_for(100ms);
        open.port.Close();
    });
    const auto start = Clock::Now();
    EXPECT_FALSE(client.ReadTimedLine(5s));
    EXPECT_LT(Clock::Now() - start, 1s);
}

TEST(Serial, RefusesAnUnknownBaudRateAndAPortWithoutADevice)
{
    CSerial port;
    EXPECT_EQ(port.Setup({.m_nPort = 4, .m_nBaudRateNdx = 15}), CSerial::kInvalidBaudRate);
    EXPECT_EQ(port.PortNumber(), 5);

    TheSettings().Set("Ports", "COM5", "/nonexistent/tty");
    ASSERT_EQ(port.Setup({.m_nPort = 4, .m_nBaudRateNdx = 6}), CSerial::kSetUp);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
}

} // namespace

namespace {

// A device that has stopped reading: what is sent to it piles up in the driver.
class Stalled : public sim::SerialPeer {
private:
    void Received(std::string_view) override {}
};

TEST(Serial, AWriteThatTheDriverCannotTakeWithinASecondFails)
{
    Stalled device;
    device.Wire(3);
    CSerial port;
    ASSERT_EQ(port.Setup({.m_nPort = 2, .m_nBaudRateNdx = 6}), CSerial::kSetUp);
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.Write("queued, not yet read\n"));
    const auto start = Clock::Now();
    EXPECT_FALSE(port.Write(std::string(1 << 20, 'x')));
    EXPECT_LT(Clock::Now() - start, 3s);
}

} // namespace
