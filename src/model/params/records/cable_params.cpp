#include "model/params/records/cable_params.h"

#include "platform/file.h"
#include "platform/text.h"

#include <fmt/printf.h>

#include <span>

namespace {

constexpr std::string_view kDefaultCable[] = {
    "0 255 255 255 0 0 255 sep    ;Geophone characteristics ",
    "3 0 0 0 230 230 230 frequency 14 -5% +5% ;Geophone frequency(Hz) and its tolerance",
    "3 0 0 0 255 255 255 damping .7 -15% +15% ;Geophone damping and its tolerance",
};

constexpr std::string_view kNoNameCable[] = {
    "0 255 255 255 0 0 255 sep ;Geophone Characteristics",
    "3 0 0 0 230 230 230 frequency 14 -10% +10% ;Geophone frequency(Hz) and tolerance",
    "1 0 0 0 255 255 255 mass 6 ;Geophone moving mass, grams",
    "3 0 0 0 230 230 230 totalres 320 -10% +10% ;Total geophone and cable resistance, (Ohms)",
    "3 0 0 0 255 255 255 damping .5 -25% +25% ;Survey damping and tolerance",
    "3 0 0 0 230 230 230 sensitivity 0.5 -10% 10% ;Geophone sensitivity, V/cm/sec",
    "3 0 0 0 255 255 255 fit 95 80 100 ;Geophone test reliability (%)",
    "0 255 255 255 0 0 255 sep ;Line Pass/Fail parameters",
    "1 0 0 0 230 230 230 max_dist 0.025 ;Harmonic distortion specification (%)",
    "1 0 0 0 255 255 255 distphase 5 ;Phase similarity specification (deg)",
    "3 0 0 0 230 230 230 impedance 750 -10% +10% ;Geophone and line impedance (Ohms)",
    "3 0 0 0 255 255 255 imp_phase 1 -5 +5 ;Impedance phase specification (degrees)",
    "1 0 0 0 230 230 230 crosstalk 75 ;Cable cross feed rejection specification (dB)",
    "1 0 0 0 255 255 255 leakage 2 ;Cable leakage specification, (MOhms)",
    "0 255 255 255 0 0 255 sep ;Interactive display parameters",
    "3 0 0 0 230 230 230 disp_frequency 14 0 100 ;Geophone frequency(Hz) and limits",
    "3 0 0 0 255 255 255 disp_damping 0.5 0 1 ;Geophone damping and limits",
    "3 0 0 0 230 230 230 disp_totalres 500 0 1000 ;Total geophone and cable resistance, (Ohms)",
    "3 0 0 0 255 255 255 disp_sensitivity 0.5 0 1 ;Geophone sensitivity and limits, (V/cm/sec)",
    "1 0 0 0 230 230 230 disp_res_trend No ;Remove median trend for resistivity display",
    "1 0 0 0 255 255 255 disp_full_display No ;Display all values for real-time test",
    "0 255 255 255 255 0 0 sep ;",
    "0 255 255 255 255 0 0 sep ;DO NOT EDIT BELOW THIS LINE",
    "0 255 255 255 0 0 255 sep ;Test execution parameters",
    "1 0 0 0 255 255 255 cutoff 5 ;Cutoff value for outlier detection (3-5)",
    "1 0 0 0 255 187 187 resthreshold 10 ;Open channel resistance threshold (Kohms)",
    "1 0 0 0 255 255 255 bounceampl 1000 ;Geophone bounce amplitude, (mV)",
    "1 0 0 0 255 187 187 bouncesample 250 ;Geophone Bounce record sample interval, (uS)",
    "1 0 0 0 255 255 255 bouncedelay -200 ;Geophone Bounce acqusition delay, (ms, negative)",
    "1 0 0 0 255 187 187 bouncedskip 3.0 ;Geophone Bounce Skip interval, (ms)",
    "1 0 0 0 255 255 255 bouncedclip 2.5 ;Geophone Bounce Clip interval, (ms)",
    "1 0 0 0 255 187 187 bouncedprocess 1 ;Geophone Bounce Processing time out (min)",
    "1 0 0 0 255 255 255 bouncereclen 1 ;Geophone Bounce Record Length (sec)",
    "1 0 0 0 255 187 187 bounceinputres 11 ;Brenlo Bounce mode Input resistance, (KOhms)",
    "1 0 0 0 255 255 255 surveyinputres 20 ;Brenlo Survey mode Input resistance, (KOhms)",
    "1 0 0 0 255 187 187 onepass Yes ;One-pass bounce solution (Yes/No)",
    "1 0 0 0 255 255 255 bounceboardbyboard No ;Bounce test mode (board by board Yes, at once No)",
    "0 255 255 255 0 0 255 sep ;Distortion and Phase Similarity Test Parameters",
    "1 0 0 0 255 255 255 distreclen 4.096 ;Distortion Test record length (seconds)",
    "1 0 0 0 255 187 187 distsample 1000 ;Distortion Test sample rate (uS)",
    "1 0 0 0 255 255 255 distdelay 20 ;Distortion Test delay (mS)",
    "1 0 0 0 255 187 187 distfreq 54.6875 ;Distortion Test Sine Wave frequency (Hz)",
    "1 0 0 0 255 255 255 distampl 1000 ;Distortion Test Sine Wave Amplitude (mV)",
    "1 0 0 0 255 187 187 distharm 5 ;Maximum number of harmonics for analysis",
    "1 0 0 0 255 255 255 distsource_filter 2 ;Signal source LP filter number (only 0,1,2,3)",
    "0 255 255 255 0 0 255 sep ;Impedance Test Parameters",
    "1 0 0 0 255 255 255 impreclen 2.048 ;Impedance Test record length (seconds)",
    "1 0 0 0 255 187 187 impsample 250 ;Impedance Test sample rate (uS)",
    "1 0 0 0 255 255 255 impdelay 6 ;Impedance Test delay (mS)",
    "1 0 0 0 255 187 187 impfreq 13.671875 ;Impedance Test Sine Wave frequency (Hz)",
    "1 0 0 0 255 255 255 impampl 150 ;Impedance Test Sine Wave Amplitude (mV)",
    "0 255 255 255 0 0 255 sep ;Crossfeed Test Parameters",
    "1 0 0 0 255 255 255 crossreclen 2.048 ;Crossfeed Test record length (seconds)",
    "1 0 0 0 255 187 187 crosssample 250 ;Crossfeed Test sample rate (uS)",
    "1 0 0 0 255 255 255 crossdelay 6 ;Crossfeed Test delay (mS)",
    "1 0 0 0 255 187 187 crossfreq 190.4296875 ;Crossfeed Test Sine Wave frequency (Hz)",
    "1 0 0 0 255 255 255 crossampl 1000 ;Crossfeed Test Sine Wave Amplitude (mV)",
    "1 0 0 0 255 187 187 crossharm 3 ;Maximum number of harmonics for analysis",
    "0 255 255 255 0 0 255 sep ;Leakage Test Parameters",
    "1 0 0 0 255 255 255 leakreclen 4.096 ;Leakage Test record length (seconds)",
    "1 0 0 0 255 187 187 leaksample 2000 ;Leakage Test sample rate (uS)",
    "1 0 0 0 255 255 255 leakfreq 13.671875 ;Leakage Test Sine Wave frequency (Hz)",
    "1 0 0 0 255 187 187 leakampl 140 ;Leakage Test Sine Wave Amplitude (mV)",
    "1 0 0 0 255 255 255 leakcutoff 3 ;Leakage Report cut off (MOHM)",
};

std::vector<CableParamEntry> ParseEntries(std::span<const std::string_view> lines)
{
    std::vector<CableParamEntry> entries;
    for (const std::string_view line : lines)
        entries.push_back(CableParamEntry::ParseLine(line));
    return entries;
}

std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines = Split(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    for (std::string_view& line : lines)
        line = TrimRight(line, "\r");
    return lines;
}

double LimitOf(const std::string& text, double value, double whenEmpty)
{
    if (text.empty())
        return whenEmpty;
    const double number = LeadingDouble(text);
    return text.find('%') == std::string::npos ? number : value + number / 100 * value;
}

} // namespace

