#pragma once

#include "core/util/set_if_changed.h"
#include "model/record/trace_type_disp.h"

#include <array>
#include <cstdint>

// How the traces of a plot are drawn. The setters answer whether the value changed.
class CStyle {
public:
    enum Style : int { kVariableArea = 0, kWiggle = 1, kAreaAndWiggle = 2 };

    std::uint32_t GetShadedColor() const { return m_ShadedColor; } // 0x00BBGGRR
    bool SetShadedColor(std::uint32_t color) { return SetIfChanged(m_ShadedColor, color); }
    int GetStyle() const { return m_nStyle; }
    bool SetStyle(int style) { return SetIfChanged(m_nStyle, style); }
    bool GetClip() const { return m_bClip; }
    bool SetClip(bool clip) { return SetIfChanged(m_bClip, clip); }
    // Stored and copied only.
    int GetStyleWord3() const { return m_nWord3; }
    int GetStyleWord4() const { return m_nWord4; }

    bool operator==(const CStyle&) const = default;

private:
    int m_nStyle = kVariableArea;
    bool m_bClip = false;
    int m_nWord3 = 0;
    int m_nWord4 = 0;
    std::uint32_t m_ShadedColor = 255;
};

// What a trace plot shows: the time window, the channel range, the group of four aux channels and the kinds of trace.
// Channels are the record's 1-based channel numbers. Every setter that changes what is shown raises the changed flag,
// which the renderer lowers once it has laid the plot out again.
class CPlotDisp : public CStyle {
public:
    static constexpr int kAuxGroupSize = 4;
    using AuxFlags = std::array<bool, kAuxGroupSize>;

    bool SetStartTime(float seconds) { return Changed(SetIfChanged(m_fStartTime, seconds)); }
    float GetStartTime() const { return m_fStartTime; }
    bool SetEndTime(float seconds) { return Changed(SetIfChanged(m_fEndTime, seconds)); }
    float GetEndTime() const { return m_fEndTime; }
    bool SetFirstChannel(unsigned channel) { return Changed(SetIfChanged(m_uiFirstChannel, channel)); }
    unsigned GetFirstChannel() const { return m_uiFirstChannel; }
    bool SetLastChannel(unsigned channel) { return Changed(SetIfChanged(m_uiLastChannel, channel)); }
    unsigned GetLastChannel() const { return m_uiLastChannel; }
    bool SetTimeWindow(float start, float end);
    bool SetChannelRange(unsigned first, unsigned last);
    bool SetDisplayWindow(float start, float end, unsigned first, unsigned last);
    int GetChannelCount() const { return static_cast<int>(m_uiLastChannel - m_uiFirstChannel + 1); }

    bool SetTraceTypeDisp(const CTraceTypeDisp& kinds);
    const CTraceTypeDisp& GetTraceTypeDisp() const { return m_TraceTypeDisp; }

    bool SetAuxChannelFlags(const AuxFlags& flags);
    bool SetAllAuxChannelFlags(bool shown) { return SetAuxChannelFlags({shown, shown, shown, shown}); }
    const AuxFlags& GetAuxChannelFlags() const { return m_AuxFlags; }
    bool IsAuxGroupActive() const { return m_bAuxGroupActive; }
    bool SetFirstAuxChannel(unsigned channel) { return Changed(SetIfChanged(m_uiFirstAuxChannel, channel)); }
    unsigned GetFirstAuxChannel() const { return m_uiFirstAuxChannel; }

    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool changed) { m_bChanged = changed; }

    // Whether a trace of this channel and flag word is drawn, labelled and counted. The aux group can only hide: a
    // channel of the group whose own flag is off is left out, and every other channel goes through the range and the
    // kinds of trace.
    bool IsChannelDisplayed(unsigned channel, unsigned flags) const;
    // The range test alone, with the aux group deciding for its own four channels.
    bool IsChannelInRange(unsigned channel) const;

    bool operator==(const CPlotDisp&) const = default;

    // Copied with the set and used by nothing.
    int m_nSpareInteger = 10;
    float m_fSpareFloat = 0.01f;

private:
    bool Changed(bool changed)
    {
        m_bChanged = m_bChanged || changed;
        return changed;
    }
    // The position of the channel in the aux group, when it is one of the four.
    bool InAuxGroup(unsigned channel, int& position) const;

    float m_fStartTime = 0;
    float m_fEndTime = 1000;
    unsigned m_uiFirstChannel = 1;
    unsigned m_uiLastChannel = 9999;
    bool m_bAuxGroupActive = false;
    unsigned m_uiFirstAuxChannel = 9999;
    AuxFlags m_AuxFlags{};
    CTraceTypeDisp m_TraceTypeDisp;
    bool m_bChanged = true;
};
