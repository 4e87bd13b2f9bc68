#include "model/record/trace_type_disp.h"

#include "core/logging/line_writer.h"
#include "model/record/record_types.h"
#include "platform/archive.h"
#include "processing/parameters.h"

#include <utility>

namespace {

template <class T>
bool Change(T& member, const T& value)
{
    return std::exchange(member, value) != value;
}

// Both stored forms have these, then the channel selection, then the filters.
ParameterList Kinds(CTraceTypeDisp& traces)
{
    return {
        {"m_bDisplaySoftAux", &traces.m_bDisplaySoftAux},
        {"m_bDisplayWacker", &traces.m_bDisplayWacker},
        {"m_bDisplayPilot", &traces.m_bDisplayPilot},
        {"m_bDisplayData", &traces.m_bDisplayData},
        {"m_bDisplayOddTrace", &traces.m_bDisplayOddTrace},
        {"m_bDisplayEvenTrace", &traces.m_bDisplayEvenTrace},
        {"m_iDisplayEveryNthTrace", &traces.m_iDisplayEveryNthTrace},
        {"m_iStartPlotChannelAt", &traces.m_iStartPlotChannelAt},
    };
}

ParameterList Filters(CTraceTypeDisp& traces)
{
    return {
        {"m_iPlotOrder", &traces.m_iPlotOrder},
        {"m_iMinDisplayLine", &traces.m_iMinDisplayLine},
        {"m_iMaxDisplayLine", &traces.m_iMaxDisplayLine},
        {"m_iMinDisplayReceiver", &traces.m_iMinDisplayReceiver},
        {"m_iMaxDisplayReceiver", &traces.m_iMaxDisplayReceiver},
        {"m_bFilterByLine", &traces.m_bFilterByLine},
        {"m_bFilterByPoint", &traces.m_bFilterByPoint},
        {"m_bDisplaySelectedHardware", &traces.m_bDisplaySelectedHardware},
    };
}

} // namespace

bool CTraceTypeDisp::SetDisplaySoftAux(bool display)
{
    return Change(m_bDisplaySoftAux, display);
}

bool CTraceTypeDisp::SetDisplayWacker(bool display)
{
    return Change(m_bDisplayWacker, display);
}

bool CTraceTypeDisp::SetDisplayPilot(bool display)
{
    return Change(m_bDisplayPilot, display);
}

bool CTraceTypeDisp::SetDisplayData(bool display)
{
    return Change(m_bDisplayData, display);
}

bool CTraceTypeDisp::SetDisplayOddTrace(bool display)
{
    return Change(m_bDisplayOddTrace, display);
}

bool CTraceTypeDisp::SetDisplayEvenTrace(bool display)
{
    return Change(m_bDisplayEvenTrace, display);
}

bool CTraceTypeDisp::SetDisplaySelectedHardware(bool display)
{
    return Change(m_bDisplaySelectedHardware, display);
}

bool CTraceTypeDisp::SetChannelSelect(const CChannelSelect& selection)
{
    return Change(m_ChannelSelect, selection);
}

bool CTraceTypeDisp::SetPlotOrder(int order)
{
    return Change(m_iPlotOrder, order);
}

bool CTraceTypeDisp::SetDisplayAllKinds(bool display)
{
    return SetDisplaySoftAux(display) | SetDisplayWacker(display) | SetDisplayPilot(display) | SetDisplayData(display);
}

bool CTraceTypeDisp::DisplayDataOnly()
{
    return SetDisplaySoftAux(false) | SetDisplayWacker(false) | SetDisplayPilot(false) | SetDisplayData(true);
}

bool CTraceTypeDisp::SetEveryNthTrace(int step, int startChannel)
{
    return Change(m_iDisplayEveryNthTrace, step) | Change(m_iStartPlotChannelAt, startChannel);
}

bool CTraceTypeDisp::SetLineReceiverFilter(bool byLine, int minLine, int maxLine, bool byPoint, int minReceiver,
                                           int maxReceiver)
{
    return Change(m_bFilterByLine, byLine) | Change(m_iMinDisplayLine, minLine) | Change(m_iMaxDisplayLine, maxLine) |
           Change(m_bFilterByPoint, byPoint) | Change(m_iMinDisplayReceiver, minReceiver) |
           Change(m_iMaxDisplayReceiver, maxReceiver);
}

