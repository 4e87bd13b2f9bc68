// GAIN and PHASE: each driven channel's level at the test frequency against the input and against the median of its
// group, and its phase against the group's median phase. A group is a board of the internal test system, or else the
// whole record.

#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "numeric/spectrum.h"
#include "numeric/statistics.h"
#include "platform/text.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29578;

float WrapDegrees(float phase)
{
    if (phase > 180)
        return phase - 360;
    if (phase < -180)
        return phase + 360;
    return phase;
}

struct Row {
    int trace = 0;
    int channel = 0;
    int group = 0;
    float frequency = 0;
    float value = 0;
    float reference = 0;
    bool silent = false; // nothing at the test frequency, whose phase says nothing
};

// Each row's reference is the median of its run of rows of one group.
void TakeGroupMedians(std::vector<Row>& rows)
{
    for (std::size_t first = 0, end = 0; first < rows.size(); first = end) {
        while (end < rows.size() && rows[end].group == rows[first].group)
            ++end;
        std::vector<float> values;
        for (std::size_t i = first; i < end; ++i)
            values.push_back(rows[i].value);
        const float median = SortedMedian(values);
        for (std::size_t i = first; i < end; ++i)
            rows[i].reference = median;
    }
}

// A group's rows stand apart in the table.
bool StartsGroup(const std::vector<Row>& rows, std::size_t i)
{
    return i > 0 && rows[i].group != rows[i - 1].group;
}

// A row alone in its group is its own median: its similarity is 0 whatever its channel recorded.
bool SomeRowAlone(const std::vector<Row>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if ((i == 0 || StartsGroup(rows, i)) && (i + 1 == rows.size() || StartsGroup(rows, i + 1)))
            return true;
    return false;
}

} // namespace

bool CTestAnalysis::GainTakesPart(int trace, int firstChannel, int lastChannel) const
{
    const int channel = ChannelOf(trace);
    return channel >= firstChannel && channel <= lastChannel && TakesPart(trace, true);
}

