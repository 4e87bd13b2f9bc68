#pragma once

// The analysis of an instrument test: it reads the analysis script that the run wrote, loads each test record that a
// FILE line names, computes its spectra, runs the measurement that each ANALYSIS line names and writes what it finds
// into the long report, the short report and the survey log. Everything runs on the run's auto-test thread.

#include "diagnostics/geophone/bounce_fit.h"
#include "diagnostics/geophone/phone_outliers.h"
#include "diagnostics/instrument/reports/report_lines.h"
#include "diagnostics/instrument/test_analysis_driver.h"
#include "model/limits.h"
#include "model/params/live_params.h"
#include "model/record/data_element_pool.h"
#include "numeric/least_squares.h"
#include "platform/file.h"

#include <array>
#include <bitset>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CInitInfo;
class CMediaManager;
class TapeDriveSet;
class WindowMailboxes;
class ScriptWords;

enum class DspSelfTest { FirFilter, TrigTables };
struct AnalysisTable;
struct FitColumn;
struct FitTable;
struct UnitWalk;

// What the analysis uses of the controller besides its run.
struct TestAnalysisServices {
    DataElementPool& pool;
    ParamsSnapshot params;
    const CInitInfo& system;
    // Where the run saved its records: to tape, read back from its start, or to disk. Null reads them from disk.
    const CMediaManager* media = nullptr;
    TapeDriveSet* tapes = nullptr;
    // The shot and spectral windows show each record loaded; null shows nothing.
    WindowMailboxes* windows = nullptr;
    // Asks the boards to run a self-test, whose results arrive as files in the TempCom folder and end the run's
    // new-data wait. Empty: no command reaches the boards, and the wait runs out.
    std::function<bool(DspSelfTest)> startDspSelfTest;
    // The analysis beeps twice when it starts and three times when it ends.
    std::function<void(int count)> beep;
    // Stored paths: TestResults lies in the parameters folder, the DSP test series in MW of the program folder.
    std::string paramsFolder;
    std::string programFolder;
    std::string tempComFolder;
};

class CTestAnalysis {
public:
    CTestAnalysis(TestAnalysisServices services, TestAnalysisDriver& driver);
    ~CTestAnalysis();
    CTestAnalysis(const CTestAnalysis&) = delete;
    CTestAnalysis& operator=(const CTestAnalysis&) = delete;

    // The whole analysis. True when it ended normally or the operator aborted it; false when it could not start or its
    // long report could no longer be written.
    bool RunAnalysis();

    // One line of the analysis script, after the cable parameters' substitution. False when the line failed: the run
    // then skips the rest of its test.
    bool DispatchLine(std::string_view line);

    std::filesystem::path TestResultsFolder() const;

private:
    using Handler = bool (CTestAnalysis::*)(std::string_view line);
    struct Keyword {
        std::string_view word;
        Handler handler;
    };
    static const std::vector<Keyword>& Keywords();

    // Reports (test_reports.cpp).
    bool OpenReports();
    void CloseReports();
    // Closes the reports and removes the temporary long report.
    void DiscardLongReport();
    void WriteLong(std::string_view text);
    void WriteShort(std::string_view text);
    // To the long report and, with `everywhere`, also to the short report and the survey log.
    void WriteReportLine(std::string_view text, bool everywhere = true);
    // Every verdict of the analysis comes through here, with the number of channels (or boards) judged against its
    // limit: a verdict over none fails, and a line or test that gave no verdict says so (`EndTest`).
    void WritePassFail(std::string_view text, bool passed, int judged);
    // After the last line of a test: a test in which no line judged, failed or was skipped says that it judged
    // nothing.
    void EndTest();
    void ReportFailed(const ReportColumn& column, int precision, bool boards = false);
    void LogLine(std::string_view text);
    void Echo(std::string_view line);
    void Status(std::string_view text);
    void FinishRun();
    std::string OverallResult(std::string& boxText) const;

    // Script commands (analysis_commands.cpp).
    bool OnAccept(std::string_view line);
    bool OnTitle(std::string_view line);
    bool OnTest(std::string_view line);
    bool OnSetup(std::string_view line);
    bool OnAcqParms(std::string_view line);
    bool OnActiveChannels(std::string_view line);
    bool OnSignalType(std::string_view line);
    bool OnDrive(std::string_view line);
    bool OnConnectInput(std::string_view line);
    bool OnInternal(std::string_view line);
    bool OnInterpolation(std::string_view line);
    bool OnAdcHighPass(std::string_view line);
    bool OnLineFreq(std::string_view line);
    bool OnTerminationFlag(std::string_view line);
    void ResetActiveChannels();
    std::string SurveyName() const;
    // A channel that the survey does not record as a data channel.
    bool IsExcluded(int channel) const;

