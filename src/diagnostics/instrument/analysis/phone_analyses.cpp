// PHONE_FIT, LINE_RESISTANCE and PHONE_FREQUENCY: the last bounce fit's results again, against limits of their own,
// with the channels that stand out from the spread marked.

#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/fit_table.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "platform/text.h"

#include <fmt/printf.h>

#include <cmath>

namespace {

constexpr std::string_view kOutlierMark = "     <--- OUTLIER";

FitColumn Limits(const char* format, double low, double high)
{
    return {format, (low + high) / 2, (high - low) / 2};
}

int MedianChannel(const ChannelOutliers& outliers, std::span<const ChannelFit> fits)
{
    return outliers.medianTrace >= 0 ? fits[static_cast<std::size_t>(outliers.medianTrace)].channel : 0;
}

bool NoResult(BounceOutcome outcome)
{
    return outcome == BounceOutcome::NoOnset || outcome == BounceOutcome::NotEstimated ||
           outcome == BounceOutcome::NoSpec;
}

} // namespace

void CTestAnalysis::WriteFitSummary(std::span<const FitColumn> columns, const FitTable& table)
{
    std::string means = " ABSOLUTE MEAN: ", tagged = "\n#sum ABSOLUTE MEAN:,";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double mean = table.rows > 0 ? table.sums[c] / table.rows : 0;
        means += fmt::sprintf(columns[c].format, mean);
        tagged += fmt::sprintf("%9.6f,,", mean);
        if (m_columns[c].failCount > 0)
            m_bLineFailed = true;
    }
    WriteLong(means + tagged + "\n");
    if (!m_bLineFailed)
        return;
    std::string worst = "\n\nWORST CASE CHN:", worstTagged = "\n#sum WORST CASE CHN:,";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        worst += fmt::sprintf("     %d", m_columns[c].worstCaseChannel + 1);
        worstTagged += fmt::sprintf("%d,,", m_columns[c].worstCaseChannel + 1);
    }
    WriteLong(worst + worstTagged + "\n");
}

void CTestAnalysis::WriteFitTableHead(std::string_view line, std::string_view progress, std::string_view cutoff,
                                      std::string_view head)
{
    WriteLong("\n");
    WriteLong(line);
    Status(progress);
    WriteLong(cutoff);
    WriteLong(head);
}

void CTestAnalysis::NoPhonesDetected()
{
    WritePassFail("Sorry, no phones detected\n", false, 0);
    m_bLineFailed = true;
}

// Channels that the fit could say nothing of fail the first column, and count among the run's failed channels.
void CTestAnalysis::CountNonInterpretable(int count, int failed)
{
    if (count > 0) {
        m_columns[0].passed = false;
        WriteLong(fmt::sprintf("*** TOTAL OF NON-INETRPRETABLE CHANNELS:%d\n", count));
    }
    m_nMaxFailedChannels = std::max(m_nMaxFailedChannels, failed + count);
}

// PHONE_FIT and LINE_RESISTANCE open alike: the bounce fit must have run, and the line gives the limits and the
// outlier cutoff, which the range mode does not read.
std::optional<CTestAnalysis::SingleMeasure> CTestAnalysis::BeginSingleMeasure(std::string_view line,
                                                                              std::string_view refusal,
                                                                              LimitPair defaults, PhoneMeasure measure)
{
    m_columns[0].Reset(0);
    m_bLineFailed = false;
    if (!m_bBounceFitDone) {
        LogLine(refusal);
        return std::nullopt;
    }
    const ScriptWords words(line);
    const bool range = m_nMarkMode == MarkMode::Range;
    const std::optional<double> low = ReadLimitOr(words, 2, defaults.low);
    const std::optional<double> high = ReadLimitOr(words, 3, defaults.high);
    const std::optional<double> cutoff = range ? m_dOutlierCutoff : ReadLimitOr(words, 4, m_dOutlierCutoff);
    if (!low || !high || !cutoff)
        return std::nullopt;
    SingleMeasure single{.low = *low, .high = *high, .cutoff = *cutoff, .range = range};
    single.outliers = FindChannelOutliers(m_bounce.channels, measure, static_cast<float>(single.cutoff));
    return single;
}

