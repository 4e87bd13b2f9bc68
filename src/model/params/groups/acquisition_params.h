#pragma once

#include "model/params/shared.h"
#include "model/record/filt.h"

#include <cstdint>
#include <vector>

class CInitInfo;

enum class StackMode : std::int32_t { BeforeCorrelation = 0, AfterCorrelation = 1, StackOnly = 2, Replace = 3 };
enum class CalibrationMode : std::int32_t { EveryShot = 0, EveryNthSave = 1 };

// What the boards record, and how they stack it.
struct AcquisitionParams {
    static constexpr int kDefaultSampleRateIndex = 4; // 250 microseconds
    static std::vector<std::uint32_t> StandardSampleIntervals();

    // The index is clamped to the table. The shortest interval is that of exactly 48000 samples a second.
    double GetSampleIntervalNsForIndex(int index) const;
    float GetSampleRateHzForIndex(int index) const;
    double GetSampleIntervalNs() const { return GetSampleIntervalNsForIndex(m_nSRateNdx); }

    double SamplesToSeconds(int samples) const;
    int SecondsToSamples(double seconds) const; // to the nearest
    double GetRecordLengthSec() const { return SamplesToSeconds(m_nRecordLen); }
    double GetAcqLengthSec() const { return SamplesToSeconds(m_nAcqLen); }
    double GetPilotLengthSec() const { return SamplesToSeconds(m_nPilotLen); }
    void SetRecordLengthSec(double seconds) { m_nRecordLen = SecondsToSamples(seconds); }
    void SetAcqLengthSec(double seconds) { m_nAcqLen = SecondsToSamples(seconds); }
    void SetPilotLengthSec(double seconds) { m_nPilotLen = SecondsToSamples(seconds); }

    // False, and no change, unless the catalogue has a usable filter at that index.
    bool SetFilter1Index(int index, const CInitInfo& system);
    bool SetFilter2Index(int index, const CInitInfo& system);

    bool IsCorrelating() const
    {
        return m_nClateMode == StackMode::BeforeCorrelation || m_nClateMode == StackMode::AfterCorrelation;
    }
    bool IsStackComplete() const;
    // What each board sends of a trace: the listening when the boards correlate, otherwise all that they acquired.
    int TraceSamplesFromBoards() const { return IsCorrelating() ? m_nRecordLen : m_nAcqLen; }

    int m_nSRateNdx = kDefaultSampleRateIndex;
    std::vector<std::uint32_t> m_SampleIntervals = StandardSampleIntervals(); // ns
    int m_nBaseLen = 1024;                                                    // the four lengths are in samples
    int m_nRecordLen = 512;                                                   // listening
    int m_nAcqLen = 512;                                                      // sweep and listening
    int m_nPilotLen = 0;                                                      // sweep
    int m_nDelay = 0;                                                         // ms

    int m_nFilt1Ndx = 0; // into the filter catalogue
    int m_nFilt2Ndx = 0;
    CFilt m_Filt1;
    CFilt m_Filt2;

    StackMode m_nClateMode = StackMode::Replace;
    int m_nStackLim = 1;
    bool m_bStackPolarityPositive = true;
    bool m_bStackPilot = false;
    bool m_bSendEveryShots = false;
    bool m_bSendPreviewData = false;
    int m_iUnstackDelay = 0;       // seconds to wait for the operator's answer; 0 asks nothing
    bool m_bAutoUnstack = false;   // with random source correlation: unstack a shot whose pilot quality is below
    float m_fAutoUnstackValue = 0; // this value

    bool m_bContinuousAcquisition = false;
    bool m_bSubSampleTiming = true;
    bool m_bUseADC_HPFilter = true;
    CalibrationMode m_iCalibrationMode = CalibrationMode::EveryShot;
    int m_uiCalibrateEveryNSave = 1;

    int m_iNoiseUpdateIntervalMs = 100; // 0: no noise data is read or sent
    int m_iNoiseMaxSamples = 40;
    float m_fKeptFactor = 1;
    int m_nKeptSamples = 40;

    // The state of the acquisition, which is not stored.
    Shared<int> m_iStackCount{0};
    Shared<int> m_iPreviousStackedDataNdx{-1}; // data elements; -1 for none
    Shared<int> m_iCurDataNdx{0};
    Shared<bool> m_bIsNoiseTest{false};
    Shared<bool> m_bIsLineTest{false};
};
