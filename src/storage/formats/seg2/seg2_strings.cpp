#include "storage/formats/seg2/seg2_strings.h"

#include "model/limits.h"
#include "platform/text.h"
#include "storage/formats/seg2/seg2.h"

#include <cmath>

namespace {

constexpr std::size_t kMaxLineId = 125;
constexpr std::size_t kNoteHead = 200;
constexpr int kLargestDisplayScale = 999;
constexpr int kFallbackDisplayScale = 3;
constexpr int kFallbackYear = 1998;

// A decimal number in a finer unit; 0 when that is more than an int holds.
int ScaledInt(std::string_view value, double factor)
{
    const double scaled = std::round(LeadingDouble(value) * factor);
    return std::abs(scaled) < 2e9 ? static_cast<int>(scaled) : 0;
}

float LeadingFloat(std::string_view value)
{
    const auto number = static_cast<float>(LeadingDouble(value));
    return std::isfinite(number) ? number : 0.0f;
}

// 1 to 12, or 0.
int ParseMonth(std::string_view text)
{
    constexpr std::string_view kNames = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    for (int month = 1; month <= 12; ++month)
        if (StartsWithNoCase(text, kNames.substr(3 * (month - 1), 3)) || text.starts_with(fmt::sprintf("%02d", month)))
            return month;
    return 0;
}

// What stands between the keyword and the end of its line; `text` moves on to the next line.
std::optional<std::string_view> TakeLineAfter(std::string_view& text, std::string_view keyword)
{
    const std::size_t start = text.find(keyword);
    const std::size_t end = text.find('\n', start);
    if (end == text.npos)
        return std::nullopt;
    const std::string_view value = text.substr(start + keyword.size(), end - start - keyword.size());
    text.remove_prefix(end + 1);
    return value;
}

} // namespace

// The keywords that a descriptor may hold, in any order. Those without a handler are known and passed over.
std::span<const Seg2StringParser::Keyword> Seg2StringParser::Keywords()
{
    using P = Seg2StringParser;
    static constexpr Keyword kKeywords[] = {
        {"ACQUISITION_DATE", &P::AcquisitionDate, Scope::Anywhere},
        {"ACQUISITION_TIME", &P::AcquisitionTime, Scope::Anywhere},
        {"COMPANY"},
        {"INSTRUMENT"},
        {"JOB_ID"},
        {"OBSERVER"},
        {"SERIAL_STRING", &P::SerialString, Scope::Anywhere},
        {"TRACE_SORT"},
        {"UNITS", &P::Units, Scope::Anywhere},
        {"ALIAS_FILTER"},
        {"AMPLITUDE_RECOVERY"},
        {"CHANNEL_NUMBER", &P::ChannelNumber},
        {"DELAY", &P::Delay},
        {"DESCALING_FACTOR", &P::DescalingFactor},
        {"DIGITAL_HIGH_CUT_FILTER"},
        {"DIGITAL_LOW_CUT_FILTER"},
        {"FIXED_GAIN", &P::FixedGain},
        {"HIGH_CUT_FILTER", &P::Filter<FilterType::HighCut>},
        {"LINE_ID", &P::LineId, Scope::FirstTrace},
        {"LOW_CUT_FILTER", &P::Filter<FilterType::LowCut>},
        {"NOTCH_FREQUENCY", &P::Filter<FilterType::Notch>},
        {"RAW_RECORD"},
        {"RECEIVER_LOCATION", &P::ReceiverLocation},
        {"SAMPLE_INTERVAL", &P::SampleInterval, Scope::FirstTrace},
        {"SHOT_SEQUENCE_NUMBER"},
        {"SKEW", &P::Skew},
        {"SOURCE_LOCATION", &P::SourceLocation, Scope::FirstTrace},
        {"STACK", &P::Stack},
        {"TRACE_TYPE", &P::TraceType},
        {"NOTE", &P::Note, Scope::Anywhere},
    };
    return kKeywords;
}

void Seg2StringParser::ParseSeg2Strings(ByteSpan area, int trace)
{
    m_trace = trace;
    const auto keywords = Keywords();
    const bool replacesTerminators = !m_lineTerminator.empty() && m_lineTerminator != "\n";
    std::string replaced;
    ByteReader in(area);
    for (std::size_t length = in.U16(); length > 2; length = in.U16()) {
        // The last byte of an entry is its terminator, whatever the file uses for one.
        const std::string_view field = AsText(in.Take(std::min(length - 3, in.Remaining())));
        std::string_view text = field.substr(0, field.find('\0'));
        in.Skip(1);
        if (replacesTerminators)
            text = replaced = ReplaceAll(text, m_lineTerminator, m_lineTerminator.size() == 1 ? "\n" : " \n");

        // A keyword is a whole word: what follows it is a blank, the end of its line, or nothing.
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        const std::string_view word(text.begin(), std::ranges::find_if(text, blank));
        const auto keyword = std::ranges::find(keywords, word, &Keyword::name);
        if (keyword == keywords.end())
            continue;
        const bool applies =
            keyword->scope == Scope::Anywhere || trace == 0 || (keyword->scope == Scope::AnyTrace && trace > 0);
        if (keyword->handler && applies)
            (this->*keyword->handler)(TrimLeft(text.substr(keyword->name.size()), " \t"));
    }
}