bool CTestAnalysis::OnPhoneFit(std::string_view line)
{
    const auto single =
        BeginSingleMeasure(line, "*** BOUNCE_FIT must precede phone test\n", {70, 100}, PhoneMeasure::Reliability);
    if (!single)
        return false;
    const auto& [low, high, cutoff, range, outliers] = *single;
    const std::array columns{Limits("         %9.1f", low, high)};
    if (!LimitsInOrder(columns, "PHONE_FIT"))
        return false;

    WriteFitTableHead(line, "Analyzing Phone Distortion...",
                      range ? "" : fmt::sprintf("\nOUTLIER CUTOFF VALUE: %.2lf\n\n", cutoff),
                      "CHAN          PHONE  RELIABILITY (%)  \n");
    FitTable table;
    for (std::size_t i = 0; i < m_bounce.channels.size(); ++i) {
        const ChannelFit& fit = m_bounce.channels[i];
        const int k = fit.channel;
        if (NoResult(fit.outcome))
            WriteLong(fmt::sprintf("~%3d***           CAN NOT ESTIMATE GEOPHONE/LINE PARAMETERS%s\n", k,
                                   fit.clipped ? "(CLIPPED)" : ""));
        else if (fit.clipped)
            WriteLong(fmt::sprintf("~%3d              CLIPPED\n", k));
        else if (fit.outcome == BounceOutcome::Open)
            WriteLong(fmt::sprintf("~%3d              OPEN CHANNEL\n", k));
        else if (fit.outcome == BounceOutcome::Geophone)
            WriteFitRow(k, columns, std::array{fit.fit},
                        !range && outliers.Marks(static_cast<int>(i)) ? kOutlierMark : "", table);
    }
    if (table.rows == 0) {
        NoPhonesDetected();
        return true;
    }
    WriteFitSummary(columns, table);
    if (!range) {
        WriteLong(fmt::sprintf("TOTAL OUTLIERS %d  MEDIAN VALUE %.1f  MEDIAN CHANNEL %d MEDIAN DEVIATION %.1f\n",
                               static_cast<int>(outliers.traces.size()), outliers.median,
                               MedianChannel(outliers, m_bounce.channels), outliers.deviation));
        if (m_nMarkMode == MarkMode::Outliers && !outliers.traces.empty())
            m_bLineFailed = true;
    }
    CountNonInterpretable(outliers.nonInterpretable, m_columns[0].failCount);
    WritePassFail(fmt::sprintf("PHONE  RELIABILITY SPECIFICATION ( > %8.1f %% )\n", low), m_columns[0].passed,
                  table.rows);
    m_bLineFailed = m_bLineFailed || !m_columns[0].passed;
    if (m_columns[0].failCount > 0)
        ReportFailed(m_columns[0], 5);
    return true;
}

