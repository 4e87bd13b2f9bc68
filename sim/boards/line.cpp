#include "sim/boards/line.h"

namespace sim {
namespace {

Position PositionInUnit(int index, int count)
{
    if (count == 1)
        return kOnlyBoard;
    return index == 0 ? kFirstBoard : index == count - 1 ? kLastBoard : kMiddleBoard;
}

} // namespace

Line::Line(int number, const Options& options, int firstGeophone, TriggerWire& triggerWire,
           std::function<void(Bytes)> toController)
    : number(number), faults(options.faults), m_toController(std::move(toController)),
      m_inward({options.site.seed, number, 0}, [this](Bytes frame) { Arrive(frame); }),
      m_outward({options.site.seed, number, 1}, m_toController),
      m_socket(number, [this](Bytes frame) { Transmit(std::move(frame)); })
{
    for (const int unit : options.lines.at(number - 1)) {
        const bool repeater = unit == kRepeater;
        const int count = repeater ? 1 : unit;
        for (int index = 0; index < count; ++index) {
            Traits traits{.channels = repeater ? 0 : kBoardChannels,
                          .position = PositionInUnit(index, count),
                          .repeater = repeater,
                          .testBoard = options.testBoards && !repeater,
                          .smallMemory = options.smallMemory};
            for (InputLine& input : traits.lines)
                input.line.phone = options.geophone;
            const Place place{number, static_cast<int>(boards.size()) + 1, firstGeophone};
            boards.emplace_back(place, traits, options.startMode, triggerWire);
            firstGeophone += traits.channels;
        }
    }
}

bool Line::Reaches(int board) const
{
    return board <= std::ssize(boards) && board <= m_cutBehind.value_or(board) &&
           std::none_of(boards.begin(), boards.begin() + board, [](auto& each) { return each.mode == BoardMode::Off; });
}

void Line::FromController(Bytes frame, Time now)
{
    m_now = now;
    if (m_cutBehind != 0 && !boards.empty())
        m_inward.Pass(std::move(frame), faults, now);
}

void Line::Arrive(ByteSpan bytes)
{
    const std::optional<Frame> frame = ReadFrame(bytes);
    if (!frame ||
        (frame->destination != kLineAddress && frame->destination != BoardAddress(number, frame->destination[5])))
        return;

    if (frame->type == FrameType::Reset && frame->port == kCommandPort) {
        // A controller's first frame, which also wakes the line.
        if (boards.front().mode == BoardMode::Off)
            boards.front().Restart();
        for (Board& board : boards)
            board.ForgetSequences();
    }
    if (!Reaches(1) || !m_socket.Receive(*frame, m_now))
        return;

    const std::optional<Command> command = ReadCommand(frame->payload);
    if (!command || frame->port != (GroupOf(command->code) == Group::Pilot ? kFilePort : kCommandPort))
        return;
    if (int& toLose = m_commandsToLose[command->code]; toLose > 0)
        --toLose;
    else
        Dispatch(*command);
}

void Line::Dispatch(const Command& command)
{
    for (int at = std::max(command.firstBoard, 1); at <= command.lastBoard && Reaches(at); ++at) {
        Board& board = boards[at - 1];
        const bool powersNext = command.code == Code::PowerUpSignal && command.Word(0) != 0 && at != m_cutBehind;
        if (powersNext && at < std::ssize(boards) && boards[at].mode == BoardMode::Off)
            boards[at].Restart();
        if (command.code == Code::Reset || command.code == Code::PowerDown)
            m_socket.Forget(at, at);
        if (std::optional<Packet> answer = board.Receive(command, {Reaches(at + 1), m_socket.Controller(), m_now}))
            Send(board, std::move(*answer));
    }
    m_socket.SetTuning(boards.front().tuning);
}

void Line::Send(Board& board, Packet packet)
{
    packet.board = board.place.board;
    if (board.traits.silent || !Reaches(packet.board) || (tamper && !tamper(packet)))
        return;
    board.CountSent(packet.data.size());
    m_socket.Send(packet);
}

void Line::Send(Board& board, std::vector<Packet> packets)
{
    for (Packet& packet : packets)
        Send(board, std::move(packet));
}

void Line::Transmit(Bytes frame)
{
    if (m_framesUntilCut) {
        const std::optional<Frame> sent = ReadFrame(frame);
        if (sent && sent->port == kShotPort && --*m_framesUntilCut < 0)
            m_cutBehind = 0;
    }
    if (Reaches(1))
        m_outward.Pass(std::move(frame), faults, m_now);
}

Time Line::Advance(Time now)
{
    m_now = now;
    const Time inward = m_inward.Advance(now);
    const Time socket = m_socket.Advance(now, faults.Any());
    if (m_framesUntilCut && *m_framesUntilCut < 0)
        Cut();
    return std::min({inward, socket, m_outward.Advance(now)});
}

void Line::ResetBoard(int board, BoardMode mode)
{
    boards.at(board - 1).Restart(mode);
    m_socket.Forget(board, board);
}

void Line::Cut(int behindBoard)
{
    m_cutBehind = behindBoard;
    m_framesUntilCut.reset();
    if (behindBoard == 0)
        m_socket.RestartNumbering();
    m_socket.Forget(behindBoard + 1, static_cast<int>(boards.size()));
}

void Line::Mend()
{
    m_cutBehind.reset();
    m_framesUntilCut.reset();
}

void Line::Garble()
{
    const auto frameOf = [&](const Packet& packet) {
        return WriteFrame({.destination = m_socket.Controller(),
                           .source = BoardAddress(number, 1),
                           .port = packet.port,
                           .type = FrameType::Message,
                           .line = static_cast<std::uint32_t>(number),
                           .payload = WritePacket(packet)});
    };
    const Packet answer{Code::GetMode, Bytes(100), kStatusPort, 1, true};

    for (const std::size_t size : {14, 20, 43, 60, 90, 1514}) {
        Bytes frame = frameOf(answer);
        frame.resize(size);
        Inject(std::move(frame));
    }
    // The length word, then each word of the socket header and of the VQ header.
    for (std::size_t offset = 12; offset < 88; offset += 4)
        Inject(ByteWriter().Append(frameOf(answer)).Seek(offset).U32(0xFFFFFFFF).Release());

    const Bytes farOffset = ByteWriter().U32(0xFFFFFFF0).Fill(120).Release();
    for (const Code code : {Code::ShotData, Code::ShotHeader, Code::ShotLists, Code::PilotData, Code::NoiseData}) {
        const Port port = code == Code::NoiseData ? kNoisePort : kShotPort;
        Inject(frameOf({.code = code, .data = Bytes(8), .port = port, .board = 1}));
        Inject(frameOf({.code = code, .data = Bytes(30), .port = port, .board = 1, .claimedLength = 1304}));
        Inject(frameOf({.code = code, .data = farOffset, .port = port, .board = 1}));
        Inject(frameOf({.code = code, .data = Bytes(1304), .port = port, .board = 200}));
    }
}

} // namespace sim
