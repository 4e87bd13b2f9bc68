#pragma once

#include <array>

// By baud-rate index.
inline constexpr std::array kBaudRates{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                       19200, 38400, 56000, 57600, 115200, 128000, 256000};

struct SerialPortSettings {
    bool m_bEnable = false;
    int m_nPort = 1; // 0 is COM1
    int m_nBaudRateNdx = 6;
    int m_nParity = 0;
    int m_nStopBit = 0;
    int m_nByteSize = 8;
};

struct SerialInputSettings : SerialPortSettings {
    // Bits of m_nStringTypeToStore. A negative value stores other strings too.
    static constexpr int kStoreGpgga = 1;
    static constexpr int kStoreGpgll = 2;
    static constexpr int kStoreGprmc = 4;
    static constexpr int kStoreGpzda = 8;
    static constexpr int kStorePtnlggk = 16;

    // Turns off the port and everything that listens to it.
    void SwitchOff() { m_bEnable = m_bAlarmBox = m_bEnableDurantCounter = m_bAsteriskTerminator = false; }

    bool m_bAlarmBox = false;
    int m_nExtBlkSzOpt = 0; // 1: the SEG-D external header has m_nExtBlkSz blocks
    int m_nExtBlkSz = 29;
    double m_dTimeWindow = 1.0; // s
    bool m_bCompareShotAndFileId = false;
    int m_nNavColumnForShotId = 1;
    int m_nStringTerminator = '\n';
    bool m_bEnableDurantCounter = false;
    bool m_bUseGpsTime = true;
    int m_nStringTypeToStore = kStoreGpgga;
    bool m_bAsteriskTerminator = false; // for this run only: strings end at '*'
};

struct SerialOutputSettings : SerialPortSettings {
    int m_nOutputFormat = 0;
};
