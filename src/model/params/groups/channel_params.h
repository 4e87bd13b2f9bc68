#pragma once

// Channel numbers count from 1. The per-channel tables take an index, which is the number less one.

#include "model/limits.h"
#include "model/record/record_header.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CInitInfo;

// Taper and Roll give the channels near the shot low gain.
enum class GainStyle : std::int32_t { AllLow = 2, AllHigh = 3, Taper = 4, Roll = 5, Individual = 6 };

inline constexpr int kLowGainNdx = 2;
inline constexpr int kHighGainNdx = 3;

template <class T>
using PerChannel = std::array<T, kMaxChannels>;

template <class T>
constexpr PerChannel<T> ForEveryChannel(T value)
{
    PerChannel<T> table;
    table.fill(value);
    return table;
}

// The channels that an operation addresses. An index outside the tables throws std::out_of_range.
using ChannelIndexes = std::vector<int>;

// The indexes from `first` to `last`, both included.
ChannelIndexes ChannelRange(int first, int last);
// The same for board channels: each is replaced by its place in the record while channel mapping is on.
ChannelIndexes RemappedChannelRange(int first, int last, const CInitInfo& system);
// The indexes of the entries that are set.
template <class Flags>
ChannelIndexes FlaggedChannels(const Flags& selection)
{
    ChannelIndexes indexes;
    for (std::size_t i = 0; i < std::size(selection); ++i)
        if (selection[i])
            indexes.push_back(static_cast<int>(i));
    return indexes;
}

struct ChannelParams {
    // These return whether a channel changed. The first two only turn data channels off and on; the others leave just
    // the pilot and the wackers alone. Call BuildDeadChannelList() afterwards.
    bool DeactivateChannels(const ChannelIndexes& indexes);
    bool ActivateChannels(const ChannelIndexes& indexes);
    bool SetChannelsInactive(const ChannelIndexes& indexes);
    bool SetChannelsData(const ChannelIndexes& indexes);
    bool SetChannelsAux(const ChannelIndexes& indexes);
    bool AreChannelsInactive(const ChannelIndexes& indexes) const;

    void BuildDeadChannelList();
    std::span<const int> GetDeadChannels() const { return std::span(m_DeadChanls).first(m_NumDeadChanls); }

    bool FreezeChannels(const ChannelIndexes& indexes);
    bool UnfreezeChannels(const ChannelIndexes& indexes);
    bool IsAnyChannelFrozen() const;
    void UnfreezeAllChannels();

    // Takes every channel's low and high gain from the board that records it.
    void LoadBoardGainTables(const CInitInfo& system);
    // Makes the gain style Individual.
    void SetChannelGains(bool high, const ChannelIndexes& indexes, const CInitInfo& system);
    GainStyle GetGainStyle() const { return m_GainStyle; }
    bool IsHighGain(int index) const { return m_iGainNdx.at(index) == kHighGainNdx; }
    int GetLowGainDb(int index) const { return m_LowGainDb.at(index); }
    int GetHighGainDb(int index) const { return m_HighGainDb.at(index); }
    int GetChannelGainDb(int index) const { return m_ChannelGainDb.at(index); }

    int m_nChannels = 12; // of the system
    int m_StartChanl = 1;
    int m_EndChanl = 12;
    int m_FirstAuxChanl = kNoAuxChannel;
    int m_PilotChanl = -1; // -1 for none
    PerChannel<ChannelMode> m_iChanlMode{};
    PerChannel<bool> m_iFreeze{};
    int m_NumDeadChanls = 0;
    PerChannel<int> m_DeadChanls{}; // the numbers of the inactive channels

    GainStyle m_GainStyle = GainStyle::AllLow;
    GainStyle m_AuxGainStyle = GainStyle::AllLow;
    int m_iGainRadiusInGeophone = 1;
    PerChannel<int> m_iGainNdx = ForEveryChannel(kLowGainNdx);
    PerChannel<int> m_LowGainDb = ForEveryChannel(24);
    PerChannel<int> m_HighGainDb = ForEveryChannel(36);
    PerChannel<int> m_ChannelGainDb = m_LowGainDb; // in force

protected:
    void SetGain(int index, bool high);
};
