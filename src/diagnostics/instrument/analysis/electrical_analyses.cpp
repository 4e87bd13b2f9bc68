// The standard electrical analyses: each measures the tested channels of the current record, writes one table with
// its CSV tags, judges every channel against the script's limit and lists the channels that failed.

#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "numeric/fft.h"
#include "numeric/least_squares.h"
#include "numeric/spectral_peaks.h"
#include "numeric/spectrum.h"
#include "numeric/statistics.h"
#include "platform/text.h"

#include <cmath>
#include <functional>

namespace {

std::string Spaces(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

} // namespace

// How one analysis of the common frame differs from the others.
struct AnalysisTable {
    std::string keyword; // after ANALYSIS, for messages
    std::vector<std::string> head;
    std::function<bool(int trace)> takesPart;
    // Measures a trace, writing its own columns of the row.
    std::function<float(int trace)> measure;
    std::function<bool(float value)> passes;
    std::function<float(float value)> deviation;
    bool ascending = false; // the smallest deviation is the worst
    float worstStart = 0;
    // Whether a value is worse than the worst so far, and what is kept of it.
    std::function<bool(float value, float worst)> worse;
    std::function<float(float value)> worstQuantity;
    // The row's end: the value, or with `rowWithChannel` the whole row from the channel on. A failed value is marked.
    std::string valueFormat;
    bool rowWithChannel = false;
    // An infinite value fails too: where the analysis needs the channel's signal, such as a common signal that it
    // rejects, one that recorded nothing at the frequency gives it. A cross talk that never leaked is a pass.
    bool needsSignal = false;
    // The lines after the rows: the mean, the worst case, and their tagged forms, each left out when empty.
    struct Summary {
        std::string mean, worst, tagMean, tagWorst;
    } summary;
    // The line of the limit with its verdict, and the tagged line that gives the verdict to the CSV report.
    bool writeSpecification = true;
    std::string specification;
    std::function<std::string(std::string_view verdict)> specTag;
    int precision = 2;
};

bool CTestAnalysis::IsDriven(int trace) const
{
    const int channel = ChannelOf(trace);
    return channel >= 1 && channel <= kMaxChannels && m_driven[static_cast<std::size_t>(channel - 1)] != 0;
}

bool CTestAnalysis::TakesPart(int trace, bool drivenOnly) const
{
    const int channel = ChannelOf(trace);
    if (channel < 1 || channel > kMaxChannels || !m_active[static_cast<std::size_t>(channel - 1)])
        return false;
    return !drivenOnly || (IsDriven(trace) && !m_bCommonMode);
}

namespace {

std::string InvalidLine(std::string_view keyword)
{
    return fmt::sprintf("*** INVALID ANALYSIS %s LINE IN ANALYSIS SCRIPT FILE\n", keyword);
}

// The worst case is the smallest value, or the largest.
bool Smaller(float value, float worst)
{
    return value < worst;
}
bool Larger(float value, float worst)
{
    return value > worst;
}
float Same(float value)
{
    return value;
}

// Rejections and ranges: a value passes above the limit, and the smallest is the worst.
AnalysisTable AboveLimit(float limit)
{
    AnalysisTable table;
    table.passes = [limit](float value) { return value > limit; };
    table.deviation = Same;
    table.ascending = true;
    table.worstStart = 1e38f;
    table.worse = Smaller;
    table.worstQuantity = Same;
    table.precision = 2;
    return table;
}

} // namespace

std::optional<std::vector<std::string_view>> CTestAnalysis::BeginMeasurement(std::string_view line,
                                                                             std::string_view keyword,
                                                                             std::string_view progress, int required)
{
    Echo(line);
    Status(progress);
    WriteLong("\n");
    WriteLong(line);
    auto values = AnalysisValues(line, required);
    if (!values) {
        LogLine(InvalidLine(keyword));
        return std::nullopt;
    }
    if (!HaveSpectra(keyword))
        return std::nullopt;
    return values;
}

bool CTestAnalysis::SineWithinRecord(std::string_view keyword, float frequency)
{
    // Below one bin the sine is the record's mean; at the Nyquist frequency and above, the record cannot hold it.
    if (std::isfinite(frequency) && frequency >= m_fFrequencyStep && frequency < m_fNyquist)
        return true;
    LogLine(fmt::sprintf("*** SIGNAL FREQUENCY %g HZ OUTSIDE THE RECORD'S %g TO %g HZ IN ANALYSIS %s\n", frequency,
                         m_fFrequencyStep, m_fNyquist, std::string(keyword)));
    return false;
}

bool CTestAnalysis::LineFrequencyWithinRecord(std::string_view keyword)
{
    // 0 rejects no power line. Multiples of less than a bin would clear every bin of the spectrum, and countless
    // of them would take for ever.
    const float frequency = m_fLineFrequency;
    if (frequency == 0 || (std::isfinite(frequency) && frequency >= m_fFrequencyStep && frequency <= m_fNyquist))
        return true;
    LogLine(fmt::sprintf("*** LINE FREQUENCY %g HZ OUTSIDE THE RECORD'S %g TO %g HZ IN ANALYSIS %s\n", frequency,
                         m_fFrequencyStep, m_fNyquist, std::string(keyword)));
    return false;
}

bool CTestAnalysis::PulseWithinRecord()
{
    const double first = m_record->m_nDelayMs, last = first + m_nSamples * double{m_fSampleIntervalUs} / 1000;
    const double pulse = m_signalLine.pulseDelayMs;
    if (pulse >= first && pulse < last)
        return true;
    LogLine(
        fmt::sprintf("*** PULSE AT %g MS OUTSIDE THE RECORD'S %g TO %g MS IN ANALYSIS TIMING\n", pulse, first, last));
    return false;
}

std::optional<int> CTestAnalysis::HarmonicCount(std::string_view word, std::string_view keyword)
{
    // Counts from the fundamental or the first multiple: none at all would measure nothing and pass.
    const int count = LeadingInt(word);
    if (count >= 1)
        return count;
    LogLine(fmt::sprintf("*** HARMONIC COUNT %d BELOW 1 IN ANALYSIS %s\n", count, std::string(keyword)));
    return std::nullopt;
}

std::optional<double> CTestAnalysis::ReadLimit(std::string_view word, std::string_view keyword)
{
    // Every comparison with a value that is no number fails, and one with an infinite value always gives the same:
    // a limit of either would say nothing of the channels.
    if (const std::optional<double> value = LimitValue(word))
        return value;
    LogLine(fmt::sprintf(std::isnan(LeadingDouble(word)) ? "*** VALUE %s IS NO NUMBER IN ANALYSIS %s\n"
                                                         : "*** VALUE %s IS OUT OF RANGE IN ANALYSIS %s\n",
                         std::string(word), std::string(keyword)));
    return std::nullopt;
}

std::optional<float> CTestAnalysis::NumberValue(std::string_view word, std::string_view keyword)
{
    if (const std::optional<double> value = ReadLimit(word, keyword))
        return static_cast<float>(*value);
    return std::nullopt;
}

std::optional<double> CTestAnalysis::ReadLimitOr(const ScriptWords& words, int index, double fallback)
{
    if (words.Word(index).empty())
        return fallback;
    return ReadLimit(words.Word(index), words.Word(1));
}

bool CTestAnalysis::Cancelled()
{
    return m_driver.PollAbort() || m_driver.IsAborted();
}

bool CTestAnalysis::LevelWithinReach(int levelDb, std::string_view keyword)
{
    // Far beyond what the converter's range can show, and so far from overflowing.
    constexpr int kDeepestLevelDb = 400;
    if (levelDb >= -kDeepestLevelDb && levelDb <= kDeepestLevelDb)
        return true;
    LogLine(
        fmt::sprintf("*** LEVEL %d dB BEYOND %d dB IN ANALYSIS %s\n", levelDb, kDeepestLevelDb, std::string(keyword)));
    return false;
}

bool CTestAnalysis::RunTable(const AnalysisTable& table)
{
    // Every table starts with lists of its own.
    ReportColumn& column = m_columns[0];
    column.Reset(table.worstStart);
    for (const std::string& text : table.head)
        WriteLong(text);

    int rows = 0;
    double sum = 0;
    for (int trace = 0; trace < m_nTraces; ++trace) {
        if (!table.takesPart(trace))
            continue;
        // The run ends at once, without a verdict.
        if (Cancelled())
            return true;
        const int channel = ChannelOf(trace);
        WriteLong("~");
        if (!table.rowWithChannel)
            WriteLong(fmt::sprintf("%3d ", channel));
        const float value = table.measure(trace);
        // A value that is not a number passes no test, nor an infinite one where the test needs a signal. A table
        // without a limit judges no channel.
        const bool passed = !table.writeSpecification ||
                            (!std::isnan(value) && !(table.needsSignal && std::isinf(value)) && table.passes(value));
        const std::string format = table.valueFormat + (passed ? "\n" : "***\n");
        WriteLong(table.rowWithChannel ? fmt::sprintf(format.c_str(), channel, value)
                                       : fmt::sprintf(format.c_str(), value));
        if (!passed)
            column.Fail({channel - 1, value, table.deviation(value)}, table.ascending);
        ++rows;
        sum += value;
        if (table.worse(value, column.worstCaseValue) || (std::isnan(value) && !std::isnan(column.worstCaseValue))) {
            column.worstCaseValue = table.worstQuantity(value);
            column.worstCaseChannel = channel - 1;
        }
    }
    if (rows == 0) {
        LogLine(fmt::sprintf("*** NO CHANNEL TAKES PART IN ANALYSIS %s\n", table.keyword));
        return false;
    }
    const auto mean = static_cast<float>(sum / rows);
    const int worst = column.worstCaseChannel + 1;
    for (const auto& [format, isMean] : {std::pair{&table.summary.mean, true},
                                         {&table.summary.worst, false},
                                         {&table.summary.tagMean, true},
                                         {&table.summary.tagWorst, false}})
        if (!format->empty())
            WriteLong(isMean ? fmt::sprintf(format->c_str(), mean) : fmt::sprintf(format->c_str(), worst));
    if (table.writeSpecification) {
        WritePassFail(table.specification, column.passed, rows);
        if (table.specTag)
            WriteLong(table.specTag(column.passed ? "PASSED" : "FAILED"));
    }
    if (column.failCount > 0) {
        ReportFailed(column, table.precision);
        m_bLineFailed = true;
    }
    return true;
}

bool CTestAnalysis::OnCommonReject(std::string_view line)
{
    const auto values = BeginMeasurement(line, "COMMON_REJECT", "Analyzing Common Mode Rejection...", 2);
    if (!values)
        return false;
    // Measured where the record holds no sine, the leak through would be nothing and pass.
    if (!SineWithinRecord("COMMON_REJECT", m_signalLine.frequency))
        return false;
    const std::optional<int> harmonics = HarmonicCount((*values)[0], "COMMON_REJECT");
    const std::optional<float> rejection = NumberValue((*values)[1], "COMMON_REJECT");
    if (!harmonics || !rejection)
        return false;
    const int count = *harmonics;
    const float limit = *rejection;

    // From the signal that the script set, however an earlier line has left it.
    float amplitude = m_signalLine.amplitude, frequency = m_signalLine.frequency;
    if (std::isnan(CommonModeReference(amplitude, frequency))) {
        LogLine("*** NO DRIVEN CHANNEL TO COMPARE IN ANALYSIS COMMON_REJECT\n");
        return false;
    }
    m_signal.amplitude = amplitude;
    m_signal.frequency = frequency;
    WriteLong(fmt::sprintf("TESTED WITH %12.5f mV (RMS) AT %10.3f HZ\n", amplitude / std::sqrt(2.0f), frequency));

    AnalysisTable table = AboveLimit(limit);
    table.keyword = "COMMON_REJECT";
    table.needsSignal = true;
    table.head = {"CHAN   RMS VALUE (mV)   REJECTION (dB)\n",
                  "#head CHAN,\"RMS VALUE (mV)\",Pass,\"REJECTION (dB)\",Pass\n"};
    table.takesPart = [this](int trace) {
        const int channel = ChannelOf(trace);
        return TakesPart(trace, false) && m_driven[static_cast<std::size_t>(channel - 1)] == 1;
    };
    table.measure = [&](int trace) { return CommonModeLevel(trace, count, amplitude, frequency); };
    table.valueFormat = "%14.2f";
    table.summary = {"             MEAN: %14.2f\n", "   WORST CASE CHN: %12d\n", "#sum   ,,MEAN:,%.2f\n",
                     "#sum   ,,WORST CASE CHN:,%d\n"};
    table.writeSpecification = limit < kNoLimit;
    table.specification = fmt::sprintf("COMMON MODE REJECTION SPECIFICATION ( > %6.2f dB )\n", limit);
    table.specTag = [limit](std::string_view verdict) {
        return fmt::sprintf("#spec  COMMON MODE REJECTION SPECIFICATION (dB):,%.2f,%s\n", limit, verdict);
    };
    return RunTable(table);
}

bool CTestAnalysis::OnCrossTalk(std::string_view line)
{
    const auto values = BeginMeasurement(line, "CROSS_TALK", "Analyzing CrossTalk Rejection...", 2);
    if (!values || !SineWithinRecord("CROSS_TALK", m_signal.frequency))
        return false;
    const std::optional<int> harmonics = HarmonicCount((*values)[0], "CROSS_TALK");
    const std::optional<float> rejection = NumberValue((*values)[1], "CROSS_TALK");
    if (!harmonics || !rejection)
        return false;
    const int count = *harmonics;
    const float limit = *rejection;
    float frequency = m_signal.frequency;
    const float reference = CrosstalkReference(count, frequency);
    if (std::isnan(reference)) {
        LogLine("*** NO DRIVEN CHANNEL TO COMPARE IN ANALYSIS CROSS_TALK\n");
        return false;
    }

    AnalysisTable table = AboveLimit(limit);
    table.keyword = "CROSS_TALK";
    table.head = {"CHAN   RMS VALUE   CROSS TALK\n", " NO.     (mV)      REJECTION (dB)\n",
                  "#head \"CHAN^NO.\",\"RMS VALUE^(mV)\",Pass,\"CROSS TALK^REJECTION (dB)\",Pass\n"};
    table.takesPart = [this](int trace) { return TakesPart(trace, false) && !IsDrivenOnce(trace); };
    table.measure = [&](int trace) { return CrosstalkLevel(trace, count, frequency, reference); };
    table.passes = [limit](float value) { return value > limit || limit >= kNoLimit; };
    table.valueFormat = "%10.2f";
    table.summary = {"          MEAN: %9.2f\n", "WORST CASE CHN: %8d\n", "#sum ,,MEAN:,%.2f\n",
                     "#sum ,,WORST CASE CHN:,%d\n"};
    table.writeSpecification = limit < kNoLimit;
    table.specification = fmt::sprintf("CROSS TALK REJECTION SPECIFICATION ( > %6.2f dB )\n", limit);
    table.specTag = [limit](std::string_view verdict) {
        return fmt::sprintf("#spec CROSS TALK REJECTION SPECIFICATION (dB):,> %.2f,%s\n", limit, verdict);
    };
    return RunTable(table);
}

bool CTestAnalysis::IsDrivenOnce(int trace) const
{
    const int channel = ChannelOf(trace);
    return channel >= 1 && channel <= kMaxChannels && m_driven[static_cast<std::size_t>(channel - 1)] == 1;
}

bool CTestAnalysis::OnDynamicRange(std::string_view line)
{
    const auto values = BeginMeasurement(line, "DYNAMIC_RANGE", "Analyzing Dynamic Range...", 2);
    if (!values || !SineWithinRecord("DYNAMIC_RANGE", m_signal.frequency) ||
        !LineFrequencyWithinRecord("DYNAMIC_RANGE"))
        return false;
    const std::optional<int> harmonics = HarmonicCount((*values)[0], "DYNAMIC_RANGE");
    const std::optional<float> range = NumberValue((*values)[1], "DYNAMIC_RANGE");
    if (!harmonics || !range)
        return false;
    const int count = *harmonics;
    const float limit = *range;
    AnalysisTable table = AboveLimit(limit);
    table.keyword = "DYNAMIC_RANGE";
    table.head = {"CHAN  FNDMTL     RMS VALUE (mV)   DYNAMIC RANGE\n", " NO.   FREQ      PEAK      NOISE      (dB)\n",
                  "#head \"CHAN^NO.\",\"FNDMTL^FREQ\",Pass,\"RMS VALUE (mV)^PEAK\",Pass,\"DYNAMIC RANGE^NOISE "
                  "(dB)\",Pass\n"};
    table.takesPart = [this](int trace) { return TakesPart(trace, true); };
    table.measure = [&](int trace) { return DynamicRange(trace, count, m_signal.frequency, m_fLineFrequency); };
    table.valueFormat = "%11.2f";
    table.summary = {Spaces(26) + "MEAN: %11.2f\n", Spaces(16) + "WORST CASE CHN: %9d\n", "", ""};
    table.writeSpecification = true;
    table.specification = fmt::sprintf("DYNAMIC RANGE SPECIFICATION ( > %6.2f dB )\n", limit);
    return RunTable(table);
}

bool CTestAnalysis::OnLowCut(std::string_view line)
{
    return OnCorner(line, true);
}

bool CTestAnalysis::OnHighCut(std::string_view line)
{
    return OnCorner(line, false);
}

bool CTestAnalysis::OnCorner(std::string_view line, bool low)
{
    const std::string keyword = low ? "LOW_CUT" : "HIGH_CUT";
    const auto values = BeginMeasurement(
        line, keyword, low ? "Analyzing Lower Corner Frequency..." : "Analyzing Upper Corner Frequency...", 3);
    if (!values)
        return false;
    const std::optional<float> corner = NumberValue((*values)[0], keyword);
    const int level = LeadingInt((*values)[1]);
    const std::optional<float> within = NumberValue((*values)[2], keyword);
    if (!corner || !within || !LevelWithinReach(level, keyword))
        return false;
    const float nominal = *corner, tolerance = *within;
    const std::string name = low ? "LOWER" : "UPPER";
    const AnalysisTable table{
        .keyword = keyword,
        .head = {"CHAN         MEASURED FREQ (HZ)\n", fmt::sprintf(" NO.            AT %d dB\n", level),
                 fmt::sprintf("#head \"CHAN^NO.\",\"MEASURED FREQ (HZ)^AT %d dB\",Pass\n", level)},
        .takesPart = [this](int trace) { return TakesPart(trace, true); },
        .measure = [&](int trace) { return low ? LowCorner(trace, level) : HighCorner(trace, level); },
        // -1: no crossing of the level was found, which no tolerance takes for a corner.
        .passes = [=](float f) { return f >= 0 && std::abs(f - nominal) < tolerance; },
        .deviation = [=](float f) { return std::abs(f - nominal); },
        .worse = [=](float f, float worst) { return std::abs(f - nominal) > worst; },
        .worstQuantity = [=](float f) { return std::abs(f - nominal); },
        .valueFormat = "%3d %19.3f",
        .rowWithChannel = true,
        .summary = {"          MEAN: %7.3f\n", "WORST CASE CHN: %5d\n", "#sum  MEAN:,%.3f\n",
                    "#sum WORST CASE CHN:,%d\n"},
        .writeSpecification = tolerance < kNoLimit,
        .specification = fmt::sprintf("%s CORNER FREQ SPEC AT %d dB ( > %7.3f Hz & < %7.3f Hz )\n", name, level,
                                      nominal - tolerance, nominal + tolerance),
        .specTag =
            [=](std::string_view verdict) {
                return fmt::sprintf("#spec %s CORNER FREQ SPEC AT (dB):,%d,> %.3f Hz , < %.3f Hz,%s\n", name, level,
                                    nominal - tolerance, nominal + tolerance, verdict);
            },
        .precision = 3,
    };
    return RunTable(table);
}

bool CTestAnalysis::OnHarmonicDistortion(std::string_view line)
{
    const auto values = BeginMeasurement(line, "HARMONIC_DISTORTION", "Analyzing Harmonic Distortion...", 2);
    if (!values || !SineWithinRecord("HARMONIC_DISTORTION", m_signal.frequency))
        return false;
    // Only the harmonics that the record holds are measured: a sine without any would show 0 % and pass. The
    // spectrum holds no term at the Nyquist frequency itself.
    if (!(2 * m_signal.frequency < m_fNyquist)) {
        LogLine(fmt::sprintf("*** NO HARMONIC OF %g HZ WITHIN THE RECORD'S %g HZ IN ANALYSIS HARMONIC_DISTORTION\n",
                             m_signal.frequency, m_fNyquist));
        return false;
    }
    const std::optional<int> harmonics = HarmonicCount((*values)[0], "HARMONIC_DISTORTION");
    const std::optional<float> distortion = NumberValue((*values)[1], "HARMONIC_DISTORTION");
    if (!harmonics || !distortion)
        return false;
    const int count = *harmonics;
    const float limit = *distortion;
    const AnalysisTable table{
        .keyword = "HARMONIC_DISTORTION",
        .head = {"CHAN  FNDMTL             FIRST FIVE HARMONIC CONTENT (%)         RMS TOTAL (%)\n",
                 " NO.   FREQ       2         3         4         5         6    \n",
                 "#head FIRST FIVE HARMONIC CONTENT (%)\n",
                 "#head \"CHAN^NO.\",\"FNDMTL^FREQ\",Pass,2,Pass,3,Pass,4,Pass,5,Pass,6,Pass,\"RMS TOTAL^(%)\",Pass\n"},
        .takesPart = [this](int trace) { return TakesPart(trace, true); },
        .measure = [&](int trace) { return HarmonicDistortion(trace, count, m_signal.frequency); },
        .passes = [limit](float value) { return value < limit; },
        .deviation = Same,
        .worse = Larger,
        .worstQuantity = Same,
        .valueFormat = "%9.5f",
        .summary = {Spaces(58) + "MEAN: %8.5f\n", Spaces(48) + "WORST CASE CHN: %6d\n", "#sum ,,,,,,,,,,,,MEAN:,%.5f\n",
                    "#sum ,,,,,,,,,,,,WORST CASE CHN:,%d\n"},
        .writeSpecification = limit < kNoLimit,
        .specification = fmt::sprintf("HARMONIC DISTORTION SPECIFICATION ( < %8.5f %% )\n", limit),
        .specTag =
            [limit](std::string_view verdict) {
                return fmt::sprintf("#spec \"HARMONIC DISTORTION SPECIFICATION (%%):\",<%.5f,%s\n", limit, verdict);
            },
        .precision = 5,
    };
    return RunTable(table);
}

float CTestAnalysis::TimingDelay(std::span<float> spectrum, float delay) const
{
    // The phase of each bin, less the delay guessed so far: what remains grows with frequency as the rest does.
    const int length = static_cast<int>(spectrum.size());
    std::vector<float> phases(static_cast<std::size_t>(length / 2 - 1));
    const double resistanceLoad = double{m_fSourceResistance} * m_fSourceLoad;
    for (int i = 2; i < length; i += 2) {
        const double angle = static_cast<double>(i) / length * M_PI * delay;
        const double re = spectrum[static_cast<std::size_t>(i)], im = -spectrum[static_cast<std::size_t>(i) + 1];
        const double rotatedRe = re * std::cos(angle) - im * std::sin(angle);
        const double rotatedIm = re * std::sin(angle) + im * std::cos(angle);
        const double phase =
            std::abs(rotatedRe) < 1e-13 ? std::copysign(1.5707963, rotatedIm) : std::atan(rotatedIm / rotatedRe);
        const int k = i / 2 - 1;
        // The acquisition chain's own phase at this frequency.
        const double f = (k + 1) * double{m_fFrequencyStep};
        const double chain = std::atan(2 * M_PI * f * 0.1) + std::atan(f / (m_fSampleIntervalUs < 25 ? 0.9 : 0.6)) +
                             std::atan(2 * M_PI * f * 2.2e-8 * resistanceLoad);
        phases[static_cast<std::size_t>(k)] = static_cast<float>(phase + chain);
    }
    UnwrapHalfTurns(phases);
    const auto first = static_cast<std::size_t>(length / 6), last = static_cast<std::size_t>(length / 3);
    if (last <= first + 1 || last > phases.size())
        return delay;
    const StraightLine line = LinearRegression(std::span(phases).subspan(first, last - first));
    return delay - static_cast<float>(length * line.slope * 0.5 / M_PI);
}

bool CTestAnalysis::OnTiming(std::string_view line)
{
    Status("Analyzing Timing...");
    if (m_bFftDone) {
        WriteLong("\n");
        WriteLong("Fine Timing Analysis Performed");
    }
    WriteLong("\n");
    WriteLong(line);
    const auto values = AnalysisValues(line, 1);
    if (!values) {
        LogLine(InvalidLine("TIMING"));
        return false;
    }
    const std::optional<float> deviationLimit = NumberValue((*values)[0], "TIMING");
    if (!deviationLimit || !HaveRecord("TIMING"))
        return false;
    // A peak needs a sample on either side; its refinement fits the phase slope over the bins from a sixth to a third
    // of the transform, at least two of them.
    constexpr int kLeastPeakSamples = 3, kLeastRefinedSamples = 9;
    if (!LongEnough("TIMING", m_bFftDone ? kLeastRefinedSamples : kLeastPeakSamples) ||
        (m_bFftDone && !SpectraCoverActiveChannels("TIMING")) || !PulseWithinRecord())
        return false;
    const float limit = *deviationLimit;

    // The inputs' capacitance behind the source resistance delays the pulse.
    const double tau = double{m_fSourceResistance} * m_fSourceLoad * 2.2e-8 * 1e6;
    double capacitiveDelay = 0;
    if (tau > 0) {
        const double x = m_fSampleIntervalUs * 0.5 / tau;
        const double n = std::atan(std::log10(x) * 4.8415 - 1.5893);
        capacitiveDelay = std::min((0.1108 * n + 0.8497) * tau, tau);
    }
    // From the pulse that the script set, however often a TIMING line has run since.
    m_signal.pulseDelayMs = m_signalLine.pulseDelayMs;
    if (!m_bInternal) {
        WriteLong(fmt::sprintf("Estimated delay due to capacitive loading: %lf us\n", capacitiveDelay));
        m_signal.pulseDelayMs += static_cast<float>(capacitiveDelay / 1000);
    }
    CSeisData& record = *m_record;
    if (m_params.m_fileType == FileType::SegY)
        for (int trace = 0; trace < m_nTraces; ++trace)
            record.m_SkewsNs[static_cast<std::size_t>(trace)] =
                static_cast<std::int32_t>(record.GetSampleIntervalNs() / 2 + 42000);

    ReportColumn& column = m_columns[0];
    column.Reset(0);
    WriteLong(m_bInternal ? "CHAN   PEAK LOCATION   SIMILARITY\n" : "CHAN   PEAK LOCATION   TIMING ERROR\n");
    WriteLong(" NO.      (msec)           (usec)\n");
    WriteLong(m_bInternal ? "#head \"CHAN^NO.\",\"PEAK LOCATION^(msec)\",Pass,SIMILARITY,Pass\n"
                          : "#head \"CHAN^NO.\",\"PEAK LOCATION^(msec)\",Pass,\"TIMING ERROR\",Pass\n");

    std::vector<int> traces, channels;
    std::vector<float> arrivals;
    std::vector<bool> silent; // a trace of nothing but zeros holds no pulse to time
    std::vector<float> buffer(static_cast<std::size_t>(std::max(m_nFftLength, m_nSamples)));
    for (int trace = 0; trace < m_nTraces && static_cast<int>(traces.size()) < kMaxChannels; ++trace) {
        if (!TakesPart(trace, true))
            continue;
        if (Cancelled())
            return true;
        const std::span<const float> samples = std::as_const(record).GetTraceData(trace);
        std::ranges::copy(samples, buffer.begin());
        float position = FindPeak(std::span(buffer).first(samples.size()), 0, m_nSamples, 3).bin;
        if (m_bFftDone) {
            const std::span<const float> spectrum =
                m_fftRecord->TraceBuffer(trace).first(static_cast<std::size_t>(m_nFftLength));
            std::ranges::copy(spectrum, buffer.begin());
            position = TimingDelay(std::span(buffer).first(spectrum.size()), position);
        }
        float arrival = position * m_fSampleIntervalUs + static_cast<float>(record.m_nDelayMs) * 1000 +
                        static_cast<float>(record.GetTraceDelay(trace)) / 1000;
        if (m_bFftDone)
            arrival += static_cast<float>(capacitiveDelay);
        traces.push_back(trace);
        channels.push_back(ChannelOf(trace) - 1);
        arrivals.push_back(arrival);
        silent.push_back(std::ranges::all_of(samples, [](float sample) { return sample == 0; }));
    }
    if (traces.empty()) {
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS TIMING\n");
        return false;
    }
    // The internal test system times each channel against the others of its board: one alone would only match itself.
    if (m_bInternal)
        for (std::size_t first = 0, end = 0; first < channels.size(); first = end) {
            while (end < channels.size() && channels[end] / 8 == channels[first] / 8)
                ++end;
            if (end - first < 2) {
                LogLine("*** NO CHANNEL TO COMPARE IN ANALYSIS TIMING\n");
                return false;
            }
        }
    std::vector<float> medians(kMaxChannels);
    GroupMedians(arrivals, channels, m_bInternal, medians);

    double sum = 0;
    int highestBoard = -1;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        const int channel = channels[i] + 1;
        if (m_bInternal && channels[i] / 8 > highestBoard) {
            if (highestBoard >= 0)
                WriteLong("\n");
            highestBoard = channels[i] / 8;
        }
        const float deviation = m_bInternal ? arrivals[i] - medians[static_cast<std::size_t>(channels[i])]
                                            : arrivals[i] - m_signal.pulseDelayMs * 1000;
        const bool passed = !silent[i] && std::abs(deviation) < limit;
        WriteLong("~");
        WriteLong(fmt::sprintf(passed ? "%3d %14.5f %13.2f\n" : "%3d %14.5f %13.2f***\n", channel, arrivals[i] / 1000,
                               deviation));
        if (!passed)
            column.Fail({channel - 1, deviation, std::abs(deviation)}, false);
        sum += deviation;
        if (std::abs(deviation) > column.worstCaseValue || std::isnan(deviation)) {
            column.worstCaseValue = std::abs(deviation);
            column.worstCaseChannel = channel - 1;
        }
    }
    const double mean = sum / static_cast<double>(traces.size());
    WriteLong(fmt::sprintf("             MEAN: %13.2f\n", mean));
    WriteLong(fmt::sprintf("   WORST CASE CHN: %11d\n", column.worstCaseChannel + 1));
    WriteLong(fmt::sprintf("#sum ,MEAN:,,%.2f\n", mean));
    WriteLong(fmt::sprintf("#sum ,WORST CASE CHN:,,%d\n", column.worstCaseChannel + 1));
    if (limit < kNoLimit) {
        WritePassFail(fmt::sprintf(m_bInternal ? "TIMING SPECIFICATION ( RELATIVE DEVIATION < %10.2f usec )\n"
                                               : "TIMING SPECIFICATION ( ABSOLUTE DEVIATION < %10.2f usec )\n",
                                   limit),
                      column.passed, static_cast<int>(traces.size()));
        WriteLong(fmt::sprintf("#spec TIMING SPECIFICATION ( ABSOLUTE DEVIATION usec):,<%.2f,%s\n", limit,
                               column.passed ? "PASSED" : "FAILED"));
    }
    if (column.failCount > 0) {
        ReportFailed(column, 2);
        m_bLineFailed = true;
    }
    return true;
}

