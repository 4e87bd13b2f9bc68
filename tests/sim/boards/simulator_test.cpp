#include "sim/boards/board_simulator.h"
#include "sim/boards/physics/signals.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <map>

using namespace sim;

namespace {

constexpr int kLength = 4096;
const Address kController{2, 0, 0, 0, 0, 1};

Bytes FrameToBoards(std::uint32_t port, FrameType type, ByteSpan payload)
{
    return WriteFrame({kLineAddress, kController, false, port, type, 0, 0, payload});
}

Bytes CommandToAllBoards(Code code, const std::vector<std::int32_t>& words)
{
    const auto number = static_cast<std::uint32_t>(code);
    ByteWriter packet;
    packet.U32(0x18849551).U32(1).U16(1).U16(132).Fill(12).U32(1);
    packet.U32(number >> 16 | 0x140000).U32(0).U32(number & 0xFFFF).U32(4 * words.size()).WriteArray(words);
    return FrameToBoards(kCommandPort, FrameType::Message, packet.Data());
}

// A controller with a thread a line, as the real one has: it takes each line's packets in order, and acknowledges
// them from that line's thread. Keeps the shot's samples and the thread that each shot data frame was handed over on.
class Controller {
public:
    struct Heard {
        Bytes samples; // of the board's shot data, put together
        std::vector<std::thread::id> handedOverOn;
        bool complete = false; // the board's status came
    };

    explicit Controller(std::string_view options)
        : m_lines(ParseOptions(options).lines.size()),
          boards(ParseOptions(options), [this](int line, Bytes frame) { Hand(line, std::move(frame)); })
    {
        for (int line = 1; line <= std::ssize(m_lines); ++line)
            m_threads.emplace_back([this, line](std::stop_token stop) { Serve(line, stop); });
    }

    // Waits until every board has sent its status, or for long enough that a stuck transfer shows.
    bool AwaitShot(int boardsInShot)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::ranges::count_if(m_heard, [](const auto& each) { return each.second.complete; }) ==
                   boardsInShot;
        });
    }
    std::map<std::pair<int, int>, Heard> Taken()
    {
        const std::scoped_lock lock(m_mutex);
        return m_heard;
    }
    std::thread::id ThreadOf(int line) const { return m_threads.at(line - 1).get_id(); }

private:
    void Hand(int line, Bytes frame)
    {
        const std::optional<Frame> read = ReadFrame(frame);
        if (!read || read->type != FrameType::Data)
            return;
        const std::scoped_lock lock(m_mutex);
        if (const Packet packet = Read(read->payload); read->port == kShotPort && packet.code == Code::ShotData)
            m_heard[{line, packet.board}].handedOverOn.push_back(std::this_thread::get_id());
        m_lines[line - 1].push_back(std::move(frame));
        m_changed.notify_all();
    }

    void Serve(int line, std::stop_token stop)
    {
        std::map<std::uint32_t, std::uint32_t> last; // by port
        for (;;) {
            std::vector<Bytes> frames;
            {
                std::unique_lock lock(m_mutex);
                if (!m_changed.wait(lock, stop, [&] { return !m_lines[line - 1].empty(); }))
                    return;
                frames.assign(std::make_move_iterator(m_lines[line - 1].begin()),
                              std::make_move_iterator(m_lines[line - 1].end()));
                m_lines[line - 1].clear();
            }
            std::vector<Bytes> acks;
            for (const Bytes& bytes : frames) {
                const Frame frame = ReadFrame(bytes).value();
                if (frame.number != last[frame.port] + 1 && frame.number != last[frame.port])
                    continue;
                acks.push_back(FrameToBoards(frame.port, FrameType::Ack, ByteWriter().U32(frame.number).Data()));
                if (std::exchange(last[frame.port], frame.number) != frame.number && frame.port == kShotPort)
                    Take(line, frame.payload);
            }
            boards.Answer(line, std::move(acks));
        }
    }

    struct Packet {
        int board;
        Code code;
        ByteSpan data;
    };
    static Packet Read(ByteSpan payload)
    {
        ByteReader in(payload);
        const int board = in.Seek(12).I32();
        const std::uint16_t group = in.Seek(28).U16();
        const Code code = MakeCode(group, in.Seek(36).U32());
        return {board, code, in.Take(in.U32())};
    }

    void Take(int line, ByteSpan payload)
    {
        const Packet packet = Read(payload);
        const std::scoped_lock lock(m_mutex);
        Heard& heard = m_heard[{line, packet.board}];
        if (packet.code == Code::ShotData) {
            ByteWriter whole;
            whole.Append(heard.samples).Seek(ByteReader(packet.data).U32()).Append(packet.data.subspan(24));
            heard.samples = whole.Release();
        }
        heard.complete |= packet.code == Code::ShotStatus;
        m_changed.notify_all();
    }

    std::vector<std::deque<Bytes>> m_lines; // frames that a line's thread has yet to take
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<std::pair<int, int>, Heard> m_heard;

public:
    BoardSimulator boards;

private:
    std::vector<std::jthread> m_threads;
};

} // namespace

// While the boards send a shot, each line takes its acknowledgements and sends its next frames on the thread that
// hands them over, held apart from the other lines; the frames keep their order and every sample is the board's own.
TEST(BoardSimulator, EachLineAnswersTheShotsAcknowledgementsOnItsOwnThread)
{
    Controller controller("--running --line 2 --line 1 --signal encoded --instant --no-noise-monitor");
    auto parameters = Settings().parameters;
    parameters[kAcqLength] = kLength;
    for (int line = 1; line <= 2; ++line) {
        controller.boards.Deliver(line, CommandToAllBoards(Code::SetAcqParams, {parameters.begin(), parameters.end()}));
        controller.boards.Deliver(line, CommandToAllBoards(Code::Arm, {}));
    }
    const auto armed = [&] {
        return controller.boards.With([](BoardSystem& system) {
            return std::ranges::all_of(
                system.Lines(), [](const Line& line) { return std::ranges::all_of(line.boards, &Board::armed); });
        });
    };
    for (int attempt = 0; attempt < 100 && !armed(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    controller.boards.Command("trigger");
    ASSERT_TRUE(controller.AwaitShot(3));

    for (const auto& [place, heard] : controller.Taken()) {
        const auto [line, board] = place;
        SCOPED_TRACE(testing::Message() << "line " << line << " board " << board);
        std::vector<float> samples(heard.samples.size() / sizeof(float));
        ByteReader(heard.samples).ReadArray(samples);
        ASSERT_EQ(samples.size(), std::size_t{8} * kLength);
        for (int i = 0; i < 8 * kLength; ++i)
            ASSERT_EQ(samples[i], EncodedSample(line, board, i / kLength + 1, 1, i % kLength));
        // The first window goes out when the boards start sending; what follows, as the acknowledgements come.
        EXPECT_GT(std::ranges::count(heard.handedOverOn, controller.ThreadOf(line)),
                  std::ssize(heard.handedOverOn) / 2);
    }
}
