#include "core/logging/log_file.h"
#include "network/socket/line_socket.h"
#include "support/harness/tools.h"
#include "support/network/fake_cards.h"

#include <gmock/gmock.h>

#include <numeric>

using testing::ElementsAre;

namespace {

constexpr MacAddress kCard{2, 0, 0, 0, 0, 1};
constexpr MacAddress kBoard{2, 9, 9, 9, 9, 9};

Bytes Word(std::uint32_t value)
{
    return ByteWriter().U32(value).Release();
}

Bytes Frame(const MacAddress& to, const MacAddress& from, std::uint32_t lengthWord, ByteSpan data)
{
    return ByteWriter().Append(to).Append(from).U32(lengthWord).Append(data).Release();
}

Bytes FromBoard(std::uint32_t port, std::uint32_t type, std::uint32_t number, const Bytes& payload,
                std::uint32_t version = 0x10000)
{
    ByteWriter out;
    out.U32(0x12345678).U32(version).U32(port).U32(type | 0x80000000).U32(number).U32(1);
    out.U32(std::accumulate(out.Data().begin(), out.Data().end(), 0u)).Append(payload);
    return Frame(kCard, kBoard, out.Size(), out.Data());
}

// Type, number and payload size; of an acknowledgement, the number that it acknowledges.
using Seen = std::tuple<SocketType, std::uint32_t, std::size_t>;

Seen Decode(ByteSpan frame)
{
    ByteReader in(frame);
    const std::size_t size = (in.Seek(12).U32() >> 16) - 28;
    const auto type = in.Seek(28).Read<SocketType>();
    return {type, in.Seek(type == DR_TYPE_ACK ? 44 : 32).U32(), size};
}

class Socket : public testing::Test, public FrameTap {
protected:
    Socket()
    {
        m_context.tap = this;
        m_card.onSend = [this](ByteSpan frame) {
            const auto [type, number, size] = Decode(frame);
            if (type == DR_TYPE_DATA && m_acknowledge(number))
                m_card.Inject(FromBoard(0, DR_TYPE_ACK, 0, Word(number)));
        };
        EXPECT_FALSE(m_socket.OpenLineSocket("card1", {}));
    }

    void OnFrame(const CEthernetNic&, ByteSpan, FrameVerdict verdict) override
    {
        m_verdict = verdict;
        ++m_frames;
    }

    FrameVerdict Offer(const Bytes& frame)
    {
        const int before = m_frames;
        m_card.Inject(frame);
        while (m_frames == before)
            std::this_thread::yield();
        return m_verdict;
    }

    bool Send(std::size_t size, Delivery delivery = {.timeout = 20s})
    {
        return m_socket.TxSocketPacket(0, kBoard, Bytes(size, 7), delivery, m_delivered);
    }

    std::vector<Seen> Sent() const
    {
        std::vector<Seen> seen;
        std::ranges::transform(m_card.Sent(), std::back_inserter(seen), Decode);
        return seen;
    }

