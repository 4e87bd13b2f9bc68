#include "sim/boards/board/board.h"

namespace sim {
namespace {

constexpr std::size_t kHistoryLength = 500;
constexpr std::size_t kRepeatHorizon = 32;
constexpr std::size_t kPilotHeaderSize = 20;
constexpr std::size_t kLongestPilot = 65536;

Bytes Flag(bool value)
{
    return ByteWriter().U32(value).Release();
}

void CountFrame(EthernetCounters& counters, EthernetCounter packets, EthernetCounter bytesLow, std::size_t bytes)
{
    ++counters[packets];
    counters[bytesLow] += bytes;
    counters[bytesLow - 1] += counters[bytesLow] < bytes;
}

} // namespace

Board::Board(Place place, const Traits& traits, BoardMode mode, TriggerWire& wire)
    : place(place), traits(traits), mode(mode), recorder(place, this->traits), m_wire(wire)
{}

void Board::Restart(BoardMode newMode)
{
    mode = newMode;
    tuning = {};
    loader = {};
    settings = {};
    recorder.Clear();
    oscillator = {};
    pilot.clear();
    armed = pilotComplete = phoneTest = triggered = inShot = holding = mustSend = m_commanded = false;
}

void Board::CountSent(std::size_t bytes)
{
    CountFrame(ethernet[0], kTxPackets, kTxBytesLow, bytes);
}

int Board::Count(Code code) const
{
    const auto found = m_counts.find(code);
    return found == m_counts.end() ? 0 : found->second;
}

const Heard* Board::Last(Code code) const
{
    const auto found = std::find_if(history.rbegin(), history.rend(), [&](auto& heard) { return heard.code == code; });
    return found == history.rend() ? nullptr : &*found;
}

Heard* Board::FindRecent(const Command& command)
{
    const auto end = history.rbegin() + std::min({m_recent, kRepeatHorizon, history.size()});
    const auto found = std::find_if(history.rbegin(), end, [&](const Heard& heard) {
        return heard.sequence == command.sequence && heard.answerPort == command.answerPort &&
               heard.code == command.code;
    });
    return found == end ? nullptr : &*found;
}

std::optional<Packet> Board::Receive(const Command& command, const Surroundings& surroundings)
{
    CountFrame(ethernet[0], kRxPackets, kRxBytesLow, command.data.size());

    Heard* heard = FindRecent(command);
    if (heard) {
        ++heard->repeats;
    } else {
        if (history.size() >= kHistoryLength)
            history.pop_front();
        heard =
            &history.emplace_back(Heard{command.code, command.sequence, command.answerPort,
                                        Bytes(command.data.begin(), command.data.end()), Apply(command, surroundings)});
        m_counts[command.code] += heard->answer.has_value();
        ++m_recent;
    }

    if (!command.wantsAnswer || !heard->answer)
        return std::nullopt;
    return Packet{.code = command.code,
                  .data = *heard->answer,
                  .port = command.answerPort,
                  .isAnswer = true,
                  .sequence = command.sequence,
                  .minorVersion = command.code == Code::GetExtendedInfo ? std::uint32_t(traits.infoVersion) : 0};
}

Board::Answer Board::Apply(const Command& command, const Surroundings& surroundings)
{
    const bool running = mode == BoardMode::Program;
    switch (GroupOf(command.code)) {
    case Group::Init: return ApplyInit(command);
    case Group::Status: return Report(command, surroundings);
    case Group::Loader: return running ? Answer() : ApplyLoader(command);
    case Group::AcqParam: return running ? ApplyAcqParam(command, surroundings) : Answer();
    case Group::Pilot: return running ? ApplyPilot(command) : Answer();
    default: return std::nullopt;
    }
}

Board::Answer Board::ApplyInit(const Command& command)
{
    const auto word = [&](std::size_t index) { return static_cast<std::int32_t>(command.Word(index)); };
    switch (command.code) {
    case Code::Reset: Restart(); break;
    case Code::PowerDown: Restart(traits.staysOn ? BoardMode::Loader : BoardMode::Off); break;
    case Code::NetworkParameters:
        tuning = {word(0), word(1), word(2), word(3), word(4), word(5), word(6), word(7), word(8), word(9)};
        break;
    case Code::SetTotalBoards:
        tuning = {word(0), word(1), word(9), word(4), word(8), word(5), word(6), word(7), word(10), word(11)};
        break;
    case Code::PowerUpSignal: // the line passes it on
    case Code::BlinkPowerLed: break;
    default: return std::nullopt;
    }
    return Flag(true);
}

Board::Answer Board::ApplyLoader(const Command& command)
{
    if (command.code == Code::ExecuteNewCode) {
        if (!loader.HasGoodProgram())
            return std::nullopt;
        mode = BoardMode::Program;
        m_wire.announcementWanted = true;
    } else if (!loader.Apply(command)) {
        return std::nullopt;
    }
    if (command.code == Code::EndDownload && traits.badChecksums > 0) {
        --traits.badChecksums;
        loader.SpoilChecksum();
    }
    return Flag(true);
}

Board::Answer Board::ApplyAcqParam(const Command& command, const Surroundings& surroundings)
{
    // When the program started, nobody may have been listening on the shot port yet.
    if (!std::exchange(m_commanded, true))
        m_wire.announcementWanted = true;

    switch (command.code) {
    case Code::Arm: m_wire.announcementWanted = true; [[fallthrough]];
    case Code::Disarm: armed = command.code == Code::Arm; return Flag(!traits.busy);
    case Code::ManualTrigger: m_wire.pulse |= armed; return Flag(armed);
    case Code::EnableMasterTriggerOut: m_wire.outputEnabled = true; break;
    case Code::AbortAcquisition: m_wire.abort = true; break;
    case Code::GiveMeDataAgain: mustSend = holding; break;
    case Code::AllDataDone: m_wire.releaseUnstacking = static_cast<std::int32_t>(command.Word(0)) == -1; break;
    case Code::ClearMemory:
        recorder.Clear();
        // It follows a failed hand-off, after which no other release comes.
        if (holding)
            m_wire.releaseUnstacking = false;
        break;
    case Code::Calibrate:
    case Code::AutoCalibrate: m_wire.announcementWanted = true; break;
    case Code::PhoneTest: phoneTest = command.Word(0) != 0; break;
    case Code::SetTestRelays: break;
    case Code::TestBoardParameters:
        // Without an oscillator board the block is taken and does nothing.
        if (traits.testBoard && !oscillator.Take(command.data, surroundings.now))
            return std::nullopt;
        break;
    default:
        if (!settings.Apply(command))
            return std::nullopt;
        m_wire.announcementWanted |= command.code == Code::SetAcqParams;
    }
    return Flag(true);
}

Board::Answer Board::ApplyPilot(const Command& command)
{
    switch (command.code) {
    case Code::BeginPilot:
        pilot.clear();
        pilotComplete = false;
        break;
    case Code::PilotSamples: {
        ByteReader in(command.data);
        const std::size_t first = command.Word(0) / sizeof(float), total = command.Word(4) / sizeof(float);
        const std::size_t count = in.Skip(kPilotHeaderSize).Remaining() / sizeof(float);
        if (total > kLongestPilot || first + count > total)
            return std::nullopt;
        pilot.resize(total);
        in.ReadArray(std::span(pilot).subspan(first, count));
        break;
    }
    case Code::EndPilot: pilotComplete = true; break;
    default: return std::nullopt;
    }
    return Flag(true);
}

} // namespace sim