bool CTestAnalysis::OnLineResistance(std::string_view line)
{
    const auto single = BeginSingleMeasure(line, "*** BOUNCE_FIT must precede Line Resistance test\n", {0, 5000},
                                           PhoneMeasure::Resistance);
    if (!single)
        return false;
    const auto& [low, high, cutoff, range, outliers] = *single;
    const std::array columns{Limits("    %9.0f", low, high)};
    if (!LimitsInOrder(columns, "LINE_RESISTANCE"))
        return false;
    if (outliers.line)
        m_resistanceLine = *outliers.line;
    m_bLineResistanceDone = true;

    WriteFitTableHead(line, "Analyzing Line Resistance...",
                      range ? "" : fmt::sprintf("\nOUTLIER CUTOFF VALUE: %.2lf\n", cutoff),
                      "CHAN  LINE RESISTANCE (Ohm)\n");
    FitTable table;
    for (std::size_t i = 0; i < m_bounce.channels.size(); ++i) {
        const ChannelFit& fit = m_bounce.channels[i];
        const int k = fit.channel;
        const bool open = fit.outcome == BounceOutcome::Open;
        if (NoResult(fit.outcome)) {
            WriteLong(fmt::sprintf("~%3d***                           CAN NOT ESTIMATE GEOPHONE/LINE PARAMETERS\n", k));
        } else if (fit.clipped) {
            // The step ran into the converter's range: it tells of no resistance but that the line is open.
            WriteLong(fmt::sprintf("~%3d***              CLIPPED           OPEN CHANNEL\n", k));
            constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();
            m_columns[0].Fail({k - 1, kNoValue, kNoValue, "CLIPPED"}, false);
        } else if (open && !std::isfinite(fit.totalRes)) {
            // Nothing at all hangs on the line: there is no resistance to average.
            WriteLong(fmt::sprintf("~%3d                 OPEN CHANNEL\n", k));
        } else if (fit.Valid()) {
            const std::string_view trailer = open                                            ? "           OPEN CHANNEL"
                                             : !range && outliers.Marks(static_cast<int>(i)) ? kOutlierMark
                                                                                             : "";
            WriteFitRow(k, columns, std::array{fit.totalRes}, trailer, table);
        }
    }
    if (table.rows == 0) {
        NoPhonesDetected();
        return true;
    }
    WriteFitSummary(columns, table);
    CountNonInterpretable(outliers.nonInterpretable, m_columns[0].failCount);
    if (!range)
        WriteLong(fmt::sprintf("TOTAL OUTLIERS %d MEDIAN %.0f (ohm)  MEDIAN DEVIATION %.1f(ohm)\n\n",
                               static_cast<int>(outliers.traces.size()), outliers.median, outliers.deviation));
    WritePassFail(fmt::sprintf("LINE RESISTANCE SPECIFICATION (  %8.1f Ohm +/- %8.1f Ohm )\n", columns[0].reference,
                               columns[0].halfWidth),
                  m_columns[0].passed, table.rows);
    if ((m_nMarkMode == MarkMode::Outliers && !outliers.traces.empty()) || !m_columns[0].passed)
        m_bLineFailed = true;
    if (m_columns[0].failCount > 0) {
        ReportFailed(m_columns[0], 5);
        m_bLineFailed = true;
    }
    return true;
}