int CTestAnalysis::MeasureGain(float amplitude, float frequency, float accuracySpec, float similaritySpec,
                               bool& accuracyPass, bool& similarityPass, int firstChannel, int lastChannel,
                               int drivenCount)
{
    std::vector<Row> rows;
    auto add = [&](int trace, int group) {
        if (!GainTakesPart(trace, firstChannel, lastChannel))
            return;
        const std::span<const float> spectrum = LoadSpectrum(trace);
        const Peak peak = FindPeakNear(spectrum, frequency, 0.05f);
        rows.push_back({trace, ChannelOf(trace), group, peak.bin * m_fFrequencyStep,
                        ToMillivolts(trace, peak.amplitude), 0, !(peak.amplitude > 0)});
    };
    if (m_bInternal)
        for (std::size_t i = 0; i < m_groupTrace.size(); ++i)
            add(m_groupTrace[i], m_groupBoard[i]);
    else
        for (int trace = 0; trace < m_nTraces; ++trace)
            add(trace, 0);
    if (similaritySpec < kNoLimit && SomeRowAlone(rows)) {
        accuracyPass = similarityPass = false;
        LogLine("*** NO CHANNEL TO COMPARE IN ANALYSIS GAIN\n");
        return 0;
    }
    TakeGroupMedians(rows);

    // The source feeds its inputs of 20000 ohm in parallel.
    int inputs = m_bInternal ? drivenCount : std::max(drivenCount, static_cast<int>(rows.size()));
    inputs = std::max(inputs, 1);
    const float load = 20000.0f / static_cast<float>(inputs);
    const float input = amplitude * load / (load + m_fSourceResistance);
    WriteLong(fmt::sprintf("INPUT PEAK AMPLITUDE IS %10.3f mV\n", input));
    WriteLong("CHAN    TEST      PEAK AMPLITUDE  ACCURACY     SIMILARITY\n");
    WriteLong(" NO.    FREQ          ( mV )        (%)           (%)\n");
    WriteLong("#head \"CHAN^NO.\",\"TEST^FREQ\",Pass,\"PEAK AMPLITUDE (%)\",Pass,ACCURACY (%),Pass,SIMILARITY "
              "(%),Pass,\n");

    accuracyPass = similarityPass = true;
    ReportColumn& accuracyColumn = m_columns[0];
    ReportColumn& similarityColumn = m_columns[1];
    accuracyColumn.Reset(0);
    similarityColumn.Reset(0);
    double peakSum = 0, accuracySum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The run ends at once, without a verdict.
        if (Cancelled())
            return 0;
        const Row& row = rows[i];
        if (m_bInternal && StartsGroup(rows, i))
            WriteLong("\n");
        const float accuracy = (row.value - input) / input * 100;
        const float similarity =
            row.reference != 0 ? (row.value - row.reference) / row.reference * 100 : row.value - row.reference;
        const bool accuracyFails = !(std::abs(accuracy) < accuracySpec);
        // Channels that recorded nothing at the frequency are all alike, and similar to none that works.
        const bool similarityFails =
            (row.silent && similaritySpec < kNoLimit) || !(std::abs(similarity) < similaritySpec);
        WriteLong("~");
        WriteLong(fmt::sprintf("%3d %10.3f %13.3f ", row.channel, row.frequency, row.value));
        WriteLong(fmt::sprintf(accuracyFails ? "%12.5f***  " : "%12.5f     ", accuracy));
        WriteLong(fmt::sprintf(similarityFails ? "%10.5f***\n" : "%10.5f\n", similarity));
        if (accuracyFails) {
            accuracyPass = false;
            accuracyColumn.Fail({row.channel - 1, accuracy, std::abs(accuracy)}, false);
        }
        if (similarityFails) {
            similarityPass = false;
            similarityColumn.Fail({row.channel - 1, similarity, std::abs(similarity)}, false);
        }
        peakSum += row.value;
        accuracySum += accuracy;
        for (auto [column, value] : {std::pair{&accuracyColumn, accuracy}, {&similarityColumn, similarity}})
            if (std::abs(value) > column->worstCaseValue || std::isnan(value)) {
                column->worstCaseValue = std::abs(value);
                column->worstCaseChannel = row.channel - 1;
            }
    }
    if (rows.empty()) {
        // No channel measured is no gain shown to be right.
        accuracyPass = similarityPass = false;
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS GAIN\n");
        return 0;
    }
    const double count = static_cast<double>(rows.size());
    WriteLong(fmt::sprintf("          MEAN: %12.3f %12.5f\n", peakSum / count, accuracySum / count));
    WriteLong(fmt::sprintf("WORST CASE CHN: %22d %15d\n", accuracyColumn.worstCaseChannel + 1,
                           similarityColumn.worstCaseChannel + 1));
    WriteLong(fmt::sprintf("#sum  ,,MEAN:,%.3f,,%.5f\n", peakSum / count, accuracySum / count));
    WriteLong(fmt::sprintf("#sum  ,,WORST CASE CHN:,%d,,%d\n", accuracyColumn.worstCaseChannel + 1,
                           similarityColumn.worstCaseChannel + 1));
    return static_cast<int>(rows.size());
}