    std::function<bool(std::uint32_t)> m_acknowledge = [](std::uint32_t) { return true; };
    std::atomic<FrameVerdict> m_verdict{};
    std::atomic<int> m_frames = 0;
    std::size_t m_delivered = 0;
    bool m_noBoards = false;
    FakeCards m_cards;
    FakeCard& m_card = m_cards.Add();
    CLogFile m_log{"C:\\socket"};
    LinkContext m_context{m_cards, m_log, m_noBoards};
    DRSocketLine m_socket{m_context, 1};
};

TEST_F(Socket, JudgesEveryFrameBeforeUsingIt)
{
    const Bytes full = FromBoard(5, DR_TYPE_MSG, 0, Bytes(1464));
    const ByteSpan data = ByteSpan(full).subspan(16);
    Bytes badSum = full, oversized = full;
    ++badSum[32];
    oversized.resize(1513);

    using enum FrameVerdict;
    const std::vector<std::tuple<const char*, Bytes, FrameVerdict>> cases{
        {"plain length", full, Taken},
        {"marked length", Frame(kCard, kBoard, 0x05D4FFFF, data), Taken},
        {"broadcast", Frame({255, 255, 255, 255, 255, 255}, kBoard, 1492, data), Taken},
        {"later minor version", FromBoard(5, DR_TYPE_MSG, 0, {}, 0x10005), Taken},
        {"our own", Frame(kBoard, kCard, 1492, data), Dropped},
        {"for another card", Frame({2, 0, 0, 0, 0, 2}, kBoard, 1492, data), Dropped},
        {"no header", Bytes(full.begin(), full.begin() + 15), Dropped},
        {"oversized", oversized, Dropped},
        {"IP", Frame(kCard, kBoard, 0x00450008, data), Dropped},
        {"length above the limit", Frame(kCard, kBoard, 1493, data), BadLength},
        {"one byte missing", Bytes(full.begin(), full.end() - 1), BadLength},
        {"no socket header", Frame(kCard, kBoard, 27, data), Refused},
        {"later major version", FromBoard(5, DR_TYPE_MSG, 0, {}, 0x20000), Refused},
        {"port 10", FromBoard(10, DR_TYPE_MSG, 0, {}), Refused},
        {"negative port", FromBoard(-1, DR_TYPE_MSG, 0, {}), Refused},
        {"unknown type", FromBoard(5, 4, 0, {}), Refused},
        {"wrong sum", badSum, Refused},
    };
    for (const auto& [name, frame, verdict] : cases)
        EXPECT_EQ(Offer(frame), verdict) << name;
}

TEST_F(Socket, ResetsBeforeTheFirstDataAndCutsLongMessages)
{
    EXPECT_TRUE(Send(1464));
    EXPECT_TRUE(Send(1465));
    EXPECT_TRUE(Send(0));
    EXPECT_TRUE(Send(10, {.acknowledged = false}));
    EXPECT_THAT(Sent(), ElementsAre(Seen(DR_TYPE_CMD, 1, 4), Seen(DR_TYPE_DATA, 1, 1464), Seen(DR_TYPE_DATA, 2, 1464),
                                    Seen(DR_TYPE_DATA, 3, 1), Seen(DR_TYPE_MSG, 4, 10)));
    EXPECT_EQ(m_card.Sent().back().size(), 64u);
}

TEST_F(Socket, RepeatsOnlyWhatIsUnacknowledgedAndThenGivesUp)
{
    m_acknowledge = [&](std::uint32_t number) {
        if (number == 1)
            Offer(FromBoard(0, DR_TYPE_ACK, 0, Word(1)));
        return false;
    };
    EXPECT_FALSE(Send(1500, {.timeout = 1ms, .rounds = 3}));
    EXPECT_EQ(m_delivered, 1464u);
    const Seen second(DR_TYPE_DATA, 2, 36);
    EXPECT_THAT(Sent(), ElementsAre(Seen(DR_TYPE_CMD, 1, 4), Seen(DR_TYPE_DATA, 1, 1464), second, second, second));
}

TEST_F(Socket, DeliversEachNumberedPacketOnceAndInOrder)
{
    using enum ReceiveResult;
    SocketPacket packet;
    const auto receive = [&](std::uint32_t number) {
        Offer(FromBoard(5, DR_TYPE_DATA, number, Word(100 + number)));
        return m_socket.ReceiveSocketPacket(5, packet);
    };
    EXPECT_EQ(receive(1), Packet);
    EXPECT_EQ(receive(1), Repeated);
    EXPECT_EQ(receive(3), OutOfSequence);
    EXPECT_EQ(receive(2), Packet);
    EXPECT_EQ(packet.payload, Word(102));

    Offer(FromBoard(5, DR_TYPE_CMD, 0, Word(0)));
    EXPECT_EQ(receive(1), Packet);
    const Seen ackOf1(DR_TYPE_ACK, 1, 4);
    EXPECT_THAT(Sent(), ElementsAre(ackOf1, ackOf1, Seen(DR_TYPE_ACK, 2, 4), ackOf1));
}

TEST_F(Socket, AStrayAcknowledgementDoesNotHoldUpAPort)
{
    Offer(FromBoard(5, DR_TYPE_ACK, 0, Word(9)));
    Offer(FromBoard(5, DR_TYPE_MSG, 0, Word(42)));
    SocketPacket packet;
    for (int skip = 0; skip < 6; ++skip)
        EXPECT_EQ(m_socket.ReceiveSocketPacket(5, packet), ReceiveResult::Nothing);
    EXPECT_EQ(m_socket.ReceiveSocketPacket(5, packet), ReceiveResult::Packet);
    EXPECT_EQ(m_socket.GetSocketPortFillPercent(5), 0);
}

TEST_F(Socket, AFullPortRefusesShotDataButMakesRoomForNoise)
{
    for (std::uint32_t count = 1; count <= 100; ++count) {
        EXPECT_EQ(Offer(FromBoard(5, DR_TYPE_MSG, 0, Word(count))),
                  count < 100 ? FrameVerdict::Taken : FrameVerdict::Refused);
        EXPECT_EQ(Offer(FromBoard(4, DR_TYPE_MSG, 0, Word(count))), FrameVerdict::Taken);
    }
    SocketPacket packet;
    m_socket.ReceiveSocketPacket(5, packet);
    EXPECT_EQ(packet.payload, Word(1));
    m_socket.ReceiveSocketPacket(4, packet);
    EXPECT_EQ(packet.payload, Word(100));
}

TEST_F(Socket, SendsNothingWithoutBoards)
{
    m_noBoards = true;
    EXPECT_TRUE(Send(100));
    EXPECT_TRUE(m_socket.TxSocketReset(0, kBoard));
    EXPECT_TRUE(Sent().empty());
}

} // namespace