    // Test records (record_loading.cpp).
    bool OnFile(std::string_view line);
    // Ends the tape that the run wrote and rewinds it, so that the FILE lines read its records in their order.
    bool CloseTape();
    bool ReadFromTape(CSeisData& record, int fileNumber);
    bool LoadRecord(int fileNumber);
    bool BuildGroups();
    void ReleaseRecords();

    // Spectra (spectra.cpp).
    bool OnDoFft(std::string_view line);
    bool OnDoWindowFft(std::string_view line);
    bool OnDumpFft(std::string_view line);
    bool PrepareFft(std::string_view line, bool windowed);
    void FftAll(CSeisData& target, const float* window);
    bool DumpFft(int channel, std::string_view name);
    bool HaveRecord(std::string_view what);
    // The measurements search their peaks from the fifth bin on, in windows of five bins, and a spectrum holds half
    // as many bins of its own as its trace has samples, whatever the transform pads it with.
    static constexpr int kLeastSpectralSamples = 2 * (5 + 5);
    // A transform of fewer than two samples has no spectrum to pack.
    static constexpr int kLeastFftSamples = 2;
    bool HaveSpectra(std::string_view what, int leastSamples = kLeastSpectralSamples);
    // False, after a message, when the record's traces hold fewer samples than an analysis needs.
    bool LongEnough(std::string_view what, int leastSamples);
    // False, after a message, when a channel has become active since the spectra were computed.
    bool SpectraCoverActiveChannels(std::string_view what);
    // The records, the script and the reports of this run or an earlier one, which a dump must not take the place of.
    bool IsRunFile(std::string_view name) const;
    // Why DUMP_FFT may not write `name` in TestResults: a file of a test run, a link or no plain file.
    std::optional<std::string> WhyNotDumpTo(std::string_view name) const;
    std::filesystem::path DumpPath(std::string_view name) const;
    // The magnitudes of a trace of the FFT record, into the spectrum buffer.
    std::span<float> LoadSpectrum(int trace);
    float ToMillivolts(int trace, float magnitude) const;
    struct Peak {
        float bin = 0;
        float amplitude = 0;
    };
    Peak FindPeak(std::span<const float> spectrum, int start, int end, int mode) const;
    Peak FindPeakNear(std::span<const float> spectrum, float frequency, float tolerance) const;

    // Measurements of one channel (measurements.cpp).
    float CommonModeReference(float& amplitude, float& frequency);
    float CommonModeLevel(int trace, int count, float amplitude, float frequency);
    float CrosstalkReference(int count, float& frequency);
    float CrosstalkLevel(int trace, int count, float frequency, float reference);
    float DynamicRange(int trace, int count, float frequency, float lineFrequency);
    float LowCorner(int trace, int levelDb);
    float HighCorner(int trace, int levelDb);
    struct NotchEdges {
        float minimum = -1, low1 = -1, high1 = -1, low2 = -1, high2 = -1;
    };
    NotchEdges NotchWidth(int trace, int level1Db, int level2Db, float notchFrequency);
    float HarmonicDistortion(int trace, int count, float frequency);
    void NoiseLevels(int trace, int count, float lineFrequency, float& dc, float& ac);
    // Of the bins from the first to the last but one, those that NoiseLevels clears around the power line's multiples.
    int LineClearedBins(int count, float lineFrequency) const;
    float LevelAt(std::span<const float> spectrum, float frequency, float tolerance) const;
    // The largest peak that is no glitch, for the corner and notch measurements.
    float CleanPeakAmplitude(std::span<float> spectrum);

