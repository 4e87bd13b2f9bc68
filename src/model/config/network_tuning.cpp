#include "model/config/network_tuning.h"

NetworkTuningParams::NetworkTuningParams(bool wireless)
{
    if (!wireless)
        return;
    m_nNetworkSpeedInKbPerSec = 140;
    m_nTxAckTimeOutInMSec = 300;
    m_nVQPacketMaxRetryTxSocketPacket = 3;
    m_nVQPacketMaxRetryTxVQPacket = 3;
    m_nUploadNetworkSpeedInKbPerSec = 40;
}

bool NetworkTuningParams::IsEqual(const NetworkTuningParams& other) const
{
    NetworkTuningParams timing = other;
    timing.m_nQuarvelLostLinkResetTimeOutInSec = m_nQuarvelLostLinkResetTimeOutInSec;
    return *this == timing;
}
