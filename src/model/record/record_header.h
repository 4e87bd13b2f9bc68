#pragma once

#include "model/record/filt.h"
#include "model/record/record_types.h"
#include "model/record/velocity_function.h"
#include "processing/correlation.h"
#include "processing/spike.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr double kNoPilotQuality = -1.0;
inline constexpr std::size_t kMaxSerialString = 3168;
inline constexpr std::int64_t kSegYFirstRecordOffset = 3600;

struct SegDSettings {
    int format = 8058; // 8058 IEEE floats, 8048 IBM floats
    int revision = 0;
    bool auxAsData = false;
    bool fixedExternalBlocks = true; // else the external header is as long as the serial string needs
    int externalBlocks = 29;
};

struct SegYSettings {
    int sampleFormat = 1;       // of the file being read: 1 IBM floats, 2 integers, 5 IEEE floats
    bool newFile = true;        // writing: this record starts a file, with its headers
    bool headersFollow = true;  // reading: the file's headers are read before the next record
    std::string reelName = "0"; // the file's name without extension
    std::int64_t readPosition = kSegYFirstRecordOffset;
};

// Depths are in thousandths of a unit.
struct CrosswellHeader {
    bool enabled = false;
    int traceSequence = 0;
    int shotNumber = 0;
    int sourceDepth = 0;
    int depthBefore = 0; // the depth sounder's readings around the shot
    int depthAfter = 0;
    int depthScalar = -1000;
};

// Where the depth counter saw the source over a stack, in thousandths of a unit.
struct StackDepths {
    int first = 0;      // after the stack's first blow that the counter read
    int last = 0;       // after its latest blow
    int calculated = 0; // the depth of the stack as a whole: halfway between the two

    bool operator==(const StackDepths&) const = default;
};

struct MarineHeader {
    float shotInterval = 1.5625f;
    float shotToReceiverOffset = 0.0f;
    int hydrophones = 24;
    int lastHydrophone = 24;
    int auxChannels = 0;
    int firstAuxChannel = 0;
    int lastAuxChannel = -1;
};

// The values that describe a record as a whole.
struct RecordHeader {
    const std::string& GetNote(int channelNumber) const;

    // Time stamp, in local time.
    std::tm GetLocalTime() const;
    void SetTimeToNow();
    // Both leave the stamp unchanged and return false for an impossible date. Years below 200 are two-digit.
    [[nodiscard]] bool SetLocalTime(int year, int month, int day, int hour, int minute, int second);
    [[nodiscard]] bool SetTimeFromDayOfYear(int year, int dayOfYear, int hour, int minute, int second);
    int GetDayOfYear() const;

    int m_nFileNumber = 0;
    FileType m_fileType = FileType::SegD;
    ProcessingState m_processingState = ProcessingState::Stacked;
    bool m_bNoiseTest = false;
    bool m_bLineTest = false;

    int m_nChannels = 0; // traces in the record
    int m_nSamples = 0;
    int m_nSampleIntervalNs = 0;
    int m_nDelayMs = 0; // time of the first sample
    int m_nFirstAuxChannel = kNoAuxChannel;
    int m_nFftLength = 0;
    float m_fFrequencyStep = 0.0f; // Hz per spectrum bin
    std::array<CFilt, 2> m_Filters;

    std::time_t m_TimeStamp = 0;
    int m_nTimeStampMs = 0;
    float m_fSecondsSincePreviousShot = 0.0f;
    bool m_bSerialInput = false;
    std::string m_SerialString;

    bool m_bMetric = false;
    float m_fSourceLocation = 0.0f;
    float m_fBaseInterval = 2.0f;
    float m_fPhoneIncrement = 0.0f;
    float m_fShotIncrement = 0.0f;
    MarineHeader m_Marine;
    CrosswellHeader m_Crosswell;
    std::optional<StackDepths> m_StackDepths; // a stack whose blows the depth counter read

    std::string m_LineId;
    std::string m_FileName;             // of the file that was read, without folder and extension
    std::string m_SurveyFolder;         // the survey's data folder
    std::map<int, std::string> m_Notes; // by channel number; 0 is the record's own note
    int m_nAgcWindow = 0;
    SegDSettings m_SegD;
    SegYSettings m_SegY;

    CSpike m_Spike;
    CCorrelation m_Correlation;
    CorrelationType m_iAcqCorrelationType = CorrelationType::None;
    double m_lfPilotQuality = kNoPilotQuality;
    VelocityFunction m_VelocityFunction{{{0.0f, 500.0f}}};
    TopMuteFunction m_TopMuteFunction{};

    bool m_bMutePresent = false;
    int m_nMutedPercent = 0;
    double m_lfAverageNoise = 0.0;
    double m_lfLargestNoise = 0.0;
};

// The values of each trace, by trace index. Every column has one entry per allocated channel.
struct ChannelTable {
    std::vector<std::uint16_t> m_ChannelNumbers; // 1-based system channels
    std::vector<std::uint16_t> m_ChannelFlags;   // ChannelFlag bits
    std::vector<std::uint16_t> m_PreampGainsDb;
    std::vector<std::uint16_t> m_DisplayScales;
    std::vector<std::int32_t> m_StackCounts;
    std::vector<std::int32_t> m_FreezeFlags; // 1: the stack survives a clear
    std::vector<std::int32_t> m_SkewsNs;
    std::vector<std::int32_t> m_Overdriven;
    std::vector<std::int32_t> m_MuteCounts;
    std::vector<float> m_ScaleFactors; // millivolts per count
    std::vector<float> m_ReceiverLocations;
    std::vector<float> m_NoiseLevels; // RMS, millivolts
    std::vector<float> m_NoiseThresholds;

    // Crosswell surveys only.
    std::vector<std::uint16_t> m_ProfileNumbers;
    std::vector<std::uint16_t> m_ProfileChannels;
    std::vector<std::uint16_t> m_ProfileGains;
    std::vector<std::int32_t> m_ReceiverDepths;
};