bool CTestAnalysis::OnGain(std::string_view line)
{
    const auto values = BeginMeasurement(line, "GAIN", "Analyzing Gain Accuracy/Similarity...", 2);
    if (!values || !SineWithinRecord("GAIN", m_signal.frequency))
        return false;
    const std::optional<float> accuracyValue = NumberValue((*values)[0], "GAIN");
    const std::optional<float> similarityValue = NumberValue((*values)[1], "GAIN");
    const std::optional<float> factorValue = values->size() > 2 ? NumberValue((*values)[2], "GAIN") : 1.0f;
    if (!accuracyValue || !similarityValue || !factorValue)
        return false;
    const float accuracyLimit = *accuracyValue, similarityLimit = *similarityValue, factor = *factorValue;
    const float amplitude = m_signal.amplitude * factor, frequency = m_signal.frequency;
    const std::vector<TestSystemInfo>& systems = m_systems.systems;
    bool accuracyPass = true, similarityPass = true;

    if (m_systems.IsMultiSystem() && !m_bPairedRecord) {
        // The first record of a test: each system's own channels. The verdict waits for the companion record.
        for (std::size_t j = 0; j < systems.size(); ++j) {
            WriteLong(fmt::sprintf("DRIVEN FROM TEST SYSTEM %d:\n", j + 1));
            if (!MeasureGain(amplitude, frequency, accuracyLimit, similarityLimit, accuracyPass, similarityPass,
                             systems[j].firstChannel, systems[j].lastChannel, systems[j].testedChannels))
                return false;
            m_bCombinedGainAccuracy = (j == 0 || m_bCombinedGainAccuracy) && accuracyPass;
            m_bCombinedGainSimilarity = (j == 0 || m_bCombinedGainSimilarity) && similarityPass;
            m_bLineFailed = m_bLineFailed || !accuracyPass || !similarityPass;
            if (j + 1 < systems.size())
                WriteLong("\n");
        }
        // The verdict comes with the companion record; the channels of this one are judged by their marks.
        m_bLineJudged = accuracyLimit < kNoLimit || similarityLimit < kNoLimit;
        return true;
    }

    const int first = systems.empty() ? 1 : systems.front().firstChannel;
    const int last = systems.empty() ? kMaxChannels : systems.back().lastChannel;
    int driven = systems.empty() ? 0 : systems.front().testedChannels;
    if (m_systems.IsMultiSystem()) {
        WriteLong("DRIVEN FROM TEST SYSTEM 1:\n");
        const int n = static_cast<int>(systems.size());
        driven = 0;
        for (const TestSystemInfo& system : systems)
            driven += std::min(system.testedChannels, m_systems.groupsPerBox * 12 / n);
    } else {
        m_bCombinedGainAccuracy = m_bCombinedGainSimilarity = true;
    }
    const int measured = MeasureGain(amplitude, frequency, accuracyLimit, similarityLimit, accuracyPass, similarityPass,
                                     first, last, driven);
    if (measured == 0)
        return false;
    if (!accuracyPass)
        m_bCombinedGainAccuracy = false;
    if (!similarityPass)
        m_bCombinedGainSimilarity = false;
    m_bLineFailed = m_bLineFailed || !accuracyPass || !similarityPass;

    if (accuracyLimit < kNoLimit) {
        WritePassFail(fmt::sprintf("GAIN ACCURACY SPECIFICATION ( < %8.5f%% )\n", accuracyLimit),
                      m_bCombinedGainAccuracy, measured);
        WriteLong(fmt::sprintf("#spec GAIN ACCURACY SPECIFICATION (%%):,<%.5f,%s\n", accuracyLimit,
                               m_bCombinedGainAccuracy ? "PASSED" : "FAILED"));
        if (m_columns[0].failCount > 0)
            ReportFailed(m_columns[0], 5);
    }
    if (similarityLimit < kNoLimit) {
        WritePassFail(fmt::sprintf("GAIN SIMILARITY SPECIFICATION ( < %8.5f%% )\n", similarityLimit),
                      m_bCombinedGainSimilarity, measured);
        WriteLong(fmt::sprintf("#spec GAIN SIMILARITY SPECIFICATION (%%):,<%.5f,%s\n", similarityLimit,
                               m_bCombinedGainSimilarity ? "PASSED" : "FAILED"));
        if (m_columns[1].failCount > 0)
            ReportFailed(m_columns[1], 5);
    }
    return true;
}

