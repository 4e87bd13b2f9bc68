#include "diagnostics/bounce_test/bounce_plot.h"

#include "model/record/seis_data.h"
#include "numeric/l1_fit.h"
#include "numeric/statistics.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <sstream>

namespace {

constexpr std::string_view kFitLineTemplate =
    "ANALYSIS BOUNCEFIT frequency BOTH resthreshold bouncedskip bouncedclip totalres_min totalres_max frequency_min "
    "frequency_max damping_min damping_max sensitivity_min sensitivity_max fit_min fit_max mass onepass";

// Where each parameter's limits stand among the line's words; the reliability has no upper limit.
struct LimitWords {
    std::size_t low;
    std::optional<std::size_t> high;
};
constexpr std::array<LimitWords, kBounceParams> kLimitWords{{{15, std::nullopt}, {9, 10}, {11, 12}, {7, 8}, {13, 14}}};
constexpr double kNoUpperLimit = 1e10;

// Without the boards' oscillators the drive is the test system's fixed 5 V.
constexpr double kExternalDriveMillivolts = 5000;

constexpr std::array<const char*, kBounceParams> kStatFormats{"%.1lf", "%.1lf", "%.2lf", "%.0lf", "%.3lf"};

// Before the first test.
constexpr std::array<std::pair<double, double>, kBounceParams> kFirstReferences{
    {{-40.0, 20.0}, {14.0, 2.0}, {0.7, 0.1}, {250.0, 100.0}, {0.2, 0.2}}};

bool IsYes(const std::string& text)
{
    return text == "Yes" || text == "YES" || text == "yes";
}

std::optional<double> AsNumber(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<std::string> WordsOf(std::string_view line)
{
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

char Mark(bool failed)
{
    return failed ? '*' : ' ';
}

} // namespace

BouncePlotOptions BouncePlotOptionsOf(const CGeophoneAndCable& cable)
{
    BouncePlotOptions options;
    const auto text = [&](const char* name) {
        std::string value = "No", minimum, maximum;
        cable.GetText(name, value, minimum, maximum);
        return value;
    };
    const auto number = [&](const char* name, double fallback) {
        double value = fallback, minimum = 0, maximum = 0;
        cable.GetValue(name, value, minimum, maximum);
        return value;
    };
    options.fullDisplay = IsYes(text("disp_full_display"));
    options.resistanceTrend = IsYes(text("disp_res_trend"));
    options.cutoff = number("cutoff", 5);
    options.driveMillivolts = number("bounceampl", 1000);
    options.initialFrequency = number("frequency", 14);
    options.cableName = cable.m_CableName;
    const std::array<const char*, 4> bands{"disp_frequency", "disp_damping", "disp_totalres", "disp_sensitivity"};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        CableNumbers& band = options.display[i];
        band = {0, 0, 0};
        if (!cable.GetValue(bands[i], band.value, band.minimum, band.maximum))
            band = {0, 0, 0};
    }
    return options;
}

std::string BounceFitLineOf(const CGeophoneAndCable& cable)
{
    return cable.SubstituteNames(kFitLineTemplate);
}

BounceLimits BounceLimitsOf(std::string_view line)
{
    const std::vector<std::string> words = WordsOf(line);
    const auto word = [&](std::size_t i) { return i < words.size() ? AsNumber(words[i]) : std::nullopt; };
    BounceLimits limits;
    for (std::size_t p = 0; p < kLimitWords.size(); ++p) {
        const std::optional<double> low = word(kLimitWords[p].low);
        const std::optional<double> high = kLimitWords[p].high ? word(*kLimitWords[p].high) : kNoUpperLimit;
        if (low && high)
            limits[p] = LimitPair{*low, *high};
    }
    return limits;
}

CPlotLineRudTest::CPlotLineRudTest(int channels, BouncePlotOptions options, std::string fitLine)
    : m_options(std::move(options)), m_fitLine(std::move(fitLine)), m_limits(BounceLimitsOf(m_fitLine)),
      m_channels(static_cast<std::size_t>(std::max(channels, 0))), m_order(m_channels.size())
{
    std::iota(m_order.begin(), m_order.end(), 0);
    m_resultText.fill("FAILED");
    for (std::size_t p = 0; p < m_reference.size(); ++p)
        m_reference[p] = {kFirstReferences[p].first, kFirstReferences[p].second};
}

bool CPlotLineRudTest::ProcessTestRecord(const CSeisData& record, const std::function<bool(int percent)>& proceed)
{
    const std::optional<BounceFitLine> line = ParseBounceFitLine(m_fitLine);
    if (!line)
        return false;
    const auto lock = record.Lock();
    std::vector<BounceInput> inputs;
    const int traces = std::min(record.m_nChannels, record.AllocatedChannels());
    for (int t = 0; t < traces; ++t) {
        const auto i = static_cast<std::size_t>(t);
        const int channel = record.GetChannelNumber(t);
        inputs.push_back({
            .samples = record.GetTraceData(t),
            .channel = channel,
            .scale = i < record.m_ScaleFactors.size() ? record.m_ScaleFactors[i] : 1.0f,
            .position = i < record.m_ReceiverLocations.size() ? record.m_ReceiverLocations[i] : 0.0f,
            .active = record.IsChannelPresent(t) && channel >= 1 && channel <= std::ssize(m_channels),
        });
    }
    const BounceSettings settings{
        .line = *line,
        .sampleIntervalUs = record.GetSampleIntervalNs() / 1000,
        .driveMillivolts = m_options.internal ? m_options.driveMillivolts : kExternalDriveMillivolts,
        .internal = m_options.internal,
        .proceed = proceed,
        .status = {},
    };
    return TakeFit(FitBounceRecord(inputs, record.m_nSamples, settings));
}

bool CPlotLineRudTest::TakeFit(const BounceFitResult& fit)
{
    // A stopped fit, or one without a sample interval, leaves the picture and the statistics as they were.
    if (fit.ending == BounceFitResult::Ending::Stopped || fit.ending == BounceFitResult::Ending::BadInterval)
        return false;
    // A spread without a geophone is said, and the results of the tests before stay as they were.
    m_noGeophones = fit.ending == BounceFitResult::Ending::NoGeophones;
    if (m_noGeophones)
        return true;
    for (Channel& channel : m_channels) {
        channel.state = State::Untested;
        channel.clipped = false;
        channel.value = {};
        channel.failedBits = 0;
    }
    for (const ChannelFit& result : fit.channels) {
        if (result.channel < 1 || result.channel > std::ssize(m_channels))
            continue;
        Channel& channel = m_channels[static_cast<std::size_t>(result.channel - 1)];
        channel.position = result.position;
        switch (result.outcome) {
        case BounceOutcome::Skipped:
        case BounceOutcome::NotSelected: continue;
        case BounceOutcome::NoOnset:
        case BounceOutcome::NotEstimated:
        case BounceOutcome::NoSpec: channel.state = State::NotInterpretable; break;
        case BounceOutcome::Open:
            channel.state = State::Open;
            channel.clipped = result.clipped;
            channel.value[Index(BounceParam::Resistance)] = result.totalRes;
            break;
        case BounceOutcome::Geophone:
            channel.state = State::Geophone;
            channel.value = {result.fit, result.frequency, result.damping, result.totalRes, result.sensitivity};
            break;
        }
        channel.everTested = true;
    }
    Judge();
    for (const Channel& channel : m_channels)
        if (channel.state == State::NotInterpretable)
            ++m_estimationFailures;
    UpdateReferences();
    // Each channel's means count only the tests that fitted it.
    for (Channel& channel : m_channels) {
        for (std::size_t p = 0; p < kBounceParams; ++p) {
            const bool fitted = channel.state == State::Geophone ||
                                (channel.state == State::Open && p == Index(BounceParam::Resistance));
            if (fitted && std::isfinite(channel.value[p])) {
                channel.sum[p] += channel.value[p];
                ++channel.count[p];
            }
        }
    }
    ++m_tests;
    MoveCursor(0);
    return true;
}

void CPlotLineRudTest::Judge()
{
    for (std::size_t p = 0; p < kBounceParams; ++p) {
        bool failed = false;
        if (const std::optional<LimitPair>& limits = m_limits[p]) {
            for (Channel& channel : m_channels) {
                if (channel.state != State::Geophone)
                    continue;
                const double value = channel.value[p];
                if (!(value >= limits->low && value <= limits->high)) {
                    channel.failedBits |= 1 << p;
                    ++channel.failures[p];
                    failed = true;
                }
            }
        }
        m_resultText[p] = failed ? "FAILED" : "PASSED";
    }
}

void CPlotLineRudTest::UpdateReferences()
{
    const auto cutoff = static_cast<float>(m_options.cutoff);
    for (std::size_t p = 0; p < kBounceParams; ++p) {
        std::vector<float> values, positions;
        for (const Channel& channel : m_channels) {
            if (channel.state == State::Geophone && std::isfinite(channel.value[p])) {
                values.push_back(static_cast<float>(channel.value[p]));
                positions.push_back(channel.position);
            }
        }
        if (values.empty())
            continue;
        if (p == Index(BounceParam::Resistance) && m_options.resistanceTrend && values.size() > 2) {
            const RobustLine line = RobustLineFit(positions, values, cutoff);
            if (line.tested) {
                m_trendSlope = line.line.slope;
                m_trendIntercept = line.line.intercept;
                m_reference[p] = {line.medianY, line.mad};
                continue;
            }
        }
        const OutlierTest test = MedianOutliers(values, cutoff);
        m_reference[p] = {test.median.value, test.mad};
        if (p == Index(BounceParam::Resistance)) {
            m_trendSlope = 0;
            m_trendIntercept = test.median.value;
        }
    }
}

std::optional<double> CPlotLineRudTest::Mean(const Channel& channel, BounceParam param) const
{
    const std::size_t p = Index(param);
    if (channel.count[p] == 0)
        return std::nullopt;
    return channel.sum[p] / channel.count[p];
}

std::vector<int> CPlotLineRudTest::TestedRows() const
{
    std::vector<int> rows;
    for (const int index : m_order)
        if (m_channels[static_cast<std::size_t>(index)].everTested)
            rows.push_back(index);
    return rows;
}

int CPlotLineRudTest::RowCount() const
{
    return static_cast<int>(TestedRows().size());
}

const CPlotLineRudTest::Channel& CPlotLineRudTest::RowChannel(int row) const
{
    return m_channels[static_cast<std::size_t>(TestedRows().at(static_cast<std::size_t>(row)))];
}

std::string CPlotLineRudTest::GetChannelText(int row) const
{
    return fmt::sprintf("%d", TestedRows().at(static_cast<std::size_t>(row)) + 1);
}

std::string CPlotLineRudTest::GetOpenText(int row) const
{
    const Channel& channel = RowChannel(row);
    if (channel.state != State::Open)
        return {};
    return channel.clipped ? " CLIPPED (OPEN) CHANNEL" : " OPEN CHANNEL";
}

std::string CPlotLineRudTest::GetStatText(int row, BounceParam param) const
{
    const Channel& channel = RowChannel(row);
    const auto mean = [&]() -> std::string {
        const std::optional<double> value = Mean(channel, param);
        return value ? fmt::sprintf(kStatFormats[Index(param)], *value) : std::string();
    };
    switch (channel.state) {
    case State::Untested: return {};
    case State::Open:
        if (param == BounceParam::Reliability)
            return "OPEN CHANNEL";
        return param == BounceParam::Resistance ? mean() : std::string();
    case State::NotInterpretable:
        if (param != BounceParam::Frequency)
            return {};
        return fmt::sprintf("*** CAN NOT INTERPRET CHANNEL%s", channel.clipped ? "(CLIPPED)" : "");
    case State::Geophone: return mean();
    }
    return {};
}

void CPlotLineRudTest::SortRows(int key, int counter)
{
    std::iota(m_order.begin(), m_order.end(), 0);
    if (key < 1 || key > kBounceParams)
        return;
    const auto param = static_cast<BounceParam>(key - 1);
    const bool descending = counter % 2 != 0;
    std::vector<std::optional<double>> means;
    for (const Channel& channel : m_channels)
        means.push_back(channel.state == State::Geophone ? Mean(channel, param) : std::nullopt);
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const auto& x = means[static_cast<std::size_t>(a)];
        const auto& y = means[static_cast<std::size_t>(b)];
        if (!x || !y)
            return x.has_value() && !y.has_value();
        return descending ? *x > *y : *x < *y;
    });
}