CableParamEntry CableParamEntry::ParseLine(std::string_view line)
{
    constexpr std::size_t kMaxLine = 1023;
    constexpr std::size_t kMaxWord = 99;

    CableParamEntry entry;
    line = line.substr(0, kMaxLine);
    const std::size_t semicolon = line.find(';');
    if (semicolon != std::string_view::npos)
        entry.comment = TrimLeft(line.substr(semicolon + 1), " ");

    const std::vector<std::string_view> words = Tokens(line.substr(0, semicolon));
    auto word = words.begin();
    auto& [red, green, blue] = entry.textColour;
    auto& [backRed, backGreen, backBlue] = entry.background;
    for (int* field : {&entry.kind, &red, &green, &blue, &backRed, &backGreen, &backBlue}) {
        const auto number = word == words.end() ? std::nullopt : ParseNumber<int>(*word++);
        if (!number)
            return entry;
        *field = *number;
    }
    for (std::string* field : {&entry.name, &entry.value, &entry.minimum, &entry.maximum})
        if (word != words.end())
            *field = (word++)->substr(0, kMaxWord);
    return entry;
}

std::string CableParamEntry::FormatLine() const
{
    return fmt::sprintf("%d %d %d %d %d %d %d %s %s %s %s ;%s", kind, textColour[0], textColour[1], textColour[2],
                        background[0], background[1], background[2], name, value, minimum, maximum, comment);
}

CableNumbers CableParamEntry::GetNumbers() const
{
    const double number = value.empty() ? kNoCableLimit : LeadingDouble(value);
    return {number, LimitOf(minimum, number, -kNoCableLimit), LimitOf(maximum, number, kNoCableLimit)};
}