void Seg2StringParser::AcquisitionDate(Value value)
{
    const auto fields = Tokens(value, "/-");
    const int day = !fields.empty() ? LeadingInt(fields[0]) : 1;
    const int month = fields.size() > 1 ? ParseMonth(fields[1]) : 1;
    const int year = fields.size() > 2 ? LeadingInt(fields[2]) : kFallbackYear;
    const std::tm time = m_record.GetLocalTime();
    // An impossible date leaves the stamp as it was, and the read goes on.
    if (year >= 1951 && year <= 2050)
        static_cast<void>(m_record.SetLocalTime(year, month, day, time.tm_hour, time.tm_min, time.tm_sec));
}

void Seg2StringParser::AcquisitionTime(Value value)
{
    auto fields = Tokens(value, ":");
    fields.resize(3);
    const std::tm time = m_record.GetLocalTime();
    // An impossible time leaves the stamp as it was, and the read goes on.
    static_cast<void>(m_record.SetLocalTime(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, LeadingInt(fields[0]),
                                            LeadingInt(fields[1]), LeadingInt(fields[2])));
}

void Seg2StringParser::SerialString(Value value)
{
    m_record.m_SerialString = value.substr(0, kMaxSerialString);
    m_record.m_bSerialInput = !value.empty();
}

void Seg2StringParser::Units(Value value)
{
    m_record.m_bMetric = value.starts_with("METERS");
}

void Seg2StringParser::ChannelNumber(Value value)
{
    m_record.m_ChannelNumbers[m_trace] = static_cast<std::uint16_t>(LeadingInt(value));
}

void Seg2StringParser::Delay(Value value)
{
    m_record.m_nDelayMs = ScaledInt(value, 1e3);
}

void Seg2StringParser::DescalingFactor(Value value)
{
    m_record.m_ScaleFactors[m_trace] = LeadingFloat(value);
}

void Seg2StringParser::FixedGain(Value value)
{
    m_record.m_PreampGainsDb[m_trace] = static_cast<std::uint16_t>(LeadingInt(value));
}

template <FilterType type>
void Seg2StringParser::Filter(Value value)
{
    if (m_filtersTaken == m_record.m_Filters.size())
        return;
    const auto numbers = Tokens(value);
    if (const int frequency = LeadingInt(value); frequency != 0) {
        if (type != FilterType::Notch && numbers.size() < 2)
            return;
        m_record.m_Filters[m_filtersTaken] = {type, frequency, type == FilterType::Notch ? 0 : LeadingInt(numbers[1])};
    }
    ++m_filtersTaken;
}

void Seg2StringParser::LineId(Value value)
{
    m_record.m_LineId = value.substr(0, kMaxLineId);
}

void Seg2StringParser::ReceiverLocation(Value value)
{
    m_record.m_ReceiverLocations[m_trace] = LeadingFloat(value);
}

void Seg2StringParser::SampleInterval(Value value)
{
    m_record.m_nSampleIntervalNs = ScaledInt(value, 1e9);
}

void Seg2StringParser::Skew(Value value)
{
    m_record.m_SkewsNs[m_trace] = ScaledInt(value, 1e9);
}

void Seg2StringParser::SourceLocation(Value value)
{
    m_record.m_fSourceLocation = LeadingFloat(value);
}

void Seg2StringParser::Stack(Value value)
{
    m_record.m_StackCounts[m_trace] = std::max(LeadingInt(value), 1);
}

void Seg2StringParser::TraceType(Value value)
{
    if (!value.starts_with("TEST_DATA"))
        return;
    m_record.m_ChannelFlags[m_trace] |= ChannelFlag::kPilot;
    m_record.m_processingState = ProcessingState::Correlated;
}

void Seg2StringParser::Note(Value value)
{
    const Value head = value.substr(0, kNoteHead);
    if (m_trace != kFileDescriptor && head.find("DISPLAY_SCALE") != head.npos)
        TraceNote(value);
    else if (head.find("BASE_INTERVAL") != head.npos)
        FileNote(value);
}

void Seg2StringParser::TraceNote(Value value)
{
    constexpr Value kKeyword = "DISPLAY_SCALE";
    const int scale = LeadingInt(value.substr(value.find(kKeyword) + kKeyword.size()));
    m_record.m_DisplayScales[m_trace] = scale < 0 || scale > kLargestDisplayScale ? kFallbackDisplayScale : scale;

    // What the writer puts before the channel's text is left out, so that a note does not grow with every copy.
    if (TakeLineAfter(value, kKeyword))
        for (const Value filler : {Seg2::kPilotNoteLine, Value("\n")})
            if (value.starts_with(filler))
                value.remove_prefix(filler.size());
    if (const int channel = m_record.m_ChannelNumbers[m_trace];
        channel >= 1 && channel <= kMaxChannels && !value.empty())
        m_record.m_Notes[channel] = value;
}

void Seg2StringParser::FileNote(Value value)
{
    const std::pair<Value, float*> intervals[] = {{"BASE_INTERVAL", &m_record.m_fBaseInterval},
                                                  {"SHOT_INCREMENT", &m_record.m_fShotIncrement},
                                                  {"PHONE_INCREMENT", &m_record.m_fPhoneIncrement}};
    m_record.m_fBaseInterval = m_record.m_fShotIncrement = m_record.m_fPhoneIncrement = 0;
    for (const auto& [keyword, member] : intervals) {
        const auto number = TakeLineAfter(value, keyword);
        if (!number)
            return;
        *member = LeadingFloat(*number);
    }

    const auto window = TakeLineAfter(value, "AGC_WINDOW");
    if (!window)
        return;
    m_record.m_nAgcWindow = LeadingInt(*window);
    if (TakeLineAfter(value, "DISPLAY_FILTERS") && TakeLineAfter(value, "") && !value.empty())
        m_record.m_Notes[0] = value;
}
