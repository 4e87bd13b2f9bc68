// ANALYSIS BOUNCEFIT: each geophone channel's answer to the bounce test, fitted and judged against the line's limits.

#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/fit_table.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "model/config/init_info.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::array<const char*, 5> kBounceFormats{" %9.0f", " %9.1f", " %9.2f", " %9.3f", " %9.0f"};

struct Specification {
    const char* line;
    const char* tag;
};
constexpr std::array<Specification, 4> kBounceSpecifications{{
    {"LINE RESISTANCE SPECIFICATION   (%8.0f+/-%8.0f Ohm )\n",
     "#spec LINE RESISTANCE SPECIFICATION (Ohm):, %.0f,+/-%.0f,%s\n"},
    {"NATURAL FREQUENCY SPECIFICATION (%8.1f+/-%8.1f Hz )\n",
     "#spec NATURAL FREQUENCY SPECIFICATION (Hz):,%.1f,+/-%.1f,%s\n"},
    {"DAMPING SPECIFICATION           (%8.2f+/-%8.2f)\n", "#spec DAMPING SPECIFICATION:,%.2f,+/-%.2f,%s\n"},
    {"SENSITIVITY SPECIFICATION       (%8.2f+/-%8.2f V/cm/sec )\n",
     "#spec SENSITIVITY SPECIFICATION(V/cm/sec):,%.2f,+/-%.2f,%s\n"},
}};

std::array<FitColumn, 5> BounceColumns(const BounceFitLine& fit)
{
    const auto column = [](int c, const LimitPair& limits) {
        return FitColumn{kBounceFormats[c], limits.Reference(), limits.HalfWidth()};
    };
    // The reliability is shown and never judged.
    return {column(0, fit.resistance), column(1, fit.frequency), column(2, fit.damping), column(3, fit.sensitivity),
            FitColumn{kBounceFormats[4], 0, 1e10}};
}

} // namespace

std::vector<BounceInput> CTestAnalysis::BounceInputs() const
{
    // DRIVE OUT's selection: for each bit j of the mask, channels j and j + 4 of every board, in the system's order.
    std::vector<bool> selected;
    if (m_nPhoneMask != 0 && !m_driver.IsReanalysis()) {
        const CInitInfo& system = m_services.system;
        for (int board = 0; board < system.GetTotalBoards(); ++board) {
            const int channels = system.GetBoardChannelCount(board);
            for (int j = 0; j < channels; ++j)
                selected.push_back((m_nPhoneMask >> (j % 4) & 1) != 0 && j < 8);
        }
    }
    std::vector<BounceInput> inputs;
    for (int trace = 0; trace < m_nTraces; ++trace) {
        const int channel = ChannelOf(trace);
        const bool known = channel >= 1 && channel <= kMaxChannels;
        inputs.push_back(
            {.samples = std::as_const(*m_record).GetTraceData(trace),
             .channel = channel,
             .scale = m_record->m_ScaleFactors[static_cast<std::size_t>(trace)],
             .position = m_record->m_ReceiverLocations[static_cast<std::size_t>(trace)],
             .active = known && m_active[static_cast<std::size_t>(channel - 1)],
             .selected = selected.empty() || (known && static_cast<std::size_t>(channel) <= selected.size() &&
                                              selected[static_cast<std::size_t>(channel - 1)])});
    }
    return inputs;
}

bool CTestAnalysis::WriteFitRow(int channel, std::span<const FitColumn> columns, std::span<const double> values,
                                std::string_view trailer, FitTable& table)
{
    WriteLong(fmt::sprintf("~%3d", channel));
    ++table.rows;
    bool failed = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const FitColumn& column = columns[c];
        ReportColumn& report = m_columns[c];
        const double value = values[c];
        WriteLong(fmt::sprintf(column.format, value));
        table.sums[c] += value;
        const double d = std::abs(value - column.reference);
        // A value that is not a number passes no test.
        if (std::isnan(value) || d >= column.halfWidth) {
            // The marks of a table judged by its outliers are those of the outliers alone; a channel beyond the
            // limits still fails, and is counted and named as failed.
            WriteLong(m_nMarkMode == MarkMode::Outliers ? "   " : "***");
            report.Fail({channel - 1, static_cast<float>(value), static_cast<float>(d)}, false);
            failed = true;
        } else {
            WriteLong("   ");
        }
        if (table.rows == 1)
            report.worstCaseValue = 0;
        if (std::abs(report.worstCaseValue) < d) {
            report.worstCaseValue = static_cast<float>(value - column.reference);
            report.worstCaseChannel = channel - 1;
        }
    }
    WriteLong(trailer);
    WriteLong("\n");
    return failed;
}

