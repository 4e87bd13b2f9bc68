// IMPEDANCE and CABLE_LEAKAGE: what the lines of the spread themselves show at the test sine. The impedance of each
// line is measured against the reference inputs of its board; the leakage of each line from how far its level falls
// between a reference record and a measuring one.

#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/fit_table.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "model/config/init_info.h"
#include "numeric/statistics.h"
#include "platform/text.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ranges>

namespace {

constexpr double kNoReference = 9999;
constexpr std::size_t kMaxReferencesPerBoard = 12;

// The share of the drive that reaches an input in the reference record, and the leakage network's constants.
constexpr double kReferenceShare = 0.9287912393124411;
constexpr double kMeasuringShare = 0.11363636363636363;
constexpr double kSenseKiloOhm = 48.7;
constexpr double kDivider = 5.87;
constexpr double kNoLeakage = 1e20;

double WrapDegrees(double phase)
{
    phase = std::fmod(phase, 360);
    if (phase > 180)
        return phase - 360;
    if (phase < -180)
        return phase + 360;
    return phase;
}

} // namespace

CTestAnalysis::Tone CTestAnalysis::ToneOf(int trace, float frequency)
{
    const std::span<const float> spectrum = LoadSpectrum(trace);
    const Peak peak = FindPeakNear(spectrum, frequency, 0.05f);
    const std::span<const float> pairs = m_fftRecord->TraceBuffer(trace);
    const auto bin = static_cast<std::size_t>(
        std::clamp(static_cast<int>(std::lround(peak.bin)), 0, std::max(m_nFftLength / 2 - 1, 0)));
    const double phase = std::atan2(pairs[2 * bin + 1], pairs[2 * bin]) * 180 / std::numbers::pi;
    return {ToMillivolts(trace, peak.amplitude), WrapDegrees(phase)};
}

bool CTestAnalysis::OnImpedance(std::string_view line)
{
    WriteLong(fmt::sprintf("# %s", line));
    Status("Analyzing Line Impedance...");
    m_szAnalysisLine = std::string(line.substr(0, 80));
    WriteLong("\n");
    WriteLong(line);
    const ScriptWords words(line);
    for (int i = 2; i <= 5; ++i)
        if (words.Word(i).empty()) {
            LogLine("*** INVALID ANALYSIS IMPEDANCE LINE IN ANALYSIS SCRIPT FILE\n");
            return false;
        }
    std::array<double, 4> limits{};
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const std::optional<double> limit = ReadLimit(words.Word(2 + static_cast<int>(i)), "IMPEDANCE");
        if (!limit)
            return false;
        limits[i] = *limit;
    }
    const auto column = [](double low, double high) {
        return FitColumn{"            %9.3f", (low + high) / 2, (high - low) / 2};
    };
    const std::array columns{column(limits[0], limits[1]), column(limits[2], limits[3])};
    if (!LimitsInOrder(columns, "IMPEDANCE"))
        return false;
    // Measured where the record holds no sine, each line would be judged by its noise against its board's.
    if (!HaveSpectra("IMPEDANCE") || !SineWithinRecord("IMPEDANCE", m_signal.frequency))
        return false;
    return AnalyzeLineImpedance(m_signal.frequency, columns);
}

