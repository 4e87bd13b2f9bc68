#include "model/params/groups/channel_params.h"

#include "model/config/init_info.h"

#include <algorithm>
#include <utility>

namespace {

bool IsPilotOrWacker(ChannelMode mode)
{
    return mode == ChannelMode::Pilot || mode == ChannelMode::Wacker;
}

bool HasSpecialUse(ChannelMode mode)
{
    return IsPilotOrWacker(mode) || mode == ChannelMode::Aux || mode == ChannelMode::Invalid;
}

// True when an entry changed.
template <class T, class LeftAlone>
bool SetEntries(PerChannel<T>& table, const ChannelIndexes& indexes, T value, LeftAlone isLeftAlone)
{
    bool changed = false;
    for (const int index : indexes)
        if (T& entry = table.at(index); !isLeftAlone(entry))
            changed |= std::exchange(entry, value) != value;
    return changed;
}

constexpr auto kNever = [](bool) { return false; };

} // namespace

ChannelIndexes ChannelRange(int first, int last)
{
    ChannelIndexes indexes;
    for (int index = first; index <= last; ++index)
        indexes.push_back(index);
    return indexes;
}

ChannelIndexes RemappedChannelRange(int first, int last, const CInitInfo& system)
{
    ChannelIndexes indexes;
    for (int index = first; index <= last; ++index)
        if (const int position = system.GetPositionOfBoardChannel(index + 1); position > 0)
            indexes.push_back(position - 1);
    return indexes;
}

bool ChannelParams::DeactivateChannels(const ChannelIndexes& indexes)
{
    return SetEntries(m_iChanlMode, indexes, ChannelMode::Inactive, HasSpecialUse);
}

bool ChannelParams::ActivateChannels(const ChannelIndexes& indexes)
{
    return SetEntries(m_iChanlMode, indexes, ChannelMode::Data, HasSpecialUse);
}

bool ChannelParams::SetChannelsInactive(const ChannelIndexes& indexes)
{
    return SetEntries(m_iChanlMode, indexes, ChannelMode::Inactive, IsPilotOrWacker);
}

bool ChannelParams::SetChannelsData(const ChannelIndexes& indexes)
{
    return SetEntries(m_iChanlMode, indexes, ChannelMode::Data, IsPilotOrWacker);
}

bool ChannelParams::SetChannelsAux(const ChannelIndexes& indexes)
{
    return SetEntries(m_iChanlMode, indexes, ChannelMode::Aux, IsPilotOrWacker);
}

bool ChannelParams::AreChannelsInactive(const ChannelIndexes& indexes) const
{
    return std::ranges::all_of(indexes, [&](int index) { return m_iChanlMode.at(index) == ChannelMode::Inactive; });
}

void ChannelParams::BuildDeadChannelList()
{
    m_StartChanl = 1;
    m_EndChanl = m_nChannels;
    m_NumDeadChanls = 0;
    for (int index = 0; index < m_nChannels; ++index)
        if (m_iChanlMode.at(index) == ChannelMode::Inactive)
            m_DeadChanls[m_NumDeadChanls++] = index + 1;
}

bool ChannelParams::FreezeChannels(const ChannelIndexes& indexes)
{
    return SetEntries(m_iFreeze, indexes, true, kNever);
}

bool ChannelParams::UnfreezeChannels(const ChannelIndexes& indexes)
{
    return SetEntries(m_iFreeze, indexes, false, kNever);
}

bool ChannelParams::IsAnyChannelFrozen() const
{
    return std::ranges::any_of(std::span(m_iFreeze).first(m_nChannels), std::identity());
}

void ChannelParams::UnfreezeAllChannels()
{
    m_iFreeze.fill(false);
}

void ChannelParams::LoadBoardGainTables(const CInitInfo& system)
{
    constexpr int kChannelsPerGroup = 4;
    int boardChannel = 0;
    for (int line = 0; line < system.GetNumLines(); ++line) {
        for (const CQuarvel& board : std::span(system.m_Lines[line].m_Boards).first(system.GetNumBoardsOnLine(line))) {
            if (board.m_nChannels <= 0)
                continue;
            const BoardInfo& info = board.m_BoardInfo;
            for (int slot = 0; slot < kChannelsPerBoard; ++slot) {
                const int index = system.GetPositionOfBoardChannel(++boardChannel) - 1;
                if (index < 0 || index >= kMaxChannels)
                    continue;
                // The first gain on offer is the low one, the last of the others the high one.
                int* entry = &m_LowGainDb[index];
                for (std::size_t gain = 0; gain < info.preampGainsDb.size(); ++gain)
                    if (info.gainAvailable[slot / kChannelsPerGroup][gain])
                        *std::exchange(entry, &m_HighGainDb[index]) = static_cast<int>(info.preampGainsDb[gain]);
            }
        }
    }
}

void ChannelParams::SetChannelGains(bool high, const ChannelIndexes& indexes, const CInitInfo& system)
{
    m_GainStyle = GainStyle::Individual;
    LoadBoardGainTables(system);
    for (const int index : indexes)
        SetGain(index, high);
}

void ChannelParams::SetGain(int index, bool high)
{
    m_iGainNdx.at(index) = high ? kHighGainNdx : kLowGainNdx;
    m_ChannelGainDb[index] = high ? m_HighGainDb[index] : m_LowGainDb[index];
}
