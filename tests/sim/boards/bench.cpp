#include "bench.h"

using namespace sim;

Bench::Bench(std::string_view options) : system(ParseOptions("--running " + std::string(options))) {}

void Bench::Transmit(int line, std::uint32_t port, FrameType type, ByteSpan payload)
{
    system.Receive(line, WriteFrame({kLineAddress, {2, 0, 0, 0, 0, 1}, false, port, type, 0, 0, payload}), now);
}

void Bench::Send(Code code, const std::vector<std::int32_t>& words, int board)
{
    const auto number = static_cast<std::uint32_t>(code);
    ByteWriter packet;
    packet.U32(0x18849551).U32(1).U16(std::max(board, 1)).U16(board > 0 ? board : 132).Fill(12).U32(1);
    packet.U32(number >> 16 | 0x140000).U32(sequence++).U32(number & 0xFFFF).U32(4 * words.size()).WriteArray(words);
    for (int line = 1; line <= (board > 0 ? 1 : std::ssize(system.Lines())); ++line)
        Transmit(line, GroupOf(code) == Group::Pilot ? kFilePort : kCommandPort, FrameType::Message, packet.Data());
    Run(20ms);
}

void Bench::Take(const Frame& frame)
{
    std::uint32_t& last = m_lastNumber[{frame.line, frame.port}];
    if (frame.type == FrameType::Reset)
        last = 0;
    if (frame.type != FrameType::Data || frame.number - last > 1)
        return;
    Transmit(frame.line, frame.port, FrameType::Ack, ByteWriter().U32(frame.number).Data());
    if (std::exchange(last, frame.number) == frame.number || frame.port != kShotPort)
        return;

    ByteReader in(frame.payload);
    const int board = in.Seek(12).I32();
    const std::uint16_t group = in.Seek(28).U16();
    const Code code = MakeCode(group, in.Seek(36).U32());
    const ByteSpan data = in.Take(in.U32());
    received.push_back({static_cast<int>(frame.line), board, code, Bytes(data.begin(), data.end())});
}

void Bench::Run(Clock::duration time)
{
    for (const Time end = now + time; now < end;) {
        due = system.Advance(now);
        const auto frames = system.TakeFrames();
        for (const auto& frame : frames)
            if (listening)
                Take(ReadFrame(frame.bytes).value());
        if (frames.empty())
            now = std::clamp(due, now, end);
    }
}

void Bench::SetUp(const std::map<ParameterWord, std::int32_t>& changes)
{
    auto parameters = Settings().parameters;
    for (const auto& [word, value] : changes)
        parameters[word] = value;
    Send(Code::SetAcqParams, {parameters.begin(), parameters.end()});
    Send(Code::Arm);
    Run(2s);
}

void Bench::Shoot()
{
    Run(2s);
    received.clear();
    Send(Code::ManualTrigger, {}, 1);
    Run(4s);
}

int Bench::Count(Code code) const
{
    return std::ranges::count(received, code, &Received::code);
}

Trace Bench::Samples(Code code, int line, int board) const
{
    ByteWriter whole;
    for (const Received& packet : received)
        if (packet.code == code && packet.line == line && packet.board == board)
            whole.Seek(ByteReader(packet.data).U32()).Append(ByteSpan(packet.data).subspan(24));
    Trace samples(whole.Size() / sizeof(float));
    ByteReader(whole.Data()).ReadArray(samples);
    return samples;
}

Trace Bench::Channel(int channel, int length, int line, int board) const
{
    Trace samples = Samples(Code::ShotData, line, board);
    if (std::ssize(samples) < channel * length)
        throw std::runtime_error("the board has not sent that trace");
    return {samples.begin() + (channel - 1) * length, samples.begin() + channel * length};
}