bool CTestAnalysis::AnalyzeLineImpedance(float frequency, std::span<const FitColumn> columns)
{
    // The groups hold the record's channels that the system has; of them only the active ones, whose spectra the
    // transform computed, are measured or serve as references. The others keep their places on the board.
    const auto takesPart = [&](std::size_t entry) { return TakesPart(m_groupTrace[entry], false); };
    if (!std::ranges::any_of(std::views::iota(std::size_t{0}, m_groupTrace.size()), takesPart)) {
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS IMPEDANCE\n");
        return false;
    }
    WriteLong("LINE IMPEDANCE ANALYSIS:\n");
    if (m_driver.IsReanalysis())
        WriteLong("WARNING: CHANNEL RE-MAPPING AND INACTIVE CHANNELS PRODUCE WRONG RESULTS IN POST PROCESSING MODE\n");

    struct Row {
        int channel;
        bool referenced;
        double impedance;
        double phase;
    };
    std::vector<Row> rows;
    // After CONNECT_INPUT ODD the board's even entries are its references; otherwise its odd ones.
    const std::size_t referenceParity = m_nConnectParity == 1 ? 0 : 1;
    for (std::size_t first = 0, end = 0; first < m_groupTrace.size(); first = end) {
        while (end < m_groupTrace.size() && m_groupBoard[end] == m_groupBoard[first])
            ++end;
        std::vector<float> xs, ys;
        for (std::size_t e = first + referenceParity; e < end && xs.size() < kMaxReferencesPerBoard; e += 2) {
            if (!takesPart(e))
                continue;
            const Tone tone = ToneOf(m_groupTrace[e], frequency);
            const double radians = tone.phase * std::numbers::pi / 180;
            xs.push_back(static_cast<float>(tone.amplitude * std::cos(radians)));
            ys.push_back(static_cast<float>(tone.amplitude * std::sin(radians)));
        }
        const bool referenced = !xs.empty();
        const double x = referenced ? SortedMedian(xs) : 0, y = referenced ? SortedMedian(ys) : 0;
        const double referenceAmplitude = std::hypot(x, y);
        const double referencePhase = std::atan2(y, x) * 180 / std::numbers::pi;
        for (std::size_t e = first + 1 - referenceParity; e < end; e += 2) {
            if (!takesPart(e))
                continue;
            const int trace = m_groupTrace[e];
            const Tone tone = ToneOf(trace, frequency);
            rows.push_back(
                {ChannelOf(trace), referenced,
                 referenced ? NetworkImpedance(tone.amplitude, referenceAmplitude, 10000, 10000, 48780, 1000) : 0,
                 referenced ? WrapDegrees(-(tone.phase - referencePhase)) : kNoReference});
        }
    }

    m_nMarkMode = MarkMode::Range;
    std::vector<float> phases;
    for (const Row& row : rows)
        if (row.referenced)
            phases.push_back(static_cast<float>(row.phase));
    if (rows.empty()) {
        LogLine("*** NO LINE TO MEASURE IN ANALYSIS IMPEDANCE: EVERY ACTIVE CHANNEL IS A REFERENCE\n");
        return false;
    }
    if (phases.empty()) {
        LogLine("*** CANNOT ESTMATE MEDIAN FOR IMPEDANCE/PHASE\n");
        // Lines that could not be measured are not lines shown to be sound.
        m_bLineFailed = true;
        m_nMaxFailedChannels = std::max(m_nMaxFailedChannels, static_cast<int>(rows.size()));
        return true;
    }
    WriteLong(fmt::sprintf("Median phase: %f\n", MedianOutliers(phases, 3).median.value));
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_columns[c].Reset(0);
    WriteLong("\n");
    WriteLong(m_szAnalysisLine);
    WriteLong("CHAN          IMPEDANCE (ohm)     PHASE DEV. (DEG)\n");
    WriteLong("#head \"CHAN\",\"IMPEDANCE (ohm)\",Pass,\"PHASE DEV. (DEG)\",Pass\n");
    FitTable table;
    int unreferenced = 0;
    for (const Row& row : rows) {
        if (row.referenced) {
            WriteFitRow(row.channel, columns, std::array{row.impedance, row.phase}, "", table);
        } else {
            WriteLong(fmt::sprintf("~%3d \"NO REFERENCE DATA IS AVAILABLE\"\n", row.channel));
            ++unreferenced;
        }
    }
    WriteFitSummary(columns, table);
    WriteLong("\n");
    const std::array<const char*, 2> tags{"#spec \"IMPEDANCE SPECIFICATION (Ohm)\",%.1f, +/-%.1f,%s\n",
                                          "#spec \"PHASE SPECIFICATION (DEG)\",%.1f, +/-%.1f,%s\n"};
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].halfWidth < kNoLimit)
            WriteLong(fmt::sprintf(tags[c], columns[c].reference, columns[c].halfWidth,
                                   m_columns[c].passed ? "PASSED" : "FAILED"));
    WritePassFail(
        fmt::sprintf("IMPEDANCE SPECIFICATION (  %8.1f +/- %8.1f ohm )\n", columns[0].reference, columns[0].halfWidth),
        m_columns[0].passed, table.rows);
    WritePassFail(
        fmt::sprintf("PHASE SPECIFICATION (DEG) (  %8.1f +/- %8.1f )\n", columns[1].reference, columns[1].halfWidth),
        m_columns[1].passed, table.rows);
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (m_columns[c].failCount > 0)
            ReportFailed(m_columns[c], 3);
    if (!m_columns[0].passed || !m_columns[1].passed || unreferenced > 0)
        m_bLineFailed = true;
    // The run's verdict counts the failed lines as every other table's failed channels.
    m_nMaxFailedChannels =
        std::max(m_nMaxFailedChannels, std::max(m_columns[0].failCount, m_columns[1].failCount) + unreferenced);
    return true;
}

