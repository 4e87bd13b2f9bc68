#include "devices/external_parameter.h"

#include "core/operator/messages.h"
#include "model/limits.h"
#include "platform/text.h"

#include <set>
#include <utility>

namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr const char* kAdvice = "\nIf you do not want to see this message again please ";

struct Sections {
    std::set<std::string> named;
    int channels = 0;
};

void Inform(const std::string& text)
{
    ShowMessageBox(text, BoxIcon::Information);
}

std::optional<Sections> ScanSections(const std::vector<std::string>& names)
{
    Sections sections;
    for (const std::string& written : names) {
        const std::string name = ToUpper(written);
        if (name == "TIME" || name == "FILE" || name == "TRACE") {
            if (!sections.named.insert(name).second)
                Inform(fmt::sprintf("Section [%s] has been defined more than once in the external configuration file\n"
                                    "Only first section [%s] has been read",
                                    name, name));
        } else if (name.find_first_not_of(kDigits) == name.npos && sections.channels < kMaxChannels &&
                   LeadingInt(name) != ++sections.channels) {
            Inform(fmt::sprintf("There is a gap in the trace information section of the external configuration file%s"
                                "fix the problem in your configuration file or delete the file",
                                kAdvice));
            return std::nullopt;
        }
    }
    return sections;
}

// Three runs of digits, of which the first two end in the separator.
std::optional<std::array<int, 3>> ParseThreeNumbers(std::string_view text, char separator)
{
    std::array<int, 3> numbers;
    for (int& number : numbers) {
        const std::size_t start = text.find_first_of(kDigits);
        if (start == text.npos)
            return std::nullopt;
        number = LeadingInt(text.substr(start));
        text = TrimLeft(text.substr(start), kDigits);
        if (&number != &numbers.back() && !text.starts_with(separator))
            return std::nullopt;
    }
    return numbers;
}

std::optional<std::time_t> ParseZeroTime(const CConfigFile& file)
{
    const std::string timeText = file.ReadString("TIME", "ZeroTime").value_or("");
    const auto date = ParseThreeNumbers(file.ReadString("TIME", "ZeroDate").value_or(""), '/');
    const auto time = ParseThreeNumbers(timeText, ':');
    if (!date || !time || timeText.find_first_of(kDigits) != 0)
        return std::nullopt;

    const auto [month, day, year] = *date;
    const auto [hour, minute, second] = *time;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 9999 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;

    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::time_t zero = std::mktime(&fields);
    return zero == -1 ? std::nullopt : std::optional(zero);
}

} // namespace

bool CExternalParameter::Load(char separator)
{
    if (std::exchange(m_attempted, true))
        return true;
    const auto names = GetPath().empty() ? std::vector<std::string>{} : ReadSectionNames();
    const auto sections = names.empty() ? std::nullopt : ScanSections(names);
    if (!sections)
        return false;

    int truncated = 0;
    const auto read = [&](const std::string& section, std::size_t room) {
        std::string text;
        // A missing section reads as empty.
        static_cast<void>(ReadSection(section, text, separator));
        truncated += text.size() > room;
        return text.substr(0, room);
    };
    const auto readRequired = [&](const std::string& section) {
        if (!sections->named.contains(section))
            Inform(fmt::sprintf("No [%s] Section Name has been defined in the external configuration file%s"
                                "set [%s] in your configuration file or delete the file",
                                section, kAdvice, section));
        return read(section, kMaxText);
    };

    m_fileText = readRequired("FILE");
    m_traceText = readRequired("TRACE");
    m_zeroTime = ParseZeroTime(*this);
    if (sections->named.contains("TIME") && !m_zeroTime)
        Inform(fmt::sprintf("Section [TIME] has been defined in the external configuration file but No ZeroTime or "
                            "ZeroDate key have been set correctly%sset Zerotime and ZeroDate value correctly in your "
                            "configuration file or Remove [TIME] section or delete the file",
                            kAdvice));
    for (int channel = 1; channel <= sections->channels; ++channel)
        m_channelTexts.push_back(read(std::to_string(channel), kMaxText - m_traceText.size()));

    if (truncated > 0)
        Inform(truncated > 1 ? "Some Strings exceed 65000 chars and have been therefore truncated"
                             : "One String exceed 65000 chars and has been therefore truncated");
    return true;
}

std::string CExternalParameter::GetTraceText(int channel) const
{
    const bool hasOwn = channel >= 1 && channel <= std::ssize(m_channelTexts);
    return hasOwn ? m_traceText + m_channelTexts[channel - 1] : m_traceText;
}

std::map<int, std::string> CExternalParameter::GetNotes(std::span<const std::uint16_t> channels) const
{
    std::map<int, std::string> notes;
    if (!m_fileText.empty())
        notes.emplace(0, m_fileText);
    for (const int channel : channels)
        if (std::string text = GetTraceText(channel); !text.empty())
            notes.emplace(channel, std::move(text));
    return notes;
}
