#include "diagnostics/instrument/reports/csv_report_converter.h"

#include "platform/text.h"

#include <algorithm>
#include <array>

namespace {

// Each entry is a keyword of a parameter line and the labels of its values. A label "," takes its value and gives no
// row.
constexpr std::array<std::string_view, 31> kDefinitions{
    "TITLE|Test script:",
    "ACQ_PARMS|Sample Rate(usec):|Record length(sec):|Delay (msec)|Filters:|Gain (db):",
    "ACTIVE_CHANNELS|Active channels:|Active channels range:",
    "FILE|Data file name:",
    "ANALYSIS BOUNCEFIT|Geophone spec. frequency:|,|Open channel resistance threshold (KOhm):|Bounce skip interval "
    "(ms):|Bounce clip detection interval (ms):|Min. passing resistance (ohm):|Max. passing resistance (ohm):|Min. "
    "passing frequency (Hz):|Max. passing frequency (Hz):|Min. passing damping:|Max. passing damping:|Min. passing "
    "sensitivity (V/cm/sec):|Max. passing sensitivity (V/cm/sec):|Min. passing reliability (%):|Max. passing "
    "reliability (%):|Geophone mass (gramme):|One Pass Solution (1-Yes 0-No):",
    "SIGNAL_TYPE SINE|Sine frequency:|Sine amplitude (mv):",
    "SIGNAL_TYPE PULSE|Pulse width (usec)|Delay from trigger (msec):|Amplitude (mv):",
    "SIGNAL_TYPE BOUNCE|Bounce amplitude (mV):|Test osc. board (1-Yes 0-No):",
    "DRIVE IN|Internal channels:",
    "DRIVE OUT|External channes:",
    "DRIVE DIFF|Drive diff. channels:",
    "DRIVE COMMON|Drive common channels:",
    "ANALYSIS TIMING|Timing Threshold (usec):",
    "ANALYSIS COMMON_REJECT|Max. harmonics number:|Pass criteria (db):",
    "ANALYSIS CROSS_TALK|Max. harmonics number:|Pass criteria (db):",
    "ANALYSIS DYNAMIC_RANGE|Max. harmonics number:|Pass criteria (db):",
    "ANALYSIS LOW_CUT|Expected filter freq.(Hz):|N (db):|Tolerance:",
    "ANALYSIS HIGH_CUT|Expected filter freq.(Hz):|N (db):|Tolerance:",
    "ANALYSIS NOTCH|Notch req. freq (Hz):| N(dB):|Max. notch width:|M (dB):|Max. allowed width:",
    "ANALYSIS GAIN|Max. allowed gain error(%):|Similarity Threshold(%)",
    "ANALYSIS PHASE|Phase similarity threshold (%):",
    "ANALYSIS HARMONIC_DISTORTION|Max. harmonics number:|Distortion threshold (%):",
    "ANALYSIS NOISE|Max. Harmonics number:|DC threshold (mV):|Noise threshold (mV):",
    "ANALYSIS DSP_COEF|Min. percentage of passed results:",
    "LINE_FREQ|Power line freq.(Hz):",
    "INTERPOLATION|Interpolation mode:",
    "ADC_HIGH_PASS_FILTER|A/D high pass filter:",
    "CONNECT_INPUT|Geophone Input Connection:",
    "ANALYSIS CABLE_LEAKAGE|Cable leakage specification (MOhms):",
    "TERMINATION_FLAG|Termination flag (bitmask):",
    "FILE_TIME|File date:|File time:",
};

// The header fields in the order of a row's first columns.
constexpr std::array<std::string_view, 7> kRowFields{"#survey", "#sub1", "#sub2", "#date", "#time", "#ser", "#name"};
constexpr std::array<std::string_view, 8> kFieldTags{"#date", "#time", "#name",   "#sub1",
                                                     "#sub2", "#ser",  "#survey", "#cols"};

// A summary's kind text has room for this many commas after "SUMMARY,".
constexpr int kMaxSummaryShift = 91;

// Blanks inside double quotes become '~', so that a quoted text stays one word; the quotes stay.
std::string ProtectQuotedBlanks(std::string_view text)
{
    std::string result(text);
    bool inside = false;
    for (char& c : result) {
        if (c == '"')
            inside = !inside;
        else if (inside && c == ' ')
            c = '~';
    }
    return result;
}

std::string Unprotect(std::string_view word)
{
    std::string text(word);
    std::ranges::replace(text, '~', ' ');
    return text;
}

} // namespace