bool CTestAnalysis::OnPhoneFrequency(std::string_view line)
{
    if (!m_bBounceFitDone) {
        LogLine("*** BOUNCE_FIT must precede Geophone Frequency test\n");
        return false;
    }
    if (!m_bLineResistanceDone) {
        LogLine("*** LINE_RESISTANCE must precede Geophone Frequency test\n");
        return false;
    }
    const ScriptWords words(line);
    const bool range = m_nMarkMode == MarkMode::Range;
    const std::optional<double> cutoffValue = range ? m_dOutlierCutoff : ReadLimitOr(words, 8, m_dOutlierCutoff);
    if (!cutoffValue)
        return false;
    const double cutoff = *cutoffValue;
    // The frequency, damping and sensitivity limits, each pair low and high.
    constexpr std::array<double, 6> kDefaults{0, 100, 0, 1, 0, 1};
    std::array<double, 6> limits{};
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const std::optional<double> limit = ReadLimitOr(words, 2 + static_cast<int>(i), kDefaults[i]);
        if (!limit)
            return false;
        limits[i] = *limit;
    }
    const std::array columns{Limits("         %9.1f", limits[0], limits[1]),
                             Limits("         %9.2f", limits[2], limits[3]),
                             Limits("         %9.3f", limits[4], limits[5])};
    if (!LimitsInOrder(columns, "PHONE_FREQUENCY"))
        return false;
    double mass = 6.6, minimum = 0, maximum = 0;
    m_cable.GetValue("mass", mass, minimum, maximum);
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_columns[c].Reset(0);
    m_bLineFailed = false;
    const auto cut = static_cast<float>(cutoff);
    const ChannelOutliers frequency = FindChannelOutliers(m_bounce.channels, PhoneMeasure::Frequency, cut);
    const ChannelOutliers damping = FindChannelOutliers(m_bounce.channels, PhoneMeasure::Damping, cut);

    WriteFitTableHead(line, "Analyzing Phone Fit...",
                      range ? "" : fmt::sprintf("\nOUTLIER CUTOFF VALUE: %.1lf\n", cutoff),
                      fmt::sprintf("GEOPHONE MASS, GRAMS: %lg\n\n", mass) +
                          "CHAN          PHONE FREQUENCY (Hz)   DAMPING      SENSITIVITY(V/cm/sec)\n");
    FitTable table;
    for (std::size_t i = 0; i < m_bounce.channels.size(); ++i) {
        const ChannelFit& fit = m_bounce.channels[i];
        const int k = fit.channel;
        const int trace = static_cast<int>(i);
        if (NoResult(fit.outcome)) {
            WriteLong(fmt::sprintf("~%3d              CAN NOT ESTIMATE GEOPHONE/LINE PARAMETERS%s\n", k,
                                   fit.clipped ? "(CLIPPED)" : ""));
        } else if (fit.outcome == BounceOutcome::Open) {
            WriteLong(fmt::sprintf("~%3d***           OPEN CHANNEL\n", k));
        } else if (fit.outcome == BounceOutcome::Geophone) {
            std::string trailer;
            if (!range && frequency.Marks(trace))
                trailer = "     <--- OUTLIER: FREQUENCY";
            if (!range && damping.Marks(trace))
                trailer += trailer.empty() ? "     <--- OUTLIER: DAMPING" : ",DAMPING";
            WriteFitRow(k, columns, std::array{fit.frequency, fit.damping, fit.sensitivity}, trailer, table);
        }
    }
    if (table.rows == 0) {
        NoPhonesDetected();
        return true;
    }
    CountNonInterpretable(frequency.nonInterpretable, std::max(m_columns[0].failCount, m_columns[1].failCount));
    if (!range) {
        WriteLong(
            fmt::sprintf("TOTAL FREQUENCY OUTLIERS %d  MEDIAN FREQ. VALUE %.1fHz  MEDIAN CHANNEL %d  MEDIAN FREQ. "
                         "DEVIATION %.1fHz\n",
                         static_cast<int>(frequency.traces.size()), frequency.median,
                         MedianChannel(frequency, m_bounce.channels), frequency.deviation));
        WriteLong(
            fmt::sprintf("TOTAL DAMPING OUTLIERS %d  MEDIAN DAMPING VALUE %.3f  MEDIAN CHANNEL %d  MEDIAN DAMPING. "
                         "DEVIATION %.3f\n",
                         static_cast<int>(damping.traces.size()), damping.median,
                         MedianChannel(damping, m_bounce.channels), damping.deviation));
        if (m_nMarkMode == MarkMode::Outliers && !(frequency.traces.empty() && damping.traces.empty()))
            m_bLineFailed = true;
    }
    WriteFitSummary(columns, table);
    const auto minMax = [&](const char* format, const FitColumn& column) {
        return fmt::sprintf(format, column.reference - column.halfWidth, column.reference + column.halfWidth);
    };
    WritePassFail(minMax("PHONE FREQUENCY SPECIFICATION. MIN:%8.1f Hz MAX:%8.1f Hz\n", columns[0]), m_columns[0].passed,
                  table.rows);
    if (m_columns[0].failCount > 0)
        ReportFailed(m_columns[0], 5);
    WritePassFail(minMax("PHONE DAMPING SPECIFICATION LIMITS. MIN:%8.2f MAX:%8.2f )\n", columns[1]),
                  m_columns[1].passed, table.rows);
    if (m_columns[1].failCount > 0)
        ReportFailed(m_columns[1], 5);
    // The sensitivity only reports.
    WritePassFail(minMax("PHONE SENSITIVITYG SPECIFICATION LIMITS. MIN:%8.3f MAX:%8.3f )\n", columns[2]),
                  m_columns[2].passed, table.rows);
    if (!m_columns[0].passed || !m_columns[1].passed)
        m_bLineFailed = true;
    return true;
}
