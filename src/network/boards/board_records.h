#pragma once

#include "model/config/board_info.h"
#include "network/protocol/response_tracker.h"

// The first fields of the board information block, which a board also sends on their own.
struct FirmwareInfo {
    static constexpr std::size_t kSize = 40;

    std::string programName;
    FirmwareVersion programVersion{0, 0};
    std::string loaderName;
    FirmwareVersion loaderVersion{0, 0};
    std::uint32_t hardwareVersion = 0;
    std::uint16_t flashTableUpdates = 0;
    std::uint16_t flashLoaderUpdates = 0;
};

FirmwareInfo ReadFirmwareInfo(ByteSpan block);

// Of a board's two Ethernet ports.
using PacketStatistics = std::array<EthernetStatistics, 2>;

// What each board last reported. Any thread; lines and boards count from 0. A board that has not reported yet reads
// as zeros, so with loader version 0, except for its gains.
class BoardRecords {
public:
    BoardInfo Info(int line, int board) const;
    FirmwareInfo Firmware(int line, int board) const;
    PacketStatistics Statistics(int line, int board) const;

    // Older programs send older, shorter blocks; what they leave out keeps its value. False for a block that is too
    // long for its version.
    [[nodiscard]] bool StoreInfo(int line, int board, const Response& answer);
    void StoreFirmware(int line, int board, const FirmwareInfo& firmware);
    void StoreStatistics(int line, int board, const PacketStatistics& statistics);

private:
    struct Record {
        Record();

        ByteWriter block;
        FirmwareInfo firmware;
        PacketStatistics statistics;
    };

    mutable std::mutex m_mutex;
    mutable std::map<std::pair<int, int>, Record> m_records;
};
