#pragma once

// The wire as the boards see it. It shares no code with the controller, so that a mistake cannot cancel out.

#include "platform/bytes.h"

#include <optional>

namespace sim {

using Address = std::array<std::uint8_t, 6>;
inline constexpr Address kLineAddress{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};
Address BoardAddress(int line, int board);

enum Port : std::uint32_t {
    kCommandPort,
    kAcqResponsePort,
    kResponsePort,
    kStatusPort,
    kNoisePort,
    kShotPort,
    kFilePort,
    kPortCount = 10
};

enum class FrameType : std::uint32_t { Data, Ack, Reset, Message };

// An Ethernet frame with its socket header.
struct Frame {
    Address destination{};
    Address source{};
    bool markedLength = false;
    std::uint32_t port = 0;
    FrameType type = FrameType::Data;
    std::uint32_t number = 0;
    std::uint32_t line = 0;
    ByteSpan payload;
};

std::optional<Frame> ReadFrame(ByteSpan bytes);
// As a board sends it.
Bytes WriteFrame(const Frame& frame);

// A group in the high half and a sub-command in the low half.
enum class Code : std::uint32_t {
    SetAcqParams = 0x10002,
    ClearMemory,
    Arm,
    Disarm,
    SetActive,
    SetFreeze,
    SetGains,
    TriggerSensitivity,
    TriggerHoldoff,
    ManualTrigger,
    PhoneTest,
    NoiseSuppression = 0x10011,
    AutoArm = 0x10014,
    AllDataDone,
    EnableMasterTriggerOut,
    GiveMeDataAgain,
    SetMasterTrigger,
    EnableTriggerIn,
    DisableTriggerIn,
    AutoSave,
    AbortAcquisition,
    KillChannels,
    Calibrate,
    SetTestRelays,
    AutoCalibrate,
    TestBoardParameters,
    NoiseRate,

    ShotData = 0x20001,
    ShotHeader,
    ShotLists,
    ShotStatus,
    TriggerEnable,
    BoardTriggered,
    AcquireAborted,
    PilotData,
    AcquisitionResuming,
    WhackerHeader,
    WhackerData,

    NoiseData = 0x30001,

    InitCodeBuffer = 0x40001,
    NormalData,
    CompressedData,
    EndDownload,
    ExecuteNewCode,

    Reset = 0x50002,
    PowerDown = 0x50006,
    PowerUpSignal,
    SetTotalBoards,
    BlinkPowerLed,
    NetworkParameters,

    GetFirmwareInfo = 0x60001,
    GetLinkPulseInfo = 0x60004,
    GetPacketInfo,
    ReadMemory = 0x60009,
    ReadRegisters,
    GetMode,
    GetChecksumResult,
    GetTaskInfo = 0x6000E,
    GetExtendedInfo = 0x60000 + 1000,

    BeginPilot = 0x90001,
    PilotSamples,
    EndPilot,
};

enum class Group : std::uint32_t { AcqParam = 1, Shot, Noise, Loader, Init, Status, Pilot = 9 };

constexpr Group GroupOf(Code code)
{
    return static_cast<Group>(static_cast<std::uint32_t>(code) >> 16);
}

constexpr Code MakeCode(std::uint16_t group, std::uint16_t subCommand)
{
    return static_cast<Code>(std::uint32_t{group} << 16 | subCommand);
}

inline constexpr std::size_t kMaxPacketData = 1420;
inline constexpr std::uint32_t kLoaderGuardWord = 0x51564C44;

// A VQ packet from the controller.
struct Command {
    Code code{};
    int firstBoard = 0;
    int lastBoard = 0;
    bool wantsAnswer = false;
    std::uint32_t answerPort = 0;
    std::uint32_t sequence = 0;
    ByteSpan data;

    // Zero beyond the end of the data.
    std::uint32_t Word(std::size_t index) const { return ByteReader(data).Seek(4 * index).U32(); }
};

std::optional<Command> ReadCommand(ByteSpan bytes);

// A VQ packet from a board.
struct Packet {
    Code code{};
    Bytes data;
    std::uint32_t port = kShotPort;
    int board = 0;
    bool isAnswer = false;
    std::uint32_t sequence = 0;
    std::uint32_t minorVersion = 0;
    std::optional<std::uint32_t> claimedLength; // in place of the true one
};

Bytes WritePacket(const Packet& packet);

// The six words with which the data of every shot and noise packet begins.
struct TransferHeader {
    std::uint32_t offset = 0;
    std::uint32_t shot = 0;
    std::uint32_t packetCount = 1;
    std::uint32_t packetNumber = 1;
    std::uint32_t totalBytes = 0;
    std::uint32_t channel = 0;
};

// The payload in as many packets as it takes, and at least one.
void AppendTransfer(std::vector<Packet>& packets, Code code, ByteSpan payload = {}, TransferHeader header = {});

// The ten network settings, in their order on the wire.
struct Tuning {
    std::int32_t downloadSpeed = 350;
    std::int32_t routingDelay = 100;
    std::int32_t lineDelay = 1100;
    std::int32_t ackTimeOut = 100;
    std::int32_t ethernetType = 0;
    std::int32_t rounds = 11;
    std::int32_t packetAttempts = 2;
    std::int32_t commandAttempts = 2;
    std::int32_t lostLinkTimeOut = 7;
    std::int32_t uploadSpeed = 80;
};
using TuningWords = std::array<std::int32_t, 10>;

} // namespace sim
