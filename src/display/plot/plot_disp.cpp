#include "display/plot/plot_disp.h"

#include <algorithm>

bool CPlotDisp::SetTimeWindow(float start, float end)
{
    const bool startChanged = SetStartTime(start);
    return SetEndTime(end) || startChanged;
}

bool CPlotDisp::SetChannelRange(unsigned first, unsigned last)
{
    const bool firstChanged = SetFirstChannel(first);
    return SetLastChannel(last) || firstChanged;
}

bool CPlotDisp::SetDisplayWindow(float start, float end, unsigned first, unsigned last)
{
    const bool timeChanged = SetTimeWindow(start, end);
    return SetChannelRange(first, last) || timeChanged;
}

bool CPlotDisp::SetTraceTypeDisp(const CTraceTypeDisp& kinds)
{
    if (m_TraceTypeDisp.IsEqual(kinds))
        return false;
    m_TraceTypeDisp.CopyFrom(kinds);
    return Changed(true);
}

bool CPlotDisp::SetAuxChannelFlags(const AuxFlags& flags)
{
    const bool changed = flags != m_AuxFlags;
    m_AuxFlags = flags;
    m_bAuxGroupActive = std::ranges::any_of(m_AuxFlags, [](bool shown) { return shown; });
    return Changed(changed);
}

bool CPlotDisp::InAuxGroup(unsigned channel, int& position) const
{
    const unsigned distance = channel - m_uiFirstAuxChannel; // unsigned: a channel below the group is far above it
    position = static_cast<int>(distance);
    return distance < kAuxGroupSize;
}

bool CPlotDisp::IsChannelInRange(unsigned channel) const
{
    if (int position = 0; InAuxGroup(channel, position))
        return m_bAuxGroupActive && m_AuxFlags[static_cast<std::size_t>(position)];
    return channel >= m_uiFirstChannel && channel <= m_uiLastChannel;
}

bool CPlotDisp::IsChannelDisplayed(unsigned channel, unsigned flags) const
{
    if (channel < m_uiFirstChannel || channel > m_uiLastChannel || flags == 0)
        return false;
    if (int position = 0;
        InAuxGroup(channel, position) && !(m_bAuxGroupActive && m_AuxFlags[static_cast<std::size_t>(position)]))
        return false;
    return m_TraceTypeDisp.IsChannelDisplayed(static_cast<int>(channel), flags);
}