bool CTestAnalysis::LimitsInOrder(std::span<const FitColumn> columns, std::string_view keyword)
{
    if (std::ranges::all_of(columns, [](const FitColumn& column) { return column.halfWidth >= 0; }))
        return true;
    LogLine(fmt::sprintf("*** INVALID ANALYSIS %s LINE IN ANALYSIS SCRIPT FILE\n", keyword));
    return false;
}

bool CTestAnalysis::OnBounceFit(std::string_view line)
{
    const auto fit = ParseBounceFitLine(line);
    if (!fit) {
        constexpr std::string_view text = "*** WRONG ANALYSIS BOUNCEFIT FORMAT\n";
        WriteLong(text);
        LogLine(text);
        return false;
    }
    Echo(line);
    // The nominal frequency, the open-line threshold, the fit's delays and the four pairs of limits.
    const ScriptWords words(line);
    for (int i = 2; i <= 14; ++i)
        if (i != 3 && !ReadLimit(words.Word(i), "BOUNCEFIT"))
            return false;
    if (!LimitsInOrder(BounceColumns(*fit), "BOUNCEFIT"))
        return false;
    if (m_bAdcHighPass) {
        WriteReportLine("*** CAN NOT FIT GEOPHONE BOUNCE  BECAUSE HIGH PASS AGC FILTER IS ON\n");
        return false;
    }
    m_bLineResistanceDone = false;
    if (!m_bInternal) {
        m_fBounceAmplitude = 5000;
        constexpr std::string_view text = "ONE OR MORE TEST BOARD(S) IS MISSING. FIXED BOUNCE AMPLITUDE 5V\n";
        WriteLong(text);
        WriteShort(text);
    }
    if (!HaveRecord("ANALYSIS BOUNCEFIT"))
        return false;
    Status("Fitting Bounce Model...");
    WriteLong("\n");
    WriteLong(line);
    if (!(m_fSampleIntervalUs > 0)) {
        LogLine("*** THE RECORD OF ANALYSIS BOUNCEFIT HAS NO SAMPLE INTERVAL\n");
        return false;
    }

    m_nMarkMode = fit->markMode;
    for (std::size_t c = 0; c < 5; ++c)
        m_columns[c].Reset(0);
    m_bLineFailed = false;
    for (const std::string& text :
         {fmt::sprintf("BOUNCE AMPLITUDE, mV: %.0f\n", m_fBounceAmplitude),
          fmt::sprintf("RESISTANCE THRESHOLD FOR OPEN CHANNEL > %.1lf OHM\n", fit->openThreshold)}) {
        WriteLong(text);
        WriteShort(text);
    }
    WriteLong("Chan    Resistance   Frequency   Damping     Sensitivity  Reliability\n");
    WriteLong("        (Ohms)        (Hz)                   (V/cm/sec)       (%)\n");
    WriteLong("#head Chan,\"Resistance^(Ohms)\",Pass,\"Frequency^(Hz)\",Pass,Damping,Pass,\"Sensitivity^(V/cm/sec)\","
              "Pass,\"Reliability^(%)\",Pass\n");

    const BounceSettings settings{
        .line = *fit,
        .sampleIntervalUs = m_fSampleIntervalUs,
        .driveMillivolts = m_fBounceAmplitude,
        .internal = m_bInternal,
        .proceed = [this](int) { return !m_driver.PollAbort(); },
        .status =
            [this](int pass, int channel) {
                Status(fmt::sprintf("Fitting Bounce Model pass #%d channel #%d", pass, channel));
            },
    };
    const std::vector<BounceInput> inputs = BounceInputs();
    BounceFitResult result = FitBounceRecord(inputs, m_nSamples, settings);
    switch (result.ending) {
    case BounceFitResult::Ending::Done: break;
    case BounceFitResult::Ending::NoGeophones:
        WriteReportLine("*** CAN NOT DETECT ANY GEOPHONES!\n");
        m_nMaxFailedChannels = result.activeChannels;
        m_bounce = std::move(result);
        return false;
    default: return false;
    }

    FitTable table;
    const int failed = WriteBounceRows(result, *fit, table);
    m_bounce = std::move(result);
    m_bBounceFitDone = true;
    WriteBounceSummary(*fit, table);
    m_nMaxFailedChannels = std::max(m_nMaxFailedChannels, failed);
    return true;
}

