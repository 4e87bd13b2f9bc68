// A board's answers to the STATUS commands.

#include "sim/boards/board/board.h"

namespace sim {
namespace {

// Places in the information block.
constexpr std::size_t kHasResetOffset = 292;
constexpr std::size_t kControllerOffset = 308;
constexpr std::size_t kDirectionsOffset = 356;
constexpr std::size_t kPortCountersOffset = 596;
constexpr std::size_t kTuningOffset = 916;
constexpr std::size_t kEndOfVersion1 = 952;
constexpr std::size_t kGainsOffset = 984;

constexpr std::uint32_t kFlashTableInUse = 1u << 16;
constexpr std::uint32_t kRepeaterCase = 1u << 17;
constexpr std::uint32_t kOscillatorBoard = 1u << 15;
constexpr std::uint32_t kPowersUpNeighbour = 1u << 18;

enum Direction : std::uint32_t { kNotConnected, kTowardsController, kAwayFromController };

Bytes InOlderForm(Bytes block, int version)
{
    if (version == 2)
        block.erase(block.begin() + kEndOfVersion1, block.begin() + kGainsOffset);
    else if (version < 2)
        block.resize(version == 1 ? kEndOfVersion1 : kTuningOffset);
    return block;
}

// Ethernet 1 and 2.
std::array<Direction, 2> Directions(const Traits& traits, const Surroundings& surroundings)
{
    const Direction onward = surroundings.nextLinked ? kAwayFromController : kNotConnected;
    return traits.reversed ? std::array{onward, kTowardsController} : std::array{kTowardsController, onward};
}

ByteWriter& WriteLinks(ByteWriter& out, const std::array<Direction, 2>& directions)
{
    return out.U32(directions[0] != kNotConnected).U32(directions[1] != kNotConnected);
}

void WriteCapabilities(ByteWriter& out, const Traits& traits)
{
    out.U32(kFlashTableInUse | kPowersUpNeighbour | (traits.repeater ? kRepeaterCase : 0) |
            (traits.testBoard ? kOscillatorBoard : 0));
    out.U32(0x20000).U32(traits.smallMemory ? 0x50000 : 0x110000); // code and data memory
    out.I32(traits.channels).U32(100).F32(48000).F32(kFullScale * MillivoltsPerCount(0) / 1000);
    out.F32(0).F32(12).F32(24).F32(36);
    for (int half = 0; half < 2; ++half)
        for (int gain = 0; gain < 4; ++gain)
            out.U32(gain == traits.lowGain || gain == traits.highGain);
}

} // namespace

std::uint32_t MemoryWord(int line, int board, std::uint32_t address)
{
    return (std::uint32_t(line) << 24 | std::uint32_t(board) << 16) ^ address;
}

Board::Answer Board::Report(const Command& command, const Surroundings& surroundings) const
{
    ByteWriter out;
    switch (command.code) {
    case Code::GetFirmwareInfo: return FirmwareInfo();
    case Code::GetExtendedInfo: return InOlderForm(ExtendedInfo(surroundings), traits.infoVersion);
    case Code::GetTaskInfo: return TaskInfo();
    case Code::GetLinkPulseInfo: WriteLinks(out, Directions(traits, surroundings)); break;
    case Code::GetPacketInfo: out.WriteArray(ethernet[0]).WriteArray(ethernet[1]); break;
    case Code::ReadRegisters: out.WriteArray(traits.registers); break;
    case Code::GetMode: out.U32(mode == BoardMode::Loader); break;
    case Code::GetChecksumResult: out.U32(loader.HasGoodProgram()); break;
    case Code::ReadMemory:
        for (std::uint32_t address = command.Word(1);
             out.Size() < std::min<std::size_t>(command.Word(0), kMaxPacketData);)
            out.U32(MemoryWord(place.line, place.board, address++));
        break;
    default: return std::nullopt;
    }
    return out.Release();
}

Bytes Board::FirmwareInfo() const
{
    ByteWriter out;
    if (mode == BoardMode::Program)
        out.Text("STANDIN", 8, ' ').I32(traits.programMajor).I32(traits.programMinor);
    out.Seek(16).Text("SIMLOAD", 8, ' ').I32(traits.loaderMajor).I32(traits.loaderMinor).I32(traits.hardware);
    return out.U16(1).U16(1).Release(); // how often its flash table and its loader were written
}

Bytes Board::ExtendedInfo(const Surroundings& surroundings) const
{
    const auto directions = Directions(traits, surroundings);
    ByteWriter out;
    out.Append(FirmwareInfo()).F32(traits.battery);
    WriteLinks(out, directions).I32(traits.position);
    WriteCapabilities(out, traits);
    out.WriteArray(ethernet[0]).WriteArray(ethernet[1]);
    out.Seek(kHasResetOffset).U32(mode != BoardMode::Program).I32(1000 * place.line + place.board);
    out.Seek(kControllerOffset).Append(surroundings.controller);

    auto parameters = settings.parameters;
    parameters[kReadyForTrigger] = armed && m_wire.ready;
    out.Seek(kDirectionsOffset).WriteArray(directions).U32(settings.master).WriteArray(parameters);

    // Of the port counters, only the good commands of the command port are kept.
    out.Seek(kPortCountersOffset + 12).U32(ethernet[0][kRxPackets]);
    out.Seek(kTuningOffset).WriteArray(std::bit_cast<TuningWords>(tuning)).Seek(kGainsOffset);
    for (int channel = 0; channel < kBoardChannels; ++channel)
        out.I32(recorder.Gain(settings, channel));
    return out.Release();
}

Bytes Board::TaskInfo() const
{
    constexpr int kMostTasks = (kMaxPacketData - 16) / 20;
    constexpr std::uint32_t kRunning = 0, kBlocked = 2, kStackSize = 512;
    const bool running = mode == BoardMode::Program;
    const int tasks = traits.tasks > 0 ? std::min(traits.tasks, kMostTasks) : running ? 18 : 15;

    ByteWriter out;
    out.U32(running).I32(running ? traits.programMajor : traits.loaderMajor);
    out.I32(running ? traits.programMinor : traits.loaderMinor).I32(tasks);
    for (int task = 0; task < tasks; ++task) {
        const std::uint32_t stackEnd = 0x8000 + task * kStackSize;
        out.U32(task == 0 ? kRunning : kBlocked).U32(stackEnd + kStackSize - 40).U32(stackEnd).U32(kStackSize);
        out.I32(traits.stackUsed + task);
    }
    return out.Release();
}

} // namespace sim
