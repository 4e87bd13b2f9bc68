#pragma once

// The commands that manage the boards themselves. All three families are answered on port 2 and share its lock.
// Lines and boards count from 0.

#include "network/protocol/command_sender.h"

class InitCommands {
public:
    explicit InitCommands(CommandSender& sender) : m_sender(sender) {}

    // Tells the boards of every line the size of their line and of the system, and the network timing.
    [[nodiscard]] bool SetTotalQuarvelCmd();
    // To all boards. The controller, too, works with these values from now on.
    [[nodiscard]] bool SetNetworkParameterCmd(const NetworkTuningParams& tuning);
    [[nodiscard]] bool SetNetworkParameterCmd(int line, int board, const NetworkTuningParams& tuning);

    [[nodiscard]] bool ResetQuarvelCmd(int line, int board);
    [[nodiscard]] bool ResetAllQuarvelAtOnce();
    [[nodiscard]] bool PowerDownQuarvelCmd(int line, int board);
    [[nodiscard]] bool PowerDownAllQuarvelAtOnce();

    // While a board's signal is on, it powers up the board behind it.
    [[nodiscard]] bool PowerUpSignalCmd(bool on);
    [[nodiscard]] bool PowerUpSignalCmd(int line, int board, bool on, bool waitForAnswer);
    [[nodiscard]] bool BlinkPowerLedCmd(int line, int board,
                                        const std::array<std::int32_t, 4>& pattern = {1, 100, 100, 15000});

private:
    CommandSender& m_sender;
};

class LoaderCommands {
public:
    static constexpr std::size_t kMaxCodeBytes = 1372;

    // The loader ignores commands that do not begin with its guard word: the setting "LoaderGuardWord".
    explicit LoaderCommands(CommandSender& sender);

    [[nodiscard]] bool SendInitCodeBufferCommand();
    [[nodiscard]] bool SendNormalDataCommand(std::uint32_t sectionCode, std::uint32_t address, ByteSpan code);
    // Fills the words from `first` to `last` with one five-byte word.
    [[nodiscard]] bool SendCompressDataCommand(std::uint32_t sectionCode, std::uint32_t first, std::uint32_t last,
                                               ByteSpan word);
    [[nodiscard]] bool SendDownloadEndCommand(std::uint32_t checksum);
    [[nodiscard]] bool ExecuteNewCode();

private:
    [[nodiscard]] bool SendBlock(const VqCommand& command, const char* method, ByteSpan words, ByteSpan code = {});

    CommandSender& m_sender;
    ByteWriter m_block; // a word that a command does not set keeps what the last one left
};

class PilotCommands {
public:
    explicit PilotCommands(CommandSender& sender) : m_sender(sender) {}

    // A request to stop ends the transfer between two packets.
    [[nodiscard]] bool SendPilotToBoards(std::span<const float> pilot, std::stop_token stop = {});

private:
    [[nodiscard]] bool BeginPilotTransfer();
    [[nodiscard]] bool SendPilotData(std::span<const float> pilot, const std::stop_token& stop);
    [[nodiscard]] bool EndPilotTransfer();

    CommandSender& m_sender;
};
