// What a board reports about itself. The initial values are those of a board that has not been asked yet.
#pragma once

#include "model/config/filter_catalogue.h"
#include "model/config/network_tuning.h"
#include "model/limits.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

using MacAddress = std::array<std::uint8_t, 6>;

// "00.1A.2B.3C.4D.5E"
std::string FormatMacAddress(const MacAddress& address);

struct FirmwareVersion {
    std::uint32_t major = 1;
    std::uint32_t minor = 0;

    auto operator<=>(const FirmwareVersion&) const = default;
};

enum class BoardPosition : std::uint32_t { Middle = 0, Last = 1, First = 2, Only = 3 }; // in its box

struct EthernetStatistics {
    std::uint32_t txPackets = 0;
    std::uint32_t txBytesHigh = 0;
    std::uint32_t txBytesLow = 0;
    std::uint32_t txErrors = 0;
    std::uint32_t txCarrierErrors = 0;
    std::uint32_t txHeartbeatErrors = 0;
    std::uint32_t txWindowErrors = 0;
    std::uint32_t txAbortedErrors = 0;
    std::uint32_t rxMissedErrors = 0;
    std::uint32_t collisions = 0;
    std::uint32_t rxPackets = 0;
    std::uint32_t rxBytesHigh = 0;
    std::uint32_t rxBytesLow = 0;
    std::uint32_t rxErrors = 0;
    std::uint32_t rxRuntErrors = 0;
    std::uint32_t rxExtraDataErrors = 0;
    std::uint32_t rxAlignErrors = 0;
    std::uint32_t rxCrcErrors = 0;
    std::uint32_t rxFrameErrors = 0;
    std::uint32_t sendUnderrun = 0;
};

struct SocketPortStatistics {
    std::uint32_t m_uiLoopCount = 0;
    std::uint32_t m_uiGoodForwardCount = 0;
    std::uint32_t m_uiBadForwardCount = 0;
    std::uint32_t m_uiGoodCmdCount = 0;
    std::uint32_t m_uiBadCmdCount = 0;
    // Four one-byte counters each.
    std::uint32_t m_W32Bad_B3Address_B2Proto_B1Len_B0NotForMe = 0;
    std::uint32_t m_W32Bad_B3NoRx_B2Ack_B1SameId_B0GreaterId = 0;
    std::uint32_t m_W32_B3NoResponse_B2TxBidErr_B1TxFail_B0RetryTxSocket = 0;
};

// The acquisition parameters in force on the board.
struct RunningParameters {
    std::int32_t acquisitionLength = 256;
    std::int32_t recordLength = 256;
    std::int32_t pilotLength = 0;
    float sampleRateHz = 1000.0f;
    std::int32_t triggerDelayMs = 0;
    bool readyForTrigger = true;
    std::int32_t triggerSensitivity = 100;
    std::int32_t triggerHoldoff = 0; // in units of 10 ms
    std::int32_t stackPolarity = 1;
    std::array<FilterCoefficients, 2> filters{};
    std::int32_t stackMode = 0;
};

struct BoardInfo {
    static constexpr std::size_t kSize = 1016;
    // Where the running gain codes begin; older blocks end before it.
    static constexpr std::size_t kGainCodesOffset = 984;

    // Bits of hardwareConfiguration.
    static constexpr std::uint32_t kLongDistanceJumper = 1u << 1;
    static constexpr std::uint32_t kOscillatorTestBoard = 1u << 15;
    static constexpr std::uint32_t kFlashTableInUse = 1u << 16;
    static constexpr std::uint32_t kVqBoxCase = 1u << 17;
    static constexpr std::uint32_t kAutomaticPowerUp = 1u << 18;

    std::string programName = "TARNIX  ";
    FirmwareVersion programVersion;
    std::string loaderName = "BOOTLD  ";
    FirmwareVersion loaderVersion;
    std::uint32_t hardwareVersion = 3;
    std::uint16_t flashTableUpdates = 0;
    std::uint16_t flashLoaderUpdates = 0;
    float batteryVoltage = 12.0f;
    std::array<bool, 2> linkDetected{};
    BoardPosition position = BoardPosition::Middle;
    std::uint32_t hardwareConfiguration = 0;
    std::uint32_t codeMemorySize = 0xFFFFF; // 48-bit words
    std::uint32_t dataMemorySize = 0xFFFFF; // 32-bit words
    std::uint32_t numChannels = kChannelsPerBoard;
    std::uint32_t maxTriggerSensitivity = 100;
    float maxSampleRate = 20.2f;
    float maxAmplitude = 3.0f; // V
    std::array<float, 4> preampGainsDb{0.0f, 12.0f, 24.0f, 36.0f};
    // For channels 1-4 and 5-8, which of the four gains they offer.
    std::array<std::array<bool, 4>, 2> gainAvailable{{{true, true, true, true}, {true, true, true, true}}};
    std::array<EthernetStatistics, 2> ethernet;
    bool hasReset = false;
    std::int32_t boardId = 0;
    MacAddress controllerId{};
    std::array<std::uint32_t, 2> connectionDirection{1, 1};
    std::uint32_t masterTrigger = 0; // 1 master, 0 not, any other value undefined
    RunningParameters running;
    std::int32_t parameterState = 0;
    std::int32_t postAcquisitionState = 0;
    std::int32_t acquisitionTaskState = 0;
    std::int32_t acquisitionState = 0;
    std::int32_t triggerHoldoffState = 0;
    std::array<SocketPortStatistics, 10> ports;
    NetworkTuningParams tuning;
    std::array<std::int32_t, kChannelsPerBoard> runningGainCodes{}; // 0 to 3, for 0 to 36 dB
};

// How many of the boards carry the internal oscillator test board, which the line tests drive.
enum class TestBoardPresence { None = 0, All = 1, Some = 2 };
// None also for no board at all.
TestBoardPresence GetTestBoardPresence(std::span<const BoardInfo> boards);

// Nothing when the block is shorter than BoardInfo::kSize.
std::optional<BoardInfo> ReadBoardInfo(std::span<const std::uint8_t> block);

class ByteReader;
EthernetStatistics ReadEthernetStatistics(ByteReader& in);