bool CTestAnalysis::OnNotch(std::string_view line)
{
    const auto values = BeginMeasurement(line, "NOTCH", "Analyzing Notch Filter...", 5);
    if (!values)
        return false;
    const std::optional<float> notchValue = NumberValue((*values)[0], "NOTCH");
    const int level1 = LeadingInt((*values)[1]);
    const std::optional<float> widthValue = NumberValue((*values)[2], "NOTCH");
    const int level2 = LeadingInt((*values)[3]);
    const std::optional<float> bandValue = NumberValue((*values)[4], "NOTCH");
    if (!notchValue || !widthValue || !bandValue || !LevelWithinReach(level1, "NOTCH") ||
        !LevelWithinReach(level2, "NOTCH"))
        return false;
    const float notch = *notchValue, widthLimit = *widthValue, band = *bandValue;
    const float upper = notch + band / 2, lower = notch - band / 2;
    // An inverted band passes every notch that lies between its ends, and one without end no notch can miss.
    if (!(band >= 0) || !std::isfinite(upper) || !std::isfinite(lower)) {
        LogLine(fmt::sprintf("*** NOTCH BAND OF %g HZ AROUND %g HZ INVERTED OR WITHOUT END IN ANALYSIS NOTCH\n", band,
                             notch));
        return false;
    }

    ReportColumn& width = m_columns[0];
    ReportColumn& margin = m_columns[1];
    width.Reset(0);
    margin.Reset(1e38f);
    bool bandPassed = true;
    WriteLong(
        fmt::sprintf("CHAN      MEASURED FREQ AT %d dB   MEASURED FREQ AT %d dB    FREQ AT MINIMUM\n", level1, level2));
    WriteLong(" NO.          LOW        HIGH        LOW        HIGH              (HZ)\n");
    WriteLong(
        fmt::sprintf("#head \"CHAN^NO.\",\"MEASURED FREQ AT %d dB^LOW\",Pass,\"MEASURED FREQ AT %d dB^HIGH\",Pass,"
                     "\"MEASURED FREQ AT %d dB^LOW\",Pass,\"MEASURED FREQ AT %d dB^HIGH\",Pass,\"FREQ AT "
                     "MINIMUM^(Hz)\",Pass\n",
                     level1, level1, level2, level2));

    std::array<double, 5> sums{};
    int rows = 0;
    std::vector<int> failed;
    for (int trace = 0; trace < m_nTraces; ++trace) {
        if (!TakesPart(trace, true))
            continue;
        if (Cancelled())
            return true;
        const int channel = ChannelOf(trace);
        const NotchEdges edges = NotchWidth(trace, level1, level2, notch);
        const float measured = edges.high1 - edges.low1;
        const bool widthFails = edges.low1 == -1 || edges.high1 == -1 || !(measured > 0) || !(measured < widthLimit);
        const bool bandFails = !(edges.high2 > upper) || !(edges.low2 < lower);
        WriteLong(fmt::sprintf("%3d %15.3f %10.3f%s  %8.3f %10.3f%s  %12.3f\n", channel, edges.low1, edges.high1,
                               widthFails ? "***" : "   ", edges.low2, edges.high2, bandFails ? "***" : "   ",
                               edges.minimum));
        if (widthFails)
            width.passed = false;
        if (bandFails)
            bandPassed = false;
        if (widthFails || bandFails) {
            if (failed.size() < 3)
                failed.push_back(channel);
            ++width.failCount;
        }
        ++rows;
        for (auto [sum, value] : {std::pair{&sums[0], edges.low1},
                                  {&sums[1], edges.high1},
                                  {&sums[2], edges.low2},
                                  {&sums[3], edges.high2},
                                  {&sums[4], edges.minimum}})
            *sum += value;
        if (measured > width.worstCaseValue) {
            width.worstCaseValue = measured;
            width.worstCaseChannel = channel - 1;
        }
        if (edges.high2 - upper < margin.worstCaseValue) {
            margin.worstCaseValue = edges.high2 - upper;
            margin.worstCaseChannel = channel - 1;
        } else if (lower - edges.low2 < margin.worstCaseValue) {
            margin.worstCaseValue = lower - edges.low2;
            margin.worstCaseChannel = channel - 1;
        }
    }
    if (rows == 0) {
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS NOTCH\n");
        return false;
    }
    WriteLong(fmt::sprintf("   MEAN: %10.3f %10.3f     %8.3f %10.3f     %12.3f\n", sums[0] / rows, sums[1] / rows,
                           sums[2] / rows, sums[3] / rows, sums[4] / rows));
    WriteLong(fmt::sprintf("WORST CASE CHN: %6d %24d\n", width.worstCaseChannel + 1, margin.worstCaseChannel + 1));
    WritePassFail(fmt::sprintf("NOTCH FILTER SPEC AT %d dB (WIDTH < %7.3f Hz)\n", level1, widthLimit), width.passed,
                  rows);
    WritePassFail(
        fmt::sprintf("NOTCH FILTER SPEC AT %d dB (UPPER > %7.3f Hz & LOWER < %7.3f Hz)\n", level2, upper, lower),
        bandPassed, rows);
    if (width.failCount > 0) {
        std::string text = "FAILED CHANNEL(S): ";
        for (int channel : failed)
            text += fmt::sprintf("%d, ", channel);
        if (width.failCount > 3)
            text += "AND MORE. ";
        text += "\n";
        LogLine(text);
        WriteShort(text);
        m_nMaxFailedChannels = std::max(m_nMaxFailedChannels, width.failCount);
        m_bLineFailed = true;
    }
    return true;
}

