#include "tomvar/input.h"

#include "platform/file.h"
#include "platform/text.h"
#include "tomvar/failure.h"

#include <fmt/printf.h>

#include <cmath>

namespace {

constexpr int kMostPicks = 432;
constexpr int kMostPicksPerSource = 48;
constexpr int kFewestCells = 3;

struct Limit {
    int most;
    const char* message;
};

struct GridKind {
    Limit picks;
    Limit sources;
};

constexpr GridKind kManualGrid = {
    {kMostPicks, " Ventalis Orrin will not handle more than %d total receivers \n"
                 "              For larger surveys use Ventalis Pell                \n"},
    {6, "  Ventalis Orrin will not handle more than %d sources  \n"
        "           For larger surveys use Ventalis Pell          \n"},
};
constexpr GridKind kAutomaticGrid = {
    {kMostPicks, " Ventalis Orrin will not handle more than %d total receivers \n"
                 "            For larger surveys use Ventalis Pell             \n"},
    {7, " Ventalis Orrin will not handle more than %d sources  \n"
        "           For larger surveys use Ventalis Pell          \n"},
};
constexpr Limit kPicksPerSource = {kMostPicksPerSource,
                                   "  Ventalis Orrin will not handle more than %d receivers per source  \n"
                                   "               For larger surveys use Ventalis Pell                    \n"};

int Within(const Limit& limit, int count)
{
    if (count > limit.most)
        throw Refusal(fmt::sprintf(limit.message, limit.most) + " Ask your supplier about larger surveys.\n");
    return count;
}

template <class Number>
std::optional<Number> FiniteNumber(std::string_view text)
{
    const auto number = ParseNumber<Number>(text);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

// The numbers of a data file, in their order.
class DataFile {
public:
    DataFile(const char* kind, const std::filesystem::path& path) : m_kind(kind)
    {
        const auto text = ReadTextFile(path);
        if (!text)
            throw Refusal(fmt::sprintf("\n*** %s file not found: Check tomvarinput ***\n\n", kind));
        for (const std::string_view word : Tokens(*text))
            m_words.emplace_back(word);
    }

    template <class Number>
    Number Next()
    {
        const auto number = m_next < m_words.size() ? FiniteNumber<Number>(m_words[m_next]) : std::nullopt;
        ++m_next;
        if (!number)
            throw Refusal(fmt::sprintf("\n*** %s file: value number %d is missing or wrong ***\n\n", m_kind, m_next));
        return *number;
    }

    Point NextPoint() { return {Next<float>(), Next<float>()}; }

private:
    const char* m_kind;
    std::vector<std::string> m_words;
    std::size_t m_next = 0;
};

// The lines of tomvarinput, in their order.
class ControlFile {
public:
    explicit ControlFile(std::string_view text) : m_lines(Tokens(text, "\r\n")) {}

    template <class Number>
    Number Value(const std::string& label, Number least = std::numeric_limits<Number>::lowest())
    {
        const std::string_view line = TrimLeft(NextLine());
        const auto number =
            line.starts_with(label + '=') ? FiniteNumber<Number>(line.substr(label.size() + 1)) : std::nullopt;
        if (!number || *number < least)
            throw Refusal(fmt::sprintf("\n *** Check %s parameter in tomvarinput ***\n\n", label));
        return *number;
    }

    // Only the length of a file's label counts, not its text.
    std::string_view FileName(std::string_view label)
    {
        const std::string_view line = NextLine();
        return line.substr(std::min(label.size(), line.size()));
    }

private:
    std::string_view NextLine() { return m_next < m_lines.size() ? m_lines[m_next++] : ""; }

    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
};

void ReadSources(DataFile& file, SurveyInput& input)
{
    constexpr const char* kWrongCounts = "\n*** Source file: the receiver counts do not add up to nReceivers ***\n\n";
    int picks = 0;
    for (Source& source : input.sources) {
        source = {file.NextPoint(), picks, Within(kPicksPerSource, file.Next<int>())};
        if (source.pickCount < 0)
            throw Refusal(kWrongCounts);
        picks += source.pickCount;
    }
    if (picks != std::ssize(input.picks))
        throw Refusal(kWrongCounts);
}

} // namespace

SurveyInput ReadInput(std::string_view controlText, const std::filesystem::path& folder)
{
    ControlFile control(controlText);
    SurveyInput input{.units = control.Value<int>("units")};
    if (control.Value<int>("autocal") == 1)
        input.manualGrid = Grid{control.Value("nx", kFewestCells), control.Value("nz", kFewestCells),
                                control.Value("h", std::numeric_limits<float>::min())};
    else
        control.Value<int>("res");

    const GridKind& kind = input.manualGrid ? kManualGrid : kAutomaticGrid;
    input.picks.resize(Within(kind.picks, control.Value("nReceivers", 1)));
    input.sources.resize(Within(kind.sources, control.Value("nSources", 1)));

    DataFile times("Pick", folder / control.FileName("obfil="));
    DataFile sources("Source", folder / control.FileName("srcfil="));
    DataFile receivers("Receiver", folder / control.FileName("recfil="));

    for (Pick& pick : input.picks) {
        pick.position = receivers.NextPoint();
        pick.surveyX = pick.position.x;
    }
    ReadSources(sources, input);
    for (Pick& pick : input.picks)
        pick.time = times.Next<float>();
    return input;
}
