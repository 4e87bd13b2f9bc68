#pragma once

#include "processing/channel_select.h"

#include <string>
#include <string_view>

class Archive;
class CIniStore;
class LineWriter;

// Which kinds of trace and which channels a window shows. Every setter returns whether something changed.
struct CTraceTypeDisp {
    static constexpr int kNoLimit = 2147483646;

    bool SetDisplaySoftAux(bool display);
    bool SetDisplayWacker(bool display);
    bool SetDisplayPilot(bool display);
    bool SetDisplayData(bool display);
    bool SetDisplayAllKinds(bool display);
    bool DisplayDataOnly();
    bool SetDisplayOddTrace(bool display);
    bool SetDisplayEvenTrace(bool display);
    bool SetEveryNthTrace(int step, int startChannel);
    bool SetChannelSelect(const CChannelSelect& selection);
    bool SetPlotOrder(int order);
    bool SetDisplaySelectedHardware(bool display);
    bool SetLineReceiverFilter(bool byLine, int minLine, int maxLine, bool byPoint, int minReceiver, int maxReceiver);
    bool IsAllKindsDisplayed() const;

    // Whether a trace with this channel number and flag word is shown. The window's channel range comes on top.
    bool IsChannelDisplayed(int channel, unsigned flags) const;

    // Assigns, and forgets a hardware selection that is not in use.
    CTraceTypeDisp& CopyFrom(const CTraceTypeDisp& other);
    // The name is not compared.
    bool IsEqual(const CTraceTypeDisp& other) const;
    bool operator==(const CTraceTypeDisp&) const = default;

    void Serialize(Archive& ar);
    [[nodiscard]] bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    [[nodiscard]] bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);
    void Dump(std::string_view prefix, const LineWriter& write, std::string_view end) const;

    bool m_bDisplaySoftAux = true;
    bool m_bDisplayWacker = true;
    bool m_bDisplayPilot = true;
    bool m_bDisplayData = true;
    bool m_bDisplayOddTrace = true;
    bool m_bDisplayEvenTrace = true;
    int m_iDisplayEveryNthTrace = 1;
    int m_iStartPlotChannelAt = 1;
    CChannelSelect m_ChannelSelect;
    int m_iPlotOrder = 0;
    int m_iMinDisplayLine = -kNoLimit;
    int m_iMaxDisplayLine = kNoLimit;
    int m_iMinDisplayReceiver = -kNoLimit;
    int m_iMaxDisplayReceiver = kNoLimit;
    bool m_bFilterByLine = false;
    bool m_bFilterByPoint = false;
    bool m_bDisplaySelectedHardware = false;

    // Neither is stored.
    CChannelSelect m_HardwareSelect;
    std::string m_sName;
};