std::vector<double> CTestAnalysis::LeakageAmplitudes(bool debug, double share)
{
    std::vector<double> amplitudes(static_cast<std::size_t>(m_nTraces), 0);
    for (int trace = 0; trace < m_nTraces; ++trace) {
        if (!TakesPart(trace, false))
            continue;
        const double amplitude = ToneOf(trace, m_signal.frequency).amplitude * share;
        amplitudes[static_cast<std::size_t>(trace)] = amplitude;
        if (debug)
            WriteLong(fmt::sprintf("%d %lf\n", ChannelOf(trace), amplitude / share));
    }
    return amplitudes;
}

// The leakage resistances (kilohm) of one board's lines: each line's level against the median reference of the
// board, with the current that the board's other lines draw through the common return taken out.
void CTestAnalysis::BoardLeakage(std::span<const int> traces, int boardChannels, std::vector<double>& measured,
                                 std::vector<double>& resistance, bool debug)
{
    std::vector<double>& reference = *m_leakageReference;
    std::vector<float> references;
    for (int trace : traces)
        references.push_back(static_cast<float>(reference[static_cast<std::size_t>(trace)]));
    const double median = SortedMedian(references);
    for (int trace : traces) {
        const auto t = static_cast<std::size_t>(trace);
        measured[t] = (1 - (reference[t] - median) / median) * measured[t];
        reference[t] = median;
        if (debug)
            WriteLong(
                fmt::sprintf("%d Vaj=%lf Voi=%lf\n", ChannelOf(trace), reference[t] / kReferenceShare, measured[t]));
    }
    for (int pass = 0; pass < 4; ++pass) {
        double sum = 0;
        for (int trace : traces) {
            const auto t = static_cast<std::size_t>(trace);
            sum += pass == 0 ? -reference[t] : measured[t] / resistance[t] - reference[t];
        }
        const double common = 10.0 / 11.0 * sum / boardChannels;
        for (int trace : traces) {
            const auto t = static_cast<std::size_t>(trace);
            const double r = kSenseKiloOhm * measured[t] / (reference[t] - kDivider * (measured[t] + common));
            resistance[t] = r < 0 ? kNoLeakage : r;
        }
    }
}