bool CTraceTypeDisp::IsAllKindsDisplayed() const
{
    return m_bDisplaySoftAux && m_bDisplayWacker && m_bDisplayPilot && m_bDisplayData;
}

bool CTraceTypeDisp::IsChannelDisplayed(int channel, unsigned flags) const
{
    if (flags & ChannelFlag::kAux)
        return m_bDisplaySoftAux;
    if (flags & ChannelFlag::kWacker)
        return m_bDisplayWacker;
    if (flags & ChannelFlag::kPilot)
        return m_bDisplayPilot;
    const std::int64_t distance = std::int64_t{channel} - m_iStartPlotChannelAt;
    return flags != 0 && m_bDisplayData && (channel % 2 != 0 ? m_bDisplayOddTrace : m_bDisplayEvenTrace) &&
           distance >= 0 && distance % std::max(m_iDisplayEveryNthTrace, 1) == 0 && m_ChannelSelect.IsSelected(channel);
}

CTraceTypeDisp& CTraceTypeDisp::CopyFrom(const CTraceTypeDisp& other)
{
    *this = other;
    if (!m_bDisplaySelectedHardware)
        m_HardwareSelect.SetText("*");
    return *this;
}

bool CTraceTypeDisp::IsEqual(const CTraceTypeDisp& other) const
{
    CTraceTypeDisp renamed = other;
    renamed.m_sName = m_sName;
    return *this == renamed;
}

void CTraceTypeDisp::Serialize(Archive& ar)
{
    ar.Version(1);
    SerializeParameters(Kinds(*this), ar);
    m_ChannelSelect.Serialize(ar);
    SerializeParameters(Filters(*this), ar);
}

bool CTraceTypeDisp::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    CTraceTypeDisp copy = *this;
    bool complete = SaveParameters(Kinds(copy), store, section, prefix);
    complete &= m_ChannelSelect.SaveParams(store, section, prefix + ".m_ChannelSelect");
    return SaveParameters(Filters(copy), store, section, prefix) && complete;
}

bool CTraceTypeDisp::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    bool complete = LoadParameters(Kinds(*this), store, section, prefix);
    complete &= m_ChannelSelect.LoadParams(store, section, prefix + ".m_ChannelSelect");
    return LoadParameters(Filters(*this), store, section, prefix) && complete;
}

void CTraceTypeDisp::Dump(std::string_view prefix, const LineWriter& write, std::string_view end) const
{
    const auto member = [&](const char* name, int value) { write("%s%s =  %d%s", prefix, name, value, end); };
    const auto selection = [&](const CChannelSelect& channels) {
        for (const std::string& line : channels.DumpLines())
            write("%s%s%s", prefix, line, end);
    };
    member("m_bDisplaySoftAux", m_bDisplaySoftAux);
    member("m_bDisplayWacker", m_bDisplayWacker);
    member("m_bDisplayPilot", m_bDisplayPilot);
    member("m_bDisplayData", m_bDisplayData);
    member("m_bDisplayOddTrace", m_bDisplayOddTrace);
    member("m_bDisplayEvenTrace", m_bDisplayEvenTrace);
    member("m_iDisplayEveryNthTrace", m_iDisplayEveryNthTrace);
    member("m_iStartPlotChannelAt", m_iStartPlotChannelAt);
    selection(m_ChannelSelect);
    member("m_bDisplaySelectedHardware", m_bDisplaySelectedHardware);
    if (m_bDisplaySelectedHardware)
        selection(m_HardwareSelect);
    member("m_iPlotOrder", m_iPlotOrder);
    member("m_bFilterByLine", m_bFilterByLine);
    member("m_iMinDisplayLine", m_iMinDisplayLine);
    member("m_iMaxDisplayLine", m_iMaxDisplayLine);
    member("m_bFilterByPoint", m_bFilterByPoint);
    member("m_iMinDisplayReceiver", m_iMinDisplayReceiver);
    member("m_iMaxDisplayReceiver", m_iMaxDisplayReceiver);
}
