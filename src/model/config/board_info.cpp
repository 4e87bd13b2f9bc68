#include "model/config/board_info.h"

#include "platform/bytes.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Where the groups of fields begin that do not follow on the one before.
constexpr std::size_t kControllerIdOffset = 308;
constexpr std::size_t kConnectionDirectionOffset = 356;
constexpr std::size_t kStatesOffset = 576;

constexpr std::size_t kNameSize = 8;
constexpr std::size_t kUnusedWord = 4;

template <class... Field>
void ReadFields(ByteReader& in, Field&... fields)
{
    ((fields = in.Read<Field>()), ...);
}

void ReadFlags(ByteReader& in, std::span<bool> flags)
{
    for (bool& flag : flags)
        flag = in.U32() != 0;
}

void ReadHardware(ByteReader& in, BoardInfo& info)
{
    info.programName = in.Text(kNameSize);
    ReadFields(in, info.programVersion.major, info.programVersion.minor);
    info.loaderName = in.Text(kNameSize);
    ReadFields(in, info.loaderVersion.major, info.loaderVersion.minor, info.hardwareVersion, info.flashTableUpdates,
               info.flashLoaderUpdates, info.batteryVoltage);
    ReadFlags(in, info.linkDetected);
    ReadFields(in, info.position, info.hardwareConfiguration, info.codeMemorySize, info.dataMemorySize,
               info.numChannels, info.maxTriggerSensitivity, info.maxSampleRate, info.maxAmplitude);
    in.ReadArray(info.preampGainsDb);
    for (auto& gains : info.gainAvailable)
        ReadFlags(in, gains);
}

void ReadRunningParameters(ByteReader& in, RunningParameters& running)
{
    ReadFields(in.Skip(kUnusedWord), running.acquisitionLength, running.recordLength, running.pilotLength,
               running.sampleRateHz, running.triggerDelayMs);
    running.readyForTrigger = in.Skip(kUnusedWord).U32() != 0;
    ReadFields(in, running.triggerSensitivity, running.triggerHoldoff, running.stackPolarity);
    for (FilterCoefficients& filter : running.filters)
        in.ReadArray(filter);
    running.stackMode = in.I32();
}

} // namespace

TestBoardPresence GetTestBoardPresence(std::span<const BoardInfo> boards)
{
    const auto carries = [](const BoardInfo& info) {
        return (info.hardwareConfiguration & BoardInfo::kOscillatorTestBoard) != 0;
    };
    if (std::ranges::none_of(boards, carries))
        return TestBoardPresence::None;
    return std::ranges::all_of(boards, carries) ? TestBoardPresence::All : TestBoardPresence::Some;
}

std::string FormatMacAddress(const MacAddress& address)
{
    return fmt::format("{:02X}", fmt::join(address, "."));
}

EthernetStatistics ReadEthernetStatistics(ByteReader& in)
{
    EthernetStatistics s;
    ReadFields(in, s.txPackets, s.txBytesHigh, s.txBytesLow, s.txErrors, s.txCarrierErrors, s.txHeartbeatErrors,
               s.txWindowErrors, s.txAbortedErrors, s.rxMissedErrors, s.collisions, s.rxPackets, s.rxBytesHigh,
               s.rxBytesLow, s.rxErrors, s.rxRuntErrors, s.rxExtraDataErrors, s.rxAlignErrors, s.rxCrcErrors,
               s.rxFrameErrors, s.sendUnderrun);
    return s;
}

std::optional<BoardInfo> ReadBoardInfo(std::span<const std::uint8_t> block)
{
    ByteReader in(block);
    BoardInfo info;
    ReadHardware(in, info);
    for (EthernetStatistics& statistics : info.ethernet)
        statistics = ReadEthernetStatistics(in);
    info.hasReset = in.U32() != 0;
    info.boardId = in.I32();
    in.Seek(kControllerIdOffset).ReadArray(info.controllerId);
    in.Seek(kConnectionDirectionOffset).ReadArray(info.connectionDirection);
    info.masterTrigger = in.U32();
    ReadRunningParameters(in, info.running);
    ReadFields(in.Seek(kStatesOffset), info.parameterState, info.postAcquisitionState, info.acquisitionTaskState,
               info.acquisitionState, info.triggerHoldoffState);
    for (SocketPortStatistics& port : info.ports)
        ReadFields(in, port.m_uiLoopCount, port.m_uiGoodForwardCount, port.m_uiBadForwardCount, port.m_uiGoodCmdCount,
                   port.m_uiBadCmdCount, port.m_W32Bad_B3Address_B2Proto_B1Len_B0NotForMe,
                   port.m_W32Bad_B3NoRx_B2Ack_B1SameId_B0GreaterId,
                   port.m_W32_B3NoResponse_B2TxBidErr_B1TxFail_B0RetryTxSocket);
    for (const NetworkTuningField& field : kNetworkTuningFields)
        info.tuning.*field.member = in.I32();
    in.Seek(BoardInfo::kGainCodesOffset).ReadArray(info.runningGainCodes);
    if (!in.Ok())
        return std::nullopt;
    return info;
}
