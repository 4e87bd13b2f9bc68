#pragma once

#include "model/params/groups/channel_params.h"
#include "model/params/records/geometry_setting.h"
#include "model/params/records/geophones_location.h"
#include "model/params/records/marine_geometry.h"
#include "model/record/velocity_function.h"

#include <array>
#include <cstdint>

enum class SurveyType : std::int32_t { Marine = 0, Land = 1 };
enum class SurveyMode : std::int32_t { NonRefraction = 0, Refraction = 1, Downhole = 2, Tomography = 3 };
enum class AutoRoll : std::int32_t { Off = 0, RightOrUp = 1, LeftOrDown = 2 };

inline constexpr int kCrosswellSystems = 6;
inline constexpr int kRollTypeWithGaps = 2;

// Where shots and receivers are, and how they move on. Locations are in the display unit; those held as integers are in
// hundredths of it.
struct GeometryParams {
    static PerChannel<int> DefaultPhoneLocations();

    bool IsMarine() const { return m_SurveyType == SurveyType::Marine; }
    double GetPhoneLocation(int index) const { return m_iPhoneLocation.at(index) / 100.0; }
    // The same, moved away from the shot by the gap on its side where gaps apply.
    double GetGappedPhoneLocation(int index) const;
    void AdvanceSpreadCenter() { m_SpreadCenter += m_CenterIncr; }
    NmoSettings GetNmoSettings() const
    {
        return {m_MarineGeometry.shotToReceiverOffset, m_iVelocityExtraA, m_iVelocityExtraB};
    }

    SurveyType m_SurveyType = SurveyType::Land;
    SurveyMode m_SurveyMode = SurveyMode::NonRefraction;
    int m_iLineNumber = -1;

    CGeophonesLocation m_GeophonesLocation;
    CGeometrySetting m_GeometrySetting;
    MarineGeometry m_MarineGeometry;
    float m_fShotLocation = 0;
    float m_fShotIncrement = 0;
    float m_fFirstPhoneLocation = 0;
    float m_fPhoneIncrement = 0;
    PerChannel<int> m_iPhoneLocation = DefaultPhoneLocations();
    bool m_bRipple = true;

    AutoRoll m_iChannelAutoRollOnAutoSave = AutoRoll::Off;
    bool m_bChannelAutoRollOnAutoSave = false;
    int m_iChannelRollIncrement = 0; // the active spread, in channels
    int m_iRollType = 0;
    bool m_bReverseRoll = false;
    float m_fHighGap = 0; // both in geophone intervals
    float m_fLowGap = 0;
    bool m_bRollPilot = false;
    bool m_bRollAux = false;
    bool m_bRollWacker = true;
    bool m_bKeepChannelState = false;

    // The roll gain style.
    int m_Radius_0 = 50;
    int m_Radius_12 = 500;
    int m_Radius_24 = 1000;
    int m_Radius_36 = 99999900;
    int m_SpreadCenter = 0;
    int m_CenterIncr = 0;

    bool m_bCrosswellSurvey = false;
    int m_nProfiles = 2;
    std::array<int, kCrosswellSystems> m_iSystemChanls{12, 12};
    std::array<int, kCrosswellSystems> m_iSystemGain{}; // dB
    std::array<float, kCrosswellSystems> m_fReceiverDepth{};
    float m_fReceiverSpacing = 5;
    float m_fInitSourceDepth = 0;
    float m_fSourceDepth = 0;
    float m_fSourceSpacing = 5;

    // Velocity analysis, in m/s and seconds.
    float m_fStartVelocity = 1100;
    float m_fEndVelocity = 3000;
    float m_fVelocityIncrement = 40;
    VelocityFunction m_VelocityFunction{{{0, 1100}}};
    TopMuteFunction m_TopMuteFunction{};
    int m_iVelocityExtraA = 5; // the moveout taper, ms
    int m_iVelocityExtraB = 0; // the stretch mute, percent
    float m_fVelocityTimeMin = -2147483648.0f;
    float m_fVelocityTimeMax = 2147483648.0f;
};