void CPlotLineRudTest::WriteReport(std::ostream& out) const
{
    out << fmt::sprintf("GEOPHONE SPEC: %s\n", m_options.cableName);
    out << fmt::sprintf("TOTAL TESTS %d\n", m_tests);
    out << fmt::sprintf("BOUNCE AMPLITUDE, mV %.0f\n", m_options.driveMillivolts);
    out << fmt::sprintf("CHANNEL FREQUENCY(Hz)  DAMPING RESISTANCE(Ohms) SENSITIVITY(V/cm/sec) RELIABILITY(%%)\n");
    constexpr std::array<std::pair<BounceParam, int>, kBounceParams> kColumns{{{BounceParam::Frequency, 10},
                                                                               {BounceParam::Damping, 14},
                                                                               {BounceParam::Resistance, 12},
                                                                               {BounceParam::Sensitivity, 21},
                                                                               {BounceParam::Reliability, 17}}};
    for (int row = 0; row < RowCount(); ++row) {
        out << GetChannelText(row);
        if (const std::string open = GetOpenText(row); !open.empty()) {
            out << open;
        } else if (RowChannel(row).state == State::NotInterpretable) {
            out << ' ' << GetStatText(row, BounceParam::Frequency);
        } else {
            for (const auto& [param, width] : kColumns)
                out << fmt::sprintf("%*s", width, GetStatText(row, param));
        }
        out << '\n';
    }
}