CCsvReportConverter::CCsvReportConverter()
{
    for (std::string_view entry : kDefinitions)
        AddDefinition(entry);
    m_fields["#cols"] = "0";
}

void CCsvReportConverter::AddDefinition(std::string_view entry)
{
    const auto parts = Split(entry, '|');
    if (parts.empty() || parts.front().empty() || FindDefinition(parts.front()))
        return;
    m_definitions.push_back({std::string(parts.front()), {parts.begin() + 1, parts.end()}});
}

const CCsvReportConverter::Definition* CCsvReportConverter::FindDefinition(std::string_view keyword) const
{
    const auto found = std::ranges::find(m_definitions, keyword, &Definition::keyword);
    return found == m_definitions.end() ? nullptr : &*found;
}

std::string CCsvReportConverter::RowPrefix() const
{
    std::string prefix;
    for (std::string_view tag : kRowFields) {
        const auto field = m_fields.find(tag);
        if (field != m_fields.end())
            prefix += field->second;
        prefix += ',';
    }
    return prefix;
}

std::optional<std::string> CCsvReportConverter::ConvertLine(std::string_view line)
{
    const std::string_view tag = line.substr(0, line.find(' '));
    const std::string_view body = TrimLeft(line.substr(tag.size()), " ");

    if (std::ranges::find(kFieldTags, tag) != kFieldTags.end()) {
        std::string value(line.substr(tag.size()));
        // A comma would move the survey's name into the next column of every row.
        if (tag == "#survey")
            std::erase(value, ',');
        m_fields[std::string(tag)] = value;
        return std::nullopt;
    }

    const int plainColumns = LeadingInt(TrimLeft(m_fields["#cols"]));
    std::string row = RowPrefix();
    auto kindRow = [&](std::string_view kind, std::string_view text) {
        row += kind;
        row += ReplaceAll(text, "^", "\n");
        return row;
    };
    if (tag == "#head")
        return kindRow("DEFINITION,", body);
    if (tag == "#sum")
        return kindRow("SUMMARY," + std::string(std::clamp(plainColumns, 0, kMaxSummaryShift), ','), body);
    if (tag == "#spec")
        return kindRow("SPECIFICATION,", body);
    // "#spec,TEXT" is a specification of the text after the comma.
    if (line.starts_with("#spec,"))
        return kindRow("SPECIFICATION,", line.substr(6));
    if (line.starts_with("# "))
        return ConvertParametersLine(line, row + "PARAMETERS,");
    if (line.starts_with("~"))
        return ConvertMeasurementLine(line, row + "MEASUREMENT,", plainColumns);
    return std::nullopt;
}

std::optional<std::string> CCsvReportConverter::ConvertParametersLine(std::string_view line,
                                                                      const std::string& prefix) const
{
    const std::string copy = ProtectQuotedBlanks(line.substr(1));
    std::vector<std::string_view> words = Tokens(copy, " \r\n");
    if (words.empty())
        return std::nullopt;

    const Definition* definition = FindDefinition(words[0]);
    std::size_t firstValue = 1;
    if (!definition && words.size() > 1) {
        definition = FindDefinition(std::string(words[0]) + ' ' + std::string(words[1]));
        firstValue = 2;
    }
    if (!definition)
        return std::nullopt;

    std::string row;
    const std::vector<std::string>& labels = definition->labels;
    for (std::size_t i = 0, value = firstValue; i < labels.size() && value < words.size(); ++i) {
        const bool placeholder = labels[i] == ",";
        if (!placeholder)
            row += prefix + labels[i] + ',' + Unprotect(words[value]);
        ++value;
        if (value < words.size() && i + 1 < labels.size() && !placeholder)
            row += "\r\n";
    }
    return row;
}

std::optional<std::string> CCsvReportConverter::ConvertMeasurementLine(std::string_view line, std::string row,
                                                                       int plainColumns) const
{
    const std::string copy = ProtectQuotedBlanks(line);
    const auto tokens = Tokens(std::string_view(copy).substr(1), " \t\r\n");
    if (tokens.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string token = Unprotect(tokens[i]);
        const bool failed = token.find('*') != std::string::npos;
        std::ranges::replace(token, '*', ' ');
        row += token;
        if (i + 1 < tokens.size())
            row += static_cast<int>(i) <= plainColumns ? "," : failed ? ",FAIL," : ",,";
        else if (failed)
            row += ",FAIL";
    }
    return row;
}
