#pragma once

#include "network/boards/board_power.h"

// Loads a program into every board through its boot loader, and starts it.
class ProgramUpload {
public:
    // With `adjustSpeed` the boards get the operator's tuning again after a failed attempt.
    ProgramUpload(CommandSender& sender, StatusCommands& status, BoardPower& power, bool adjustSpeed);

    // Up to four attempts. The path is a stored one. False also after a cancel.
    [[nodiscard]] bool LoadFirmware(const std::string& path);

private:
    enum class Result : int;

    Result UploadFirmware(const std::string& path);
    Result CheckLoaders();
    Result SendFirmwareImage(const std::string& path, std::uint32_t& checksum);
    Result StartProgram(std::uint32_t checksum);
    bool Begin(const char* step) const;
    Result Fail(const char* text, Result result) const;
    void ReportFailure(Result result, int attempt) const;
    void Recover(bool reset, Clock::duration settleTime);

    LineNetwork& m_network;
    const NetworkProgress& m_progress;
    InitCommands m_init;
    LoaderCommands m_loader;
    StatusCommands& m_status;
    BoardPower& m_power;
    const bool m_adjustSpeed;
};
