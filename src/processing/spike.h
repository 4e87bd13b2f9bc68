#pragma once

#include <array>
#include <string>
#include <utility>

class CIniStore;

// How one channel that records a random source (a wacker channel) becomes a spike train.
struct CSpikeParam {
    float m_fThresholdInMV = 0;
    float m_fHoldoffTimeInMs = 70;
    int m_iSpikeChannel = -1; // 1-based; below 1 the slot is unused
    bool m_bMaximizeSpikeChannel = false;

    bool IsUsed() const { return m_iSpikeChannel >= 1; }
    bool operator==(const CSpikeParam&) const = default;
    bool IsEqual(const CSpikeParam& other) const { return *this == other; }

    bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);
};

// The wacker channels whose spike trains add up to the pilot of a random source.
struct CSpike {
    static constexpr int kSpikeChannels = 4;
    static constexpr int kNoPilotWanted = -999; // as the pilot channel: make the spike trains only

    bool m_bSpikeOn = false;
    bool m_bAddChannelOnly = false; // the channels are added as they are, without spiking
    bool m_bMaximizePilotChannel = true;
    int m_iPilotChannel = -1; // 1-based destination; -1 for none
    std::array<CSpikeParam, kSpikeChannels> m_SpikeParam;

    bool operator==(const CSpike&) const = default;
    bool IsEqual(const CSpike& other) const { return *this == other; }
    bool Differs(const CSpike& other) const { return *this != other; }
    CSpike& CopyFrom(const CSpike& other) { return *this = other; }
    void CopyTo(CSpike& other) const { other = *this; }

    // These tell whether anything changed.
    bool CopyFromIfDifferent(const CSpike& other) { return std::exchange(*this, other) != other; }
    bool CopySpikeChannelsFrom(const CSpike& other);
    bool SetPilotChannel(int channel) { return std::exchange(m_iPilotChannel, channel) != channel; }

    // The first channel that two slots name, or -1.
    int FindDuplicateSpikeChannel() const;
    int CountSpikeChannels() const;
    // Such as "3, 17".
    std::string FormatSpikeChannelList() const;

    // Saving first removes every key that begins with the prefix.
    bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);
};