int CTestAnalysis::MeasurePhase(float frequency, float spec, bool& pass, int firstChannel, int lastChannel)
{
    // The windowed spectra that find each peak are the phase record's own: the current spectra keep their scale.
    CSeisData& phaseRecord = *m_phaseRecord;
    if (!m_record->CopyTo(phaseRecord))
        return 0;
    std::vector<float> window(static_cast<std::size_t>(m_nFftLength / 2));
    ComputeNuttallWindow(m_nFftLength, window);
    FftAll(phaseRecord, window.data());

    CSeisData& record = *m_record;
    if (m_params.m_fileType == FileType::SegY)
        for (int trace = 0; trace < m_nTraces; ++trace)
            record.m_SkewsNs[static_cast<std::size_t>(trace)] =
                static_cast<std::int32_t>(record.GetSampleIntervalNs() / 2 + 42000);
    if (m_driver.IsReanalysis())
        WriteLong("WARNING: CHANNEL RE-MAPPING AND INACTIVE CHANNELS PRODUCE WRONG RESULTS IN POST PROCESSING MODE\n");
    WriteLong("CHAN    TEST FREQ   SIMILARITY\n");
    WriteLong("          (HZ)       (DEGREE)\n");
    WriteLong("#head \"CHAN\",\"TEST FREQ^(Hz)\",Pass,\"SIMILARITY^(DEGREE)\",Pass\n");

    const auto bins = static_cast<std::size_t>(m_nFftLength / 2);
    // The search stays within the spectrum whatever the script's frequency.
    const auto binOf = [&](double position) {
        const auto limit = static_cast<double>(bins) + 1;
        return static_cast<int>(std::clamp(position, -limit, limit));
    };
    const int lo = binOf(0.95 * frequency / m_fFrequencyStep);
    const int hi = 1 - binOf(-1.05 * frequency / m_fFrequencyStep);
    std::vector<float> magnitudes(bins);
    std::vector<Row> rows;
    auto add = [&](int trace, int group) {
        Magnitudes(phaseRecord.TraceBuffer(trace).first(2 * bins), magnitudes);
        const Peak peak = FindPeak(magnitudes, lo, hi, 2);
        const int below = std::clamp(static_cast<int>(peak.bin), 0, static_cast<int>(bins) - 2);
        const float fraction = peak.bin - static_cast<float>(below);
        const std::span<const float> pairs = m_fftRecord->TraceBuffer(trace);
        auto phaseOf = [&](int bin) {
            return -std::atan2(pairs[2 * static_cast<std::size_t>(bin) + 1], pairs[2 * static_cast<std::size_t>(bin)]);
        };
        float at = phaseOf(below), above = phaseOf(below + 1);
        if (std::abs(at - above) > 3.1415926f)
            (at < above ? at : above) += 6.283185f;
        if (at < above)
            at += 6.283185f;
        float phase = static_cast<float>((at * (1 - fraction) + above * fraction) * kDegreesPerRadian);
        if (phase > 180)
            phase -= 360;
        const float found = peak.bin * m_fFrequencyStep;
        // Less the linear phase of the trace's own time offset.
        phase -= static_cast<float>((record.GetTraceDelay(trace) / 1e9 + record.m_nDelayMs / 1e3) * found * 360);
        rows.push_back({trace, ChannelOf(trace), group, found, -WrapDegrees(phase), 0, !(peak.amplitude > 0)});
    };
    // The driven channels that the transform took in, as the gain measures them.
    if (m_bInternal) {
        for (std::size_t i = 0; i < m_groupTrace.size(); ++i)
            if (GainTakesPart(m_groupTrace[i], firstChannel, lastChannel))
                add(m_groupTrace[i], m_groupBoard[i]);
    } else {
        for (int trace = 0; trace < m_nTraces; ++trace)
            if (GainTakesPart(trace, firstChannel, lastChannel))
                add(trace, 0);
    }
    if (spec < kNoLimit && SomeRowAlone(rows)) {
        pass = false;
        LogLine("*** NO CHANNEL TO COMPARE IN ANALYSIS PHASE\n");
        return 0;
    }
    TakeGroupMedians(rows);
    if (!m_bInternal && !rows.empty() && std::abs(rows.front().value - rows.back().value) > 270) {
        // Phases on both sides of the half turn.
        for (Row& row : rows)
            if (row.value < -90)
                row.value += 360;
        TakeGroupMedians(rows);
    }

    pass = true;
    ReportColumn& column = m_columns[0];
    column.Reset(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (Cancelled())
            return 0;
        const Row& row = rows[i];
        if (m_bInternal && StartsGroup(rows, i))
            WriteLong("\n");
        const float difference = WrapDegrees(row.value - row.reference);
        const bool fails = row.silent || !(std::abs(difference) < spec);
        WriteLong("~");
        WriteLong(fmt::sprintf(fails ? "%3d %12.3f%12.5f***\n" : "%3d %12.3f%12.5f\n", row.channel, row.frequency,
                               difference));
        if (fails) {
            pass = false;
            column.Fail({row.channel - 1, difference, std::abs(difference)}, false);
        }
        if (std::abs(difference) > column.worstCaseValue || std::isnan(difference)) {
            column.worstCaseValue = std::abs(difference);
            column.worstCaseChannel = row.channel - 1;
        }
    }
    if (rows.empty()) {
        pass = false;
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS PHASE\n");
        return 0;
    }
    WriteLong(fmt::sprintf("WORST CASE CHN: %9d\n", column.worstCaseChannel + 1));
    WriteLong(fmt::sprintf("#sum ,,WORST CASE CHN:,%d\n", column.worstCaseChannel + 1));
    return static_cast<int>(rows.size());
}