bool CTestAnalysis::OnNoise(std::string_view line)
{
    const auto values = BeginMeasurement(line, "NOISE", "Analyzing Noise...", 3);
    if (!values || !LineFrequencyWithinRecord("NOISE"))
        return false;
    const std::optional<int> harmonics = HarmonicCount((*values)[0], "NOISE");
    const std::optional<float> dcValue = NumberValue((*values)[1], "NOISE");
    const std::optional<float> acValue = NumberValue((*values)[2], "NOISE");
    if (!harmonics || !dcValue || !acValue)
        return false;
    const int count = *harmonics;
    const float dcLimit = *dcValue, acLimit = *acValue;
    // A power line so low that the bands around its multiples take half the spectrum or more leaves little noise to
    // measure, and a channel far too noisy would pass.
    const int bins = m_nFftLength / 2 - 1;
    if (const int cleared = LineClearedBins(count, m_fLineFrequency); 2 * cleared >= bins) {
        LogLine(fmt::sprintf("*** LINE FREQUENCY %g HZ WITH %d HARMONICS CLEARS %d OF THE SPECTRUM'S %d BINS IN "
                             "ANALYSIS NOISE\n",
                             m_fLineFrequency, count, cleared, bins));
        return false;
    }

    ReportColumn& dcColumn = m_columns[0];
    ReportColumn& acColumn = m_columns[1];
    dcColumn.Reset(0);
    acColumn.Reset(0);
    WriteLong("CHAN          DC OFFSET (mV)       AC RMS (mV) \n");
    WriteLong("#head CHAN,DC OFFSET (mV),Pass,AC RMS (mv),Pass\n");
    int rows = 0;
    double dcSum = 0, acSum = 0;
    for (int trace = 0; trace < m_nTraces; ++trace) {
        if (!TakesPart(trace, false) || IsDrivenOnce(trace))
            continue;
        if (Cancelled())
            return true;
        const int channel = ChannelOf(trace);
        float dc = 0, ac = 0;
        NoiseLevels(trace, count, m_fLineFrequency, dc, ac);
        const bool dcPasses = std::abs(dc) < dcLimit, acPasses = ac < acLimit;
        WriteLong("~");
        WriteLong(fmt::sprintf("%3d             %9.6f%s  %14.6f%s\n", channel, dc, dcPasses ? "   " : "***", ac,
                               acPasses ? "" : "***"));
        if (!dcPasses)
            dcColumn.Fail({channel - 1, dc, std::abs(dc)}, false);
        if (!acPasses)
            acColumn.Fail({channel - 1, ac, ac}, false);
        ++rows;
        dcSum += std::abs(dc);
        acSum += ac;
        if (std::abs(dc) > dcColumn.worstCaseValue || std::isnan(dc)) {
            dcColumn.worstCaseValue = std::abs(dc);
            dcColumn.worstCaseChannel = channel - 1;
        }
        if (ac > acColumn.worstCaseValue || std::isnan(ac)) {
            acColumn.worstCaseValue = ac;
            acColumn.worstCaseChannel = channel - 1;
        }
    }
    if (rows == 0) {
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS NOISE\n");
        return false;
    }
    WriteLong(fmt::sprintf(" ABSOLUTE MEAN: %9.6f     %14.6f\n", dcSum / rows, acSum / rows));
    WriteLong(
        fmt::sprintf(" WORST CASE CHN: %7d %18d\n", dcColumn.worstCaseChannel + 1, acColumn.worstCaseChannel + 1));
    WriteLong(fmt::sprintf("#sum ABSOLUTE MEAN:,%.6f,,%.6f\n", dcSum / rows, acSum / rows));
    WriteLong(
        fmt::sprintf("#sum WORST CASE CHN:,%d,,%d\n", dcColumn.worstCaseChannel + 1, acColumn.worstCaseChannel + 1));
    if (dcLimit < kNoLimit) {
        WritePassFail(fmt::sprintf("DC OFFSET SPECIFICATION ( < %8.6f mV )\n", dcLimit), dcColumn.passed, rows);
        WriteLong(fmt::sprintf("#spec,DC OFFSET SPECIFICATION (mV),%.6f,%s\n", dcLimit,
                               dcColumn.passed ? "PASSED" : "FAILED"));
        if (dcColumn.failCount > 0)
            ReportFailed(dcColumn, 5);
    }
    if (acLimit < kNoLimit) {
        WritePassFail(fmt::sprintf("AC RMS SPECIFICATION ( < %8.6f mV )\n", acLimit), acColumn.passed, rows);
        WriteLong(
            fmt::sprintf("#spec,AC RMS SPECIFICATION (mV),%.6f,%s\n", acLimit, acColumn.passed ? "PASSED" : "FAILED"));
        if (acColumn.failCount > 0)
            ReportFailed(acColumn, 5);
    }
    m_bLineFailed = m_bLineFailed || dcColumn.failCount > 0 || acColumn.failCount > 0;
    return true;
}
