#pragma once

#include <array>
#include <cstdint>

// Speeds, delays and retry counts of the acquisition network. The initial values are the wired defaults.
struct NetworkTuningParams {
    NetworkTuningParams() = default;
    explicit NetworkTuningParams(bool wireless);

    // Leaves out the power-down time-out, which has no bearing on the network's timing.
    bool IsEqual(const NetworkTuningParams& other) const;
    bool operator==(const NetworkTuningParams&) const = default;

    std::int32_t m_nNetworkSpeedInKbPerSec = 350;
    std::int32_t m_nRoutingDelayInMSec = 100;
    std::int32_t m_nLineDelayInMSec = 1100;
    std::int32_t m_nTxAckTimeOutInMSec = 100;
    std::int32_t m_nEthernetType = 0; // 1 selects the marked length word
    std::int32_t m_nDRSocketMaxRetryTxEtherPacket = 11;
    std::int32_t m_nVQPacketMaxRetryTxSocketPacket = 2;
    std::int32_t m_nVQPacketMaxRetryTxVQPacket = 2;
    std::int32_t m_nQuarvelLostLinkResetTimeOutInSec = 7;
    std::int32_t m_nUploadNetworkSpeedInKbPerSec = 80;
};

struct NetworkTuningField {
    std::int32_t NetworkTuningParams::*member;
    const char* name; // in the settings
    std::int32_t min; // what the operator may enter
    std::int32_t max;
};

// In the order in which the values travel to and from the boards.
inline constexpr std::array<NetworkTuningField, 10> kNetworkTuningFields{{
    {&NetworkTuningParams::m_nNetworkSpeedInKbPerSec, "NetworkSpeedInKbPerSec", 1, 10000},
    {&NetworkTuningParams::m_nRoutingDelayInMSec, "RoutingDelayInMSec", 0, 60000},
    {&NetworkTuningParams::m_nLineDelayInMSec, "LineDelayInMSec", 1, 20000},
    {&NetworkTuningParams::m_nTxAckTimeOutInMSec, "TxAckTimeOutInMSec", 1, 10000},
    {&NetworkTuningParams::m_nEthernetType, "EthernetType", 0, 1},
    {&NetworkTuningParams::m_nDRSocketMaxRetryTxEtherPacket, "DRSocketMaxRetryTxEtherPacket", 1, 20},
    {&NetworkTuningParams::m_nVQPacketMaxRetryTxSocketPacket, "VQPacketMaxRetryTxSocketPacket", 1, 10},
    {&NetworkTuningParams::m_nVQPacketMaxRetryTxVQPacket, "VQPacketMaxRetryTxVQPacket", 1, 10},
    {&NetworkTuningParams::m_nQuarvelLostLinkResetTimeOutInSec, "QuarvelLostLinkResetTimeOutInSec", 0, INT32_MAX},
    {&NetworkTuningParams::m_nUploadNetworkSpeedInKbPerSec, "UploadNetworkSpeedInKbPerSec", 1, 10000},
}};

// How the network cards are opened for capture.
struct CaptureSettings {
    std::uint32_t m_nCaptureType = 28; // open flags
    std::int32_t m_nMaxCaptureSize = 1514;
    std::int32_t m_nReadTimeout = 1; // ms
    std::int32_t m_nMinToCopy = 1;

    bool operator==(const CaptureSettings&) const = default;
};