bool CTestAnalysis::OnPhase(std::string_view line)
{
    const auto values = BeginMeasurement(line, "PHASE", "Analyzing Phase Similarity...", 1);
    if (!values || !m_phaseRecord || !SineWithinRecord("PHASE", m_signal.frequency))
        return false;
    const std::optional<float> similarityValue = NumberValue((*values)[0], "PHASE");
    if (!similarityValue)
        return false;
    const float limit = *similarityValue;
    const std::vector<TestSystemInfo>& systems = m_systems.systems;
    bool pass = true;
    if (m_systems.IsMultiSystem() && !m_bPairedRecord) {
        for (std::size_t j = 0; j < systems.size(); ++j) {
            WriteLong(fmt::sprintf("DRIVEN FROM TEST SYSTEM %d:\n", j + 1));
            if (!MeasurePhase(m_signal.frequency, limit, pass, systems[j].firstChannel, systems[j].lastChannel))
                return false;
            m_bCombinedPhase = (j == 0 || m_bCombinedPhase) && pass;
            m_bLineFailed = m_bLineFailed || !pass;
            if (j + 1 < systems.size())
                WriteLong("\n");
        }
        m_bLineJudged = limit < kNoLimit;
        return true;
    }
    const int first = systems.empty() ? 1 : systems.front().firstChannel;
    const int last = systems.empty() ? kMaxChannels : systems.back().lastChannel;
    if (m_systems.IsMultiSystem())
        WriteLong("DRIVEN FROM TEST SYSTEM 1:\n");
    else
        m_bCombinedPhase = true;
    const int measured = MeasurePhase(m_signal.frequency, limit, pass, first, last);
    if (measured == 0)
        return false;
    if (!pass)
        m_bCombinedPhase = false;
    if (limit < kNoLimit) {
        WritePassFail(fmt::sprintf("PHASE SIMILARITY SPECIFICATION ( < %5.3f DEG )\n", limit), m_bCombinedPhase,
                      measured);
        WriteLong(fmt::sprintf("#spec PHASE SIMILARITY SPECIFICATION (DEG):,< %.3f,%s\n", limit,
                               m_bCombinedPhase ? "PASSED" : "FAILED"));
    }
    if (m_columns[0].failCount > 0)
        ReportFailed(m_columns[0], 5);
    m_bLineFailed = m_bLineFailed || !pass;
    return true;
}