CableTexts CableParamEntry::GetTexts() const
{
    return {value.empty() ? "-1e+37" : value, minimum.empty() ? "-1e+37" : minimum,
            maximum.empty() ? "1e+37" : maximum};
}

void CGeophoneAndCable::SetNoNameCable()
{
    m_CableName = "NoNameCable";
    m_FileName.clear();
    m_AcceptancePercent = 10;
    m_Entries = ParseEntries(kNoNameCable);
    RebuildIndex();
}

void CGeophoneAndCable::SetDefaultCable()
{
    m_CableName = "Default cable";
    m_AcceptancePercent = 5;
    m_Entries = ParseEntries(kDefaultCable);
}

const CableParamEntry* CGeophoneAndCable::FindEntry(std::string_view name) const
{
    const auto found = std::ranges::find(m_Entries, name, &CableParamEntry::name);
    return found == m_Entries.end() ? nullptr : &*found;
}

bool CGeophoneAndCable::GetValue(std::string_view name, double& value, double& minimum, double& maximum) const
{
    if (const CableParamEntry* entry = FindEntry(name)) {
        const CableNumbers numbers = entry->GetNumbers();
        std::tie(value, minimum, maximum) = std::tie(numbers.value, numbers.minimum, numbers.maximum);
        return true;
    }
    const auto indexed = GetIndexedValue(name);
    value = indexed.value_or(value);
    return indexed.has_value();
}

bool CGeophoneAndCable::GetText(std::string_view name, std::string& value, std::string& minimum,
                                std::string& maximum) const
{
    if (const CableParamEntry* entry = FindEntry(name)) {
        const CableTexts texts = entry->GetTexts();
        std::tie(value, minimum, maximum) = std::tie(texts.value, texts.minimum, texts.maximum);
        return true;
    }
    const auto indexed = GetIndexedValue(name);
    if (indexed)
        value = fmt::sprintf("%g", *indexed);
    return indexed.has_value();
}

void CGeophoneAndCable::RebuildIndex()
{
    for (const CableParamEntry& entry : m_Entries) {
        if (entry.name.empty())
            continue;
        // "No" needs no case of its own: like every other word, it reads as 0.
        const CableNumbers numbers = entry.GetNumbers();
        if (entry.kind >= 1)
            SetIndexedValue(entry.name, entry.value == "Yes" || entry.value == "YES" ? 1 : numbers.value);
        if (entry.kind >= 2)
            SetIndexedValue(entry.name + "_min", numbers.minimum);
        if (entry.kind >= 3)
            SetIndexedValue(entry.name + "_max", numbers.maximum);
    }
}

std::optional<double> CGeophoneAndCable::GetIndexedValue(std::string_view name) const
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? std::nullopt : std::optional(found->second);
}

void CGeophoneAndCable::SetIndexedValue(std::string_view name, double value)
{
    m_index.insert_or_assign(std::string(name), value);
}

std::string CGeophoneAndCable::SubstituteNames(std::string_view line) const
{
    std::string result;
    for (const std::string_view word : Tokens(line, " ,\t\n")) {
        if (!result.empty())
            result += ' ';
        const auto value = GetIndexedValue(word);
        result += value ? fmt::sprintf("%.8g", *value) : std::string(word);
    }
    return result + '\n';
}

bool CGeophoneAndCable::ReadCableFile(const std::filesystem::path& path)
{
    const std::string text = ReadTextFile(path).value_or("");
    const std::vector<std::string_view> lines = LinesOf(text);
    if (lines.size() < 2)
        return false;

    const std::vector<std::string_view> heading = Tokens(lines[0]);
    m_bLocked = heading.empty() || heading[0] != "UNLOCKED";
    if (heading.size() > 1)
        m_AcceptancePercent = LeadingDouble(heading[1]);

    if (const std::size_t semicolon = lines[1].rfind(';'); semicolon != std::string_view::npos)
        m_CableName = lines[1].substr(0, semicolon);
    else if (const auto words = Tokens(lines[1]); !words.empty())
        m_CableName = words[0];

    m_Entries = ParseEntries(std::span(lines).subspan(2));
    return true;
}

bool CGeophoneAndCable::WriteCableFile(const std::filesystem::path& path) const
{
    // The name is read with the blank before ";", and would otherwise grow by one with every save.
    std::string text = fmt::sprintf("%s %f\n%s ; Cable name\n", m_bLocked ? "LOCKED" : "UNLOCKED", m_AcceptancePercent,
                                    TrimRight(m_CableName, " "));
    for (const CableParamEntry& entry : m_Entries)
        text += entry.FormatLine() + '\n';
    return !ReplaceFile(path, AsBytes(text));
}

bool CGeophoneAndCable::WriteDefaultCableFile(const std::filesystem::path& path) const
{
    std::string text = fmt::sprintf("UNLOCKED %f\n%s; Cable name\n", m_AcceptancePercent, m_CableName);
    for (const std::string_view line : kNoNameCable)
        text.append(line).push_back('\n');
    return !ReplaceFile(path, AsBytes(text));
}