int CTestAnalysis::WriteBounceRows(const BounceFitResult& result, const BounceFitLine& fit, FitTable& table)
{
    const auto columns = BounceColumns(fit);
    int failed = 0;
    // A channel without a geophone's values fails the four judged columns and is named among the failures of each:
    // with an open line's resistance where that was measured, else with what became of its line. A clipped step
    // measures no resistance.
    const auto unjudged = [&](const ChannelFit& channel) {
        const bool open = channel.outcome == BounceOutcome::Open;
        const char* verdict = channel.clipped                             ? "CLIPPED"
                              : open                                      ? "OPEN"
                              : channel.outcome == BounceOutcome::NoSpec  ? "NO SPECIFICATION"
                              : channel.outcome == BounceOutcome::NoOnset ? "NO STEP"
                                                                          : "NOT ESTIMATED";
        constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();
        for (std::size_t c = 0; c < 4; ++c) {
            WorstEntry entry{channel.channel - 1, kNoValue, kNoValue, verdict};
            if (c == 0 && open && !channel.clipped)
                entry = {channel.channel - 1, static_cast<float>(channel.totalRes),
                         static_cast<float>(std::abs(channel.totalRes - columns[0].reference))};
            m_columns[c].Fail(entry, false);
        }
        ++failed;
    };
    for (std::size_t i = 0; i < result.channels.size(); ++i) {
        const ChannelFit& channel = result.channels[i];
        const int k = channel.channel;
        switch (channel.outcome) {
        case BounceOutcome::NoOnset: unjudged(channel); break;
        case BounceOutcome::NotEstimated:
            WriteLong(fmt::sprintf("~%3d \"CAN NOT ESTIMATE GEOPHONE/LINE PARAMETERS***\"\n", k));
            unjudged(channel);
            break;
        case BounceOutcome::NoSpec:
            WriteLong(fmt::sprintf("~%3d \"CAN NOT GET GEOPHONE SPEC PARAMETERS***\"\n", k));
            unjudged(channel);
            break;
        case BounceOutcome::Open:
            WriteLong(fmt::sprintf("~%3d \"OPEN CHANNEL*** %s\"\n", k, channel.clipped ? "(CLIPPED)" : ""));
            unjudged(channel);
            break;
        case BounceOutcome::Geophone: {
            const std::array<double, 5> values{channel.totalRes, channel.frequency, channel.damping,
                                               channel.sensitivity, channel.fit};
            failed += WriteFitRow(k, columns, values, "", table);
            break;
        }
        default: break;
        }
    }
    return failed;
}

void CTestAnalysis::WriteBounceSummary(const BounceFitLine& fit, FitTable& table)
{
    const auto columns = BounceColumns(fit);
    std::array<double, 4> means{};
    std::string values, tagged;
    for (std::size_t c = 0; c < means.size(); ++c) {
        means[c] = table.rows > 0 ? table.sums[c] / table.rows : 0;
        values += "   " + fmt::sprintf(columns[c].format, means[c]);
        tagged += fmt::sprintf(columns[c].format, means[c]) + ",,";
        if (m_columns[c].failCount > 0)
            m_bLineFailed = true;
    }
    WriteLong(" ABSOLUTE MEAN:\n" + values);
    std::string worst, worstTagged;
    for (std::size_t c = 0; c < means.size(); ++c) {
        worst += fmt::sprintf("           %d", m_columns[c].worstCaseChannel + 1);
        worstTagged += fmt::sprintf("%d,,", m_columns[c].worstCaseChannel + 1);
    }
    WriteLong(m_bLineFailed ? "\nWORST CASE CHN:\n" + worst + "\n" : "\n");
    WriteLong("#sum ABSOLUTE MEAN:," + tagged + "\n");
    if (m_bLineFailed)
        WriteLong("#sum WORST CASE CHN:," + worstTagged + "\n");
    WriteLong("\n\n");

    for (std::size_t c = 0; c < kBounceSpecifications.size(); ++c) {
        const FitColumn& column = columns[c];
        if (!(column.halfWidth < 1e30))
            continue;
        const ReportColumn& report = m_columns[c];
        WriteLong(fmt::sprintf(kBounceSpecifications[c].tag, column.reference, column.halfWidth,
                               report.passed ? "PASSED" : "FAILED"));
        WritePassFail(fmt::sprintf(kBounceSpecifications[c].line, column.reference, column.halfWidth), report.passed,
                      table.rows);
        if (report.failCount > 0) {
            ReportFailed(report, 5);
            m_bLineFailed = true;
        }
    }
}