bool CTestAnalysis::OnCableLeakage(std::string_view line)
{
    Echo(line);
    if (m_nConnectMode == -1) {
        LogLine("*** CABLE LEAKAGE TEST REQUIRES CONNECT_INPUT LINE IN SCRIPT FILE\n");
        return false;
    }
    if (!m_bSpectraValid || !m_fftRecord) {
        LogLine("*** CABLE LEAKAGE TEST REQUIRES ANALYSIS DO_WINDOWFFT LINE IN SCRIPT FILE\n");
        return false;
    }
    if (!LongEnough("CABLE_LEAKAGE", kLeastSpectralSamples) || !SpectraCoverActiveChannels("CABLE_LEAKAGE"))
        return false;
    std::fprintf(stderr, "akf1 =%lf\nakf2 =%lf\n", kReferenceShare, kMeasuringShare);
    const ScriptWords words(line);
    const std::optional<double> minimumValue = ReadLimitOr(words, 2, 5.0);
    const std::optional<double> displayValue = ReadLimitOr(words, 3, 20.0);
    if (!minimumValue || !displayValue)
        return false;
    const double minimum = *minimumValue, displayLimit = *displayValue;
    const bool debug = !words.Word(4).empty() && LeadingInt(words.Word(4)) != 0;

    if (!m_leakageReference) {
        m_leakageReference = LeakageAmplitudes(debug, kReferenceShare);
        m_bNewTest = true;
        ReleaseRecords();
        return true;
    }

    m_bNewTest = false;
    // An input that the test signal reaches directly shows no line. A DRIVE OUT line drives the geophones, through
    // the lines under test.
    const bool reanalysis = m_driver.IsReanalysis();
    const auto showsLine = [&](int trace) {
        return ChannelOf(trace) >= 1 && TakesPart(trace, false) && (reanalysis || m_bDrivesOutputs || !IsDriven(trace));
    };
    if (!std::ranges::any_of(std::views::iota(0, m_nTraces), showsLine)) {
        m_leakageReference.reset();
        LogLine("*** NO CHANNEL TAKES PART IN ANALYSIS CABLE_LEAKAGE\n");
        return false;
    }
    std::vector<double> measured = LeakageAmplitudes(debug, 1.0);
    std::vector<double> resistance(static_cast<std::size_t>(m_nTraces), kNoLeakage);
    m_leakageReference->resize(measured.size(), 0);

    // Board by board, in the order of the record's traces; in a re-analysis every trace lies on a board of eight.
    const CInitInfo& system = m_services.system;
    const int boards = reanalysis ? (m_nTraces + 7) / 8 : system.GetTotalBoards();
    int next = 0;
    for (int board = 0; board < boards && next < m_nTraces; ++board) {
        const int channels = reanalysis ? 8 : system.GetBoardChannelCount(board);
        if (channels <= 0)
            continue;
        std::vector<int> traces;
        for (int k = 0; k < channels && next < m_nTraces; ++k, ++next)
            if (TakesPart(next, false))
                traces.push_back(next);
        if (!traces.empty())
            BoardLeakage(traces, channels, measured, resistance, debug);
    }
    std::fprintf(stderr, "m_nActvChanl=%d\n", m_nTraces);

    WriteLong("CHANNEL    RESISTANCE (MOHM)\n");
    WriteLong("#head CHANNEL,\"RESISTANCE (MHOM)\",Pass\n");
    ReportColumn& column = m_columns[0];
    column.Reset(0);
    const bool judged = minimum < kNoLimit;
    int lines = 0;
    for (int trace = 0; trace < m_nTraces; ++trace) {
        if (!showsLine(trace))
            continue;
        ++lines;
        const int k = ChannelOf(trace);
        const double r = resistance[static_cast<std::size_t>(trace)];
        const double value = r / 1000;
        // A board whose reference gave nothing leaves no number, and a line of no resistance is a short: neither is
        // shown to be sound. The display limit only shortens what is printed; the minimum judges every line.
        const bool unknown = std::isnan(value);
        const bool marked = unknown || r <= 0 || (judged && value < minimum);
        if (!unknown && r > 0 && !(value < displayLimit))
            WriteLong(fmt::sprintf("~%3d          >%.0lf[%.0lf]%s\n", k, displayLimit, value, marked ? "***" : ""));
        else
            WriteLong(fmt::sprintf("~%3d          %.2f%s\n", k, value, marked ? "***" : ""));
        if (marked)
            column.Fail({k - 1, static_cast<float>(value), static_cast<float>(value)}, true);
    }
    if (judged) {
        WritePassFail(fmt::sprintf("LINE LEAKAGE SPECIFICATION ( > %8.1f MOHM )\n", minimum), column.passed, lines);
        if (!column.passed) {
            m_bLineFailed = true;
            WriteLong(
                fmt::sprintf("\n\nWORST CASE CHN: %d  %.2f MOHM", column.worst[0].channel + 1, column.worst[0].value));
            ReportFailed(column, 3);
            WriteLong(fmt::sprintf("\n#sum WORST CASE CHN:, %d\n", column.worst[0].channel + 1));
        }
        WriteLong(fmt::sprintf("#spec LINE LEAKAGE SPECIFICATION (MHOM):,>%.1f,%s\n", minimum,
                               column.passed ? "PASSED" : "FAILED"));
    }
    m_nMaxFailedChannels = std::max(m_nMaxFailedChannels, column.failCount);
    m_leakageReference.reset();
    return true;
}