std::vector<std::string> CPlotLineRudTest::ReportLines() const
{
    std::vector<std::string> lines{
        "REPORT FOR GEOPHONE FREQUENCY/DAMPING/RESISTANCE TEST:\n\n",
        fmt::sprintf("GEOPHONE RELIABILITY TEST:      %s\n", ResultText(BounceParam::Reliability)),
        fmt::sprintf("GEOPHONE FREQUENCY TEST:       %s\n", ResultText(BounceParam::Frequency)),
        fmt::sprintf("GEOPHONE DAMPING TEST:         %s\n", ResultText(BounceParam::Damping)),
        fmt::sprintf("GEOPHONE/LINE RESISTANCE TEST: %s\n\n", ResultText(BounceParam::Resistance)),
        fmt::sprintf("GEOPHONE/LINE SENSITIVITY TEST: %s\n\n", ResultText(BounceParam::Sensitivity)),
        "CHANNEL FREQ(Hz)  DAMPING  SENS.(V/cm/sec) RESISTANCE(Ohm) REL.(%)\n",
    };
    const auto failed = [](const Channel& channel, BounceParam p) {
        return Mark((channel.failedBits & (1 << static_cast<int>(p))) != 0);
    };
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const Channel& c = m_channels[i];
        if (c.state == State::Untested)
            continue;
        std::string line = fmt::sprintf("%7d ", static_cast<int>(i) + 1);
        if (c.state == State::Open) {
            line += c.clipped ? " CLIPPED (OPEN) CHANNEL" : " OPEN CHANNEL";
            line += '\n';
        } else if (c.state == State::NotInterpretable) {
            line += " CAN NOT INTERPRET CHANNEL\n";
        } else {
            using enum BounceParam;
            line += fmt::sprintf("%7.1lf%c ", c.value[Index(Frequency)], failed(c, Frequency));
            line += fmt::sprintf("%7.3lf%c ", c.value[Index(Damping)], failed(c, Damping));
            line += fmt::sprintf("%12.3f%c ", c.value[Index(Sensitivity)], failed(c, Sensitivity));
            line += fmt::sprintf("%12.0lf%c", c.value[Index(Resistance)], failed(c, Resistance));
            line += fmt::sprintf("%13.1lf%c\n", c.value[Index(Reliability)], failed(c, Reliability));
        }
        lines.push_back(line);
    }
    lines.push_back(
        fmt::sprintf("FAILED CHANNELS MARKED WITH *\nINITIAL FREQUENCY VALUE %.1lf Hz\n", m_options.initialFrequency));
    lines.push_back(
        fmt::sprintf("\nTOTAL TESTS: %d\nTOTAL GEOPHONE ESTMATION FAILURES %d\n", m_tests, m_estimationFailures));
    lines.push_back("\nMOST RECENT TEST RESULTS:\n");
    lines.push_back("FAILURES:\nCHANNEL    FREQ(Hz)  DAMPING  RESISTANCE(Ohms)  SENS.(V/cm/sec) FIT(%)\n");
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const Channel& c = m_channels[i];
        if (!c.everTested)
            continue;
        const auto count = [&](BounceParam p) { return c.failures[Index(p)]; };
        using enum BounceParam;
        lines.push_back(fmt::sprintf("%7d%7d%c %8d%c %13d%c %15d%c%12d%c\n", static_cast<int>(i) + 1, count(Frequency),
                                     Mark(count(Frequency) != 0), count(Damping), Mark(count(Damping) != 0),
                                     count(Resistance), Mark(count(Resistance) != 0), count(Sensitivity),
                                     Mark(count(Sensitivity) != 0), count(Reliability), Mark(count(Reliability) != 0)));
    }
    return lines;
}

bool CPlotLineRudTest::WriteCsvReport(std::ostream& out) const
{
    if (!HasResults())
        return false;
    out << "CHANNEL, RESISTANCE(Ohms), RELIABILITY(%), FREQUENCY(Hz), POSITION(m), STATUS\n";
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const Channel& c = m_channels[i];
        if (c.state == State::Untested)
            continue;
        // A clipped line is also open: its own word goes first.
        const char* status = c.state == State::NotInterpretable ? "CAN NOT INTERPRET CHANNEL"
                             : c.clipped                        ? "CLIPPED"
                             : c.state == State::Open           ? "OPEN CHANNEL"
                                                                : "GEOPHONE DETECTED";
        using enum BounceParam;
        out << fmt::sprintf("%d, %.1lf, %.1lf, %.1lf, %.2f, %s\n", static_cast<int>(i) + 1, c.value[Index(Resistance)],
                            c.value[Index(Reliability)], c.value[Index(Frequency)], c.position, status);
    }
    return static_cast<bool>(out);
}
