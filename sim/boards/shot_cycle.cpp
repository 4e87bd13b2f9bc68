#include "sim/boards/shot_cycle.h"

namespace sim {
namespace {

constexpr int kSelfTriggering = 100; // a trigger sensitivity
constexpr auto kGatheringTime = 5ms; // a command reaches the lines one after the other
constexpr auto kEnableTimeOut = 1s;  // the permission to trigger is not acknowledged and can be lost
constexpr auto kUnstackQuestionTime = 120s;

Clock::duration Seconds(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
}

std::vector<Packet> Notice(Code code, ByteSpan payload = {})
{
    std::vector<Packet> packets;
    AppendTransfer(packets, code, payload);
    return packets;
}

bool Runs(const Board& board)
{
    return board.mode == BoardMode::Program;
}

bool ListensForTrigger(const Board& board)
{
    return board.armed && board.settings.triggerInput;
}

bool TriggersItself(const Board& board)
{
    return ListensForTrigger(board) && board.Records() &&
           board.settings.parameters[kTriggerSensitivity] >= kSelfTriggering;
}

} // namespace

std::vector<ShotCycle::Member> ShotCycle::Members(const std::function<bool(const Board&)>& condition) const
{
    std::vector<Member> members;
    for (Line& line : m_lines)
        for (Board& board : line.boards)
            if (condition(board))
                members.push_back({line, board});
    return members;
}

std::vector<ShotCycle::Member> ShotCycle::InShot() const
{
    return Members([](const Board& board) { return board.inShot; });
}

// The controller reads each line on a thread of its own. Waiting for this between the steps of a shot keeps one line
// from overtaking another.
bool ShotCycle::ShotPortsAreIdle() const
{
    return std::ranges::all_of(m_lines, [](const Line& line) { return line.Backlog(kShotPort) == 0; });
}

// How long the controller waits for a missing board, reckoned as it does and rounded up.
Clock::duration ShotCycle::ControllersPatience() const
{
    const std::vector<Member> members = InShot();
    if (members.empty())
        return {};
    const Tuning& tuning = members.front().board.tuning;
    const Window window = members.front().board.recorder.Listening();
    double longestLine = 0, boards = 0;
    for (const Line& line : m_lines) {
        longestLine = std::max<double>(longestLine, line.boards.size());
        boards += static_cast<double>(line.boards.size());
    }

    const double download = std::max(tuning.downloadSpeed, 1), upload = std::max(tuning.uploadSpeed, 1);
    double ms = longestLine * (window.length * 32 / download + tuning.routingDelay) + 4000;
    if (window.correlating)
        ms += (longestLine + boards) * tuning.routingDelay + static_cast<double>(m_lines.size()) * tuning.lineDelay +
              window.pilotLength * (16 / download + 4 / upload);
    return Seconds(2 * ms / 1000 + window.length / window.rate);
}

void ShotCycle::Listen()
{
    if (std::exchange(m_wire.pulse, false))
        Trigger();
    // A release that one line hears holds for all.
    const std::optional<bool> release = std::exchange(m_wire.releaseUnstacking, std::nullopt);
    if (release && !m_releaseUnstacking && m_phase >= Phase::Sending)
        m_releaseUnstacking = release;
}

bool ShotCycle::TriggerFromOutside()
{
    if (Members(ListensForTrigger).empty())
        return false;
    Trigger();
    return true;
}

// Who takes part is settled now, so that a disarm right after the trigger does not take the record away.
void ShotCycle::Trigger()
{
    for (const Member& member : Members([](const Board& board) { return board.armed && board.Records(); }))
        m_triggerWaiting = member.board.triggered = true;
}

Time ShotCycle::Advance(Time now)
{
    Listen();
    const bool abort = std::exchange(m_wire.abort, false);
    m_wire.ready = false;
    return abort && m_phase != Phase::Idle ? Resume(now, m_phase < Phase::Sending) : Step(now);
}

Time ShotCycle::Step(Time now)
{
    switch (m_phase) {
    case Phase::Idle: return Idle(now);
    case Phase::Recording: return Record(now);
    case Phase::AwaitingPilot: return AwaitPilot(now);
    case Phase::Processing: return Process(now);
    case Phase::Sending: return Send(now);
    case Phase::Holding: return Hold(now);
    }
    return kNever;
}

Time ShotCycle::Enter(Phase phase, Time now)
{
    m_phase = phase;
    m_work.clear();
    for (const Member& member : InShot())
        m_work.push_back(&member.board);
    return now;
}

// The controller counts trigger-enables until it has one from every board, so they always come as a whole set.
Time ShotCycle::Idle(Time now)
{
    if (m_wire.announcementWanted) {
        m_announceAt = std::min(m_announceAt, now + kGatheringTime);
        if (const Time due = std::max(m_announceAt, m_holdoffEnd); now < due)
            return due;
    }
    if (!ShotPortsAreIdle())
        return kNever;

    if (std::exchange(m_wire.announcementWanted, false)) {
        for (const Member& member : Members(Runs))
            member.line.Send(member.board, Notice(Code::TriggerEnable));
        m_announceAt = kNever;
        m_wire.outputEnabled = false;
        m_enabledAnyway = now + kEnableTimeOut;
        return now;
    }
    if (!m_wire.outputEnabled && now < m_enabledAnyway)
        return m_enabledAnyway;

    if (!Members(TriggersItself).empty())
        Trigger();
    if (!std::exchange(m_triggerWaiting, false)) {
        m_wire.ready = true;
        return kNever;
    }
    Start(now);
    return Enter(Phase::Recording, now);
}

void ShotCycle::Start(Time now)
{
    ++m_shots;
    m_deadline = now;
    m_wavefield.reset();
    m_releaseUnstacking.reset();
    for (const auto& [line, board] : Members([](const Board& each) { return each.triggered; })) {
        board.triggered = board.pilotComplete = false;
        board.inShot = true;
        board.recorder.Begin(board.settings, m_shots);
        board.oscillator.Trigger(now);
        line.Send(board, Notice(Code::BoardTriggered, ByteWriter().I32(board.recorder.StackCount()).Data()));
        if (!m_instant) {
            const Window window = board.recorder.Listening();
            m_deadline = now + Seconds(window.delay + window.length / window.rate);
            m_holdoffEnd = now + Seconds(board.settings.parameters[kTriggerHoldoff] / 100.0);
        }
    }
}

// The boards digitise at the end of the listening time, so that what reached them meanwhile, such as a new oscillator
// setting, is in the record.
Time ShotCycle::Record(Time now)
{
    if (now < m_deadline)
        return m_deadline;
    if (!m_work.empty()) {
        Board& board = *m_work.front();
        m_work.pop_front();
        Recorder& recorder = board.recorder;
        if (!m_wavefield || m_wavefield->Heard() != recorder.Listening())
            m_wavefield.emplace(m_site, recorder.Listening(), m_shots);
        recorder.Digitise(m_site.WithNoise(board.traits.noise), *m_wavefield,
                          board.traits.testBoard ? &board.oscillator : nullptr, board.phoneTest);
        return now;
    }
    return ShotPortsAreIdle() ? AskForPilot(now) : kNever;
}

Time ShotCycle::AskForPilot(Time now)
{
    const auto members = Members([](const Board& board) { return board.inShot && board.recorder.NeedsPilot(); });
    if (members.empty())
        return Enter(Phase::Processing, now);

    bool sent = false;
    for (const auto& [line, board] : members) {
        // There is one pilot, but there may be several whackers.
        if (sent && !board.recorder.Listening().randomSource)
            break;
        std::vector<Packet> packets = board.recorder.PilotPackets();
        sent |= !packets.empty();
        line.Send(board, std::move(packets));
    }
    m_deadline = now + ControllersPatience();
    return sent ? Enter(Phase::AwaitingPilot, now) : Abort(now);
}

Time ShotCycle::AwaitPilot(Time now)
{
    const auto lacksPilot = [](const Member& member) { return !member.board.pilotComplete; };
    if (std::ranges::none_of(InShot(), lacksPilot))
        return Enter(Phase::Processing, now);
    return now < m_deadline ? m_deadline : Abort(now);
}

Time ShotCycle::Abort(Time now)
{
    if (const std::vector<Member> members = InShot(); !members.empty())
        members.front().line.Send(members.front().board, Notice(Code::AcquireAborted));
    return Resume(now, true);
}

Time ShotCycle::Process(Time now)
{
    if (!m_work.empty()) {
        m_work.front()->recorder.Finish(m_work.front()->pilot);
        m_work.pop_front();
        return now;
    }
    bool sending = false;
    for (const auto& [line, board] : InShot())
        sending |= board.holding = board.mustSend = board.recorder.IsToBeSent();
    return sending ? Enter(Phase::Sending, now) : Resume(now, false);
}

// A board's packets are made when the line is about to run dry, so that the record is not held twice.
ShotCycle::Feeding ShotCycle::Feed(Line& line)
{
    constexpr std::size_t kLowWater = 64;
    const auto board = std::ranges::find(line.boards, true, &Board::mustSend);
    if (board == line.boards.end())
        return Feeding::Done;
    if (line.Backlog(kShotPort) >= kLowWater)
        return Feeding::Waiting;
    board->mustSend = false;
    if (board->traits.withheldShots > 0)
        --board->traits.withheldShots;
    else
        line.Send(*board, board->recorder.ShotPackets());
    return Feeding::Fed;
}

ShotCycle::Feeding ShotCycle::FeedAlone(Line& line)
{
    return m_phase == Phase::Sending && !m_releaseUnstacking ? Feed(line) : Feeding::Done;
}

Time ShotCycle::Send(Time now)
{
    if (m_releaseUnstacking)
        return Resume(now, *m_releaseUnstacking);

    bool waiting = false;
    for (Line& line : m_lines) {
        const Feeding feeding = Feed(line);
        if (feeding == Feeding::Fed)
            return now;
        waiting |= feeding == Feeding::Waiting;
    }
    if (waiting || !ShotPortsAreIdle())
        return kNever;

    // The controller asks again after one wait and gives up after a second.
    const bool mayUnstack = std::ranges::any_of(InShot(), [](const Member& member) {
        const Settings& settings = member.board.settings;
        return settings.Stacking() != StackMode::Replace && settings.saveMode != SaveMode::AtLimit;
    });
    m_deadline = now + 2 * ControllersPatience() + 2s + (mayUnstack ? kUnstackQuestionTime : 0s);
    m_lastPacketSent = std::chrono::steady_clock::now();
    return Enter(Phase::Holding, now);
}

Time ShotCycle::Hold(Time now)
{
    if (m_releaseUnstacking || now >= m_deadline || InShot().empty())
        return Resume(now, m_releaseUnstacking.value_or(false));
    if (!Members([](const Board& board) { return board.mustSend; }).empty())
        return Enter(Phase::Sending, now);
    return m_deadline;
}

Time ShotCycle::Resume(Time now, bool unstack)
{
    for (const auto& [line, board] : InShot()) {
        if (!unstack && !board.settings.autoArm && board.recorder.StackIsComplete())
            board.armed = false;
        board.recorder.Release(unstack);
        board.inShot = board.holding = board.mustSend = false;
        line.Send(board, Notice(Code::AcquisitionResuming));
    }
    m_wire.announcementWanted = true;
    m_announceAt = now;
    return Enter(Phase::Idle, now);
}

} // namespace sim
