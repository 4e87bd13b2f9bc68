#include "sim/boards/board_system.h"

namespace sim {

BoardSystem::BoardSystem(const Options& options)
    : site(options.site), m_noiseMonitor(options.noiseMonitor), m_cycle(m_lines, m_wire, site, options.instant)
{
    int geophones = 0;
    for (int number = 1; number <= std::ssize(options.lines); ++number) {
        std::vector<Bytes>& sent = m_sent.emplace_back();
        const Line& line = m_lines.emplace_back(number, options, geophones, m_wire,
                                                [&sent](Bytes frame) { sent.push_back(std::move(frame)); });
        for (const Board& board : line.boards)
            geophones += board.traits.channels;
    }
}

bool BoardSystem::Wires(int channel) const
{
    for (const Line& line : m_lines)
        for (const Board& board : line.boards) {
            const int first = board.place.firstGeophone;
            if (channel >= first && channel < first + std::min(board.traits.channels, kBoardChannels))
                return true;
        }
    return false;
}

void BoardSystem::Receive(int line, Bytes frame, Time now)
{
    LineAt(line).FromController(std::move(frame), now);
    m_cycle.Listen();
}

Time BoardSystem::Advance(Time now)
{
    // Before, because a late frame or a time-out may be what the cycle waits for; after, to send what it queued.
    for (Line& line : m_lines)
        line.Advance(now);
    Time due = m_cycle.Advance(now);
    due = std::min(due, SendNoise(now));
    for (Line& line : m_lines) {
        const std::size_t backlog = line.Backlog(kShotPort);
        due = std::min(due, line.Advance(now));
        if (line.Backlog(kShotPort) != backlog)
            due = now;
    }
    return due;
}

std::vector<BoardSystem::SentFrame> BoardSystem::TakeFrames()
{
    std::vector<SentFrame> frames;
    for (int line = 1; line <= std::ssize(m_sent); ++line)
        for (Bytes& frame : TakeFrames(line))
            frames.push_back({line, std::move(frame)});
    return frames;
}

bool BoardSystem::TakesAlone(int line, std::span<const Bytes> frames)
{
    const auto isShotAck = [](const Bytes& bytes) {
        const std::optional<Frame> frame = ReadFrame(bytes);
        return frame && frame->type == FrameType::Ack && frame->port == kShotPort;
    };
    return m_cycle.Now() == ShotCycle::Phase::Sending && !LineAt(line).faults.Any() &&
           std::ranges::all_of(frames, isShotAck);
}

Time BoardSystem::ReceiveAlone(int line, std::vector<Bytes> frames, Time now)
{
    Line& alone = LineAt(line);
    const bool wasBusy = alone.Backlog(kShotPort) > 0;
    for (Bytes& frame : frames)
        alone.FromController(std::move(frame), now);
    Time due = alone.Advance(now);
    if (m_cycle.FeedAlone(alone) == ShotCycle::Feeding::Fed)
        due = std::min(due, alone.Advance(now));
    return wasBusy && alone.Backlog(kShotPort) == 0 ? now : due;
}

Time BoardSystem::SendNoise(Time now)
{
    if (!m_noiseMonitor || m_cycle.Now() != ShotCycle::Phase::Idle)
        return kNever;
    if (now < m_nextNoise)
        return m_nextNoise;

    Time due = kNever;
    for (Line& line : m_lines) {
        // A controller that has gone, or has not taken the last block yet, gets no new one.
        if (!line.IsHeard(kNoisePort))
            continue;
        const bool keepsUp = line.Backlog(kNoisePort) == 0;
        for (Board& board : line.boards) {
            if (!board.Records() || !board.settings.noiseMonitor)
                continue;
            due = m_nextNoise = now + board.settings.noiseInterval * 1ms;
            if (keepsUp)
                line.Send(board, board.recorder.NoisePacket(board.settings, site.WithNoise(board.traits.noise),
                                                            m_noiseBlocks, m_bump));
        }
    }
    if (due != kNever) {
        ++m_noiseBlocks;
        m_bump = 0;
    }
    return due;
}

} // namespace sim