    // The standard electrical analyses (electrical_analyses.cpp).
    bool OnTiming(std::string_view line);
    bool OnCommonReject(std::string_view line);
    bool OnCrossTalk(std::string_view line);
    bool OnDynamicRange(std::string_view line);
    bool OnLowCut(std::string_view line);
    bool OnHighCut(std::string_view line);
    bool OnNotch(std::string_view line);
    bool OnHarmonicDistortion(std::string_view line);
    bool OnNoise(std::string_view line);
    bool OnCorner(std::string_view line, bool low);
    // The echo, the progress text and the line in the long report, with which every measurement begins; then its
    // values. Nothing, after a message, when values are missing or there are no spectra to measure.
    std::optional<std::vector<std::string_view>> BeginMeasurement(std::string_view line, std::string_view keyword,
                                                                  std::string_view progress, int required);
    // Whether the script's sine and the power line lie within what the record holds, and a level in dB is one that a
    // spectrum can show; false, after a message, when not.
    bool SineWithinRecord(std::string_view keyword, float frequency);
    bool LineFrequencyWithinRecord(std::string_view keyword);
    bool LevelWithinReach(int levelDb, std::string_view keyword);
    // Whether the pulse of the script's signal lies within the record; false, after a message, when not.
    bool PulseWithinRecord();
    // A count of harmonics of at least 1, and a limit that is a number within a float's range (`LimitValue`);
    // nothing, after a message, when not. Every analysis reads its limits through `ReadLimit`.
    std::optional<int> HarmonicCount(std::string_view word, std::string_view keyword);
    std::optional<double> ReadLimit(std::string_view word, std::string_view keyword);
    std::optional<float> NumberValue(std::string_view word, std::string_view keyword);
    // Word `index` of an ANALYSIS line read as a limit, or `fallback` when the line ends before it.
    std::optional<double> ReadLimitOr(const ScriptWords& words, int index, double fallback);
    // The operator cancelled the run: a measurement stops between two channels.
    bool Cancelled();
    // The table, summary, verdict and failed list of the common frame. False when no channel took part.
    bool RunTable(const AnalysisTable& table);
    bool TakesPart(int trace, bool drivenOnly) const;
    bool IsDriven(int trace) const;
    // Driven by the test signal itself, not through a common line.
    bool IsDrivenOnce(int trace) const;
    float TimingDelay(std::span<float> spectrum, float delay) const;
    int ChannelOf(int trace) const;

    // Gain and phase (gain_phase.cpp).
    bool OnGain(std::string_view line);
    bool OnPhase(std::string_view line);
    // Each gives the number of channels that it measured: none when it could not, or the run was cancelled.
    int MeasureGain(float amplitude, float frequency, float accuracySpec, float similaritySpec, bool& accuracyPass,
                    bool& similarityPass, int firstChannel, int lastChannel, int drivenCount);
    int MeasurePhase(float frequency, float spec, bool& pass, int firstChannel, int lastChannel);
    bool GainTakesPart(int trace, int firstChannel, int lastChannel) const;

    // The bounce fit and the phone and line analyses over its results (bounce_analyses.cpp).
    bool OnBounceFit(std::string_view line);
    struct SingleMeasure {
        double low = 0, high = 0, cutoff = 0;
        bool range = false;
        ChannelOutliers outliers;
    };
    std::optional<SingleMeasure> BeginSingleMeasure(std::string_view line, std::string_view refusal, LimitPair defaults,
                                                    PhoneMeasure measure);
    bool OnPhoneFit(std::string_view line);
    bool OnLineResistance(std::string_view line);
    bool OnPhoneFrequency(std::string_view line);
    // The mean and worst case of the first `count` columns, after their rows.
    void WriteFitSummary(std::span<const FitColumn> columns, const FitTable& table);
    // The line, the progress text, the outlier cutoff when there is one, and the column heads.
    void WriteFitTableHead(std::string_view line, std::string_view progress, std::string_view cutoff,
                           std::string_view head);
    // The table ends with no value row: the line fails.
    void NoPhonesDetected();
    void CountNonInterpretable(int count, int failed);
    std::vector<BounceInput> BounceInputs() const;
    // Gives the number of channels that failed the bounce fit.
    int WriteBounceRows(const BounceFitResult& result, const BounceFitLine& fit, FitTable& table);
    void WriteBounceSummary(const BounceFitLine& fit, FitTable& table);
    // One row of a table of several columns, each judged against its reference and half-width. True when the channel
    // failed any of them. A column's worst channels are those farthest from its reference, on either side.
    bool WriteFitRow(int channel, std::span<const FitColumn> columns, std::span<const double> values,
                     std::string_view trailer, FitTable& table);
    // False, after a message, when a column's low limit lies above its high one: such a pair would pass every value
    // within its width.
    bool LimitsInOrder(std::span<const FitColumn> columns, std::string_view keyword);

    // The lines' impedance and leakage at the test sine (line_analyses.cpp).
    bool OnImpedance(std::string_view line);
    // False, after a message, when the record has no line to measure; a table that judged none fails its line.
    bool AnalyzeLineImpedance(float frequency, std::span<const FitColumn> columns);
    bool OnCableLeakage(std::string_view line);
    struct Tone {
        double amplitude = 0; // mV
        double phase = 0;     // degrees
    };
    // The strongest line of a trace within 5 % of the frequency.
    Tone ToneOf(int trace, float frequency);
    std::vector<double> LeakageAmplitudes(bool debug, double share);
    void BoardLeakage(std::span<const int> traces, int boardChannels, std::vector<double>& measured,
                      std::vector<double>& resistance, bool debug);

