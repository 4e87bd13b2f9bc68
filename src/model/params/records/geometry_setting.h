#pragma once

#include <cstdint>
#include <string>

class Archive;
class CIniStore;

// Where a unit sits on its cable: channel 1 is furthest from it at the high end, closest at the low end.
enum class CableType : std::int32_t { HighEnd = 0, LowEnd = 1, SplitSpread = 2, Mixed = 3 };

// What the spread display draws, and with which symbols.
struct CGeometrySetting {
    CGeometrySetting();

    // A console unit has no boxes, network or PC to show.
    void SetConsoleDefaults();
    bool IsPCPlaced() const { return m_fPCLocationX >= -99999999.0; }

    // Outside the animation mode, every load switches that mode's two options off.
    void Serialize(Archive& ar);
    // The layout without a version word, of parameter files before schema 1100.
    void SerializeContents(Archive& ar);
    [[nodiscard]] bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    [[nodiscard]] bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);

    bool operator==(const CGeometrySetting&) const = default;

    bool m_bDrawZoomListBox = true;
    bool m_bDrawScrollBar = true;
    bool m_bDrawTopRuler = true;
    bool m_bDrawShot = true;
    bool m_bDrawFlag = true;
    bool m_bDrawTaperGain = true;
    bool m_bDrawGeophones = true;
    bool m_bDrawChannelLabel = true;
    bool m_bDrawTriggerLine = true;
    bool m_bDrawBrenlos = true;
    bool m_bDrawBattery = true;
    bool m_bDrawBatteryValue = true;
    bool m_bDrawNetwork = true;
    bool m_bDrawPC = true;
    bool m_bDrawBottomRuler = true;
    bool m_bDrawCanadian = false;    // the walking figure; animation mode only
    bool m_bUseAdvancedMenu = false; // animation mode only
    bool m_bDrawLeftLabelMargin = true;
    bool m_bDrawToolTips = true;
    CableType m_iCableType = CableType::HighEnd;
    int m_iFlagType = 0; // 0 to 18
    int m_iShotType = 0; // 0 to 5
    int m_iPCType = 0;   // 0 or 1
    float m_fPCLocationX = -1.0e9f;
    int m_iTaperGainType = 0; // 0: a bracket, 1: a filled box
};