    // The boards' DSP self-tests (dsp_self_tests.cpp).
    bool OnDspCoef(std::string_view line);
    bool OnTrigTbl(std::string_view line);
    bool StartDspTest(DspSelfTest test);
    // The results of a unit's boards, read and then deleted; nothing, after a message, when they never came.
    std::optional<std::string> ReadUnitResult(int unit, std::string_view test);
    UnitWalk Walk(std::string_view test, const char* progress, std::string_view head);

    TestAnalysisServices m_services;
    TestAnalysisDriver& m_driver;
    const CParams& m_params;
    CGeophoneAndCable m_cable; // with its index of names for the substitution
    TestSystemLayout m_systems;
    float m_fLineFrequency = 0;

    // The test signal: as the last SIGNAL_TYPE line gave it, and as the lines since then have left it.
    struct Signal {
        float pulseDelayMs = 0;
        float amplitude = 0; // mV
        float frequency = 0; // Hz
    };
    Signal m_signalLine;
    Signal m_signal;
    float m_fSourceResistance = 0;
    float m_fSourceLoad = 0;
    float m_fBounceAmplitude = 500;

    std::array<std::uint8_t, kMaxChannels> m_driven{};
    bool m_bCommonMode = false;
    int m_nConnectMode = -1;
    int m_nConnectParity = 0;
    int m_nPhoneMask = 0;
    bool m_bDrivesOutputs = false; // the last DRIVE line drove the geophones, not the inputs
    std::bitset<kMaxChannels> m_active;
    int m_nFirstChannel = 1;
    int m_nLastChannel = kMaxChannels;

    bool m_bLineFailed = false;
    bool m_bNewTest = false;
    int m_nFailedTests = 0;
    int m_nSkippedTests = 0;
    int m_nAnalysedLines = 0; // the lines that judged at least one channel against a limit
    bool m_bLineJudged = false;
    bool m_bInTest = false;
    bool m_bTestConcluded = false; // a line of the current test judged, failed or was skipped
    int m_nMaxFailedChannels = 0;
    std::array<ReportColumn, 10> m_columns;

    // The record of the last FILE line, its spectra and the copy that the phase measurement transforms.
    RecordHold m_record;
    RecordHold m_fftRecord;
    RecordHold m_phaseRecord;
    std::vector<float> m_spectrum;
    bool m_bSpectraValid = false;
    std::bitset<kMaxChannels> m_spectraChannels; // the active channels when the spectra were computed
    bool m_bFftDone = false;
    float m_fAmplitudeNorm = 1;
    int m_nLastFileNumber = -1;
    bool m_bPairedRecord = false;
    bool m_bReadFromTape = false;
    bool m_bReadFromDisk = true;
    int m_nTraces = 0;
    int m_nSamples = 0;
    int m_nFftLength = 0;
    float m_fSampleIntervalUs = 0;
    float m_fFrequencyStep = 0;
    float m_fNyquist = 0;
    std::vector<int> m_groupTrace; // by board of the internal test system, for gain and phase
    std::vector<int> m_groupBoard;

    // What the last BOUNCEFIT line found, by trace, and how its table marks failures.
    BounceFitResult m_bounce;
    bool m_bBounceFitDone = false;
    bool m_bLineResistanceDone = false;
    MarkMode m_nMarkMode = MarkMode::Limits;
    double m_dOutlierCutoff = 3.0;
    StraightLine m_resistanceLine; // along the spread, from LINE_RESISTANCE
    std::string m_szAnalysisLine;  // the last IMPEDANCE line, for its table's head
    // The levels of CABLE_LEAKAGE's reference record, by trace, until its measuring line or the next TEST line.
    std::optional<std::vector<double>> m_leakageReference;

    bool m_bInternal = false;
    int m_nInterpolation = -1;
    bool m_bAdcHighPass = false;
    int m_nPreampGainDb = 0;
    float m_fGainScale = 0.00016985f;

    // Carry the verdict of a test's first record to its companion record, which the second test system drove.
    bool m_bCombinedGainAccuracy = false;
    bool m_bCombinedGainSimilarity = false;
    bool m_bCombinedPhase = false;

    File m_longReport;
    File m_shortReport;
    bool m_bLongReportFailed = false;
    std::filesystem::path m_temporaryReport;
    std::string m_dateSuffix;
    std::string m_timeSuffix;
};
