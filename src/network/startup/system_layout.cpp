#include "network/startup/system_layout.h"

#include "core/operator/messages.h"
#include "network/startup/family_wording.h"

namespace {

// Nothing when the board does not say.
std::optional<bool> ReportsRepeater(const BoardInfo& info)
{
    if (info.loaderVersion.major < 3)
        return false;
    if (!(info.hardwareConfiguration & BoardInfo::kFlashTableInUse))
        return std::nullopt;
    return (info.hardwareConfiguration & BoardInfo::kVqBoxCase) != 0;
}

CBrenlo& BeginUnit(CBrenloSegment& line, int lineIndex)
{
    CBrenlo& unit = line.m_Units.at(line.m_nNumBrenlos);
    unit.m_nLineIndex = lineIndex;
    unit.m_nUnitIndex = line.m_nNumBrenlos++;
    unit.m_nFirstBoard = line.m_nNumQuarvels;
    unit.m_nFirstChannel = line.m_nNumChannels;
    unit.m_nNumBoards = unit.m_nNumSlaves = unit.m_nNumChannels = 0;
    return unit;
}

void TakeLine(CInitInfo& config, int lineIndex, const FoundLine& found)
{
    CBrenloSegment& line = config.m_Lines.at(lineIndex);
    line.m_nNumQuarvels = line.m_nNumSlaves = line.m_nNumChannels = line.m_nNumBrenlos = 0;

    // Whatever its jumper says, every board belongs to some unit.
    CBrenlo* unit = nullptr;
    for (const auto& [info, channels] : found) {
        if (!unit || info.position == BoardPosition::First || info.position == BoardPosition::Only)
            unit = &BeginUnit(line, lineIndex);

        CQuarvel& board = line.m_Boards.at(line.m_nNumQuarvels);
        board.m_nLineIndex = lineIndex;
        board.m_nBoardIndex = line.m_nNumQuarvels++;
        board.m_nChannels = channels;
        board.m_bAnswered = true;
        board.m_BoardInfo = info;
        if (const auto repeater = ReportsRepeater(info)) {
            // A board that the operator has made a repeater stays one.
            board.m_bRepeater = *repeater || (config.m_bEnableRouter && board.m_bRepeater);
            unit->m_bRepeater = *repeater;
        }

        ++unit->m_nNumBoards;
        unit->m_nNumSlaves += channels > 0;
        unit->m_nNumChannels += channels;
        line.m_nNumSlaves += channels > 0;
        line.m_nNumChannels += channels;
        if (info.position == BoardPosition::Last || info.position == BoardPosition::Only)
            unit = nullptr;
    }
}

int RepeatersOn(const CBrenloSegment& line)
{
    return line.m_nNumQuarvels - line.m_nNumSlaves;
}

std::string BoardsText(int lineIndex, const CBrenloSegment& line)
{
    return fmt::sprintf("Line %d has %d Boards (%d Acquisition Boards and %d Repeater Boards)", lineIndex + 1,
                        line.m_nNumQuarvels, line.m_nNumSlaves, RepeatersOn(line));
}

std::vector<std::string> TotalTexts(const CInitInfo& config)
{
    return {fmt::sprintf("Lines=%d", config.GetNumLines()),
            fmt::sprintf("%s=%d", WordingOf(config).unitsInTotal, config.m_nNumBrenlos),
            fmt::sprintf("Total Boards=%d", config.GetTotalQuarvels()),
            fmt::sprintf("Acquisition Boards=%d", config.GetTotalBoards()),
            fmt::sprintf("Repeater Boards=%d", config.GetTotalQuarvels() - config.GetTotalBoards()),
            fmt::sprintf("Channels=%d", config.GetTotalChannels())};
}

int LinesToShow(const CInitInfo& config, std::span<const LineCard> cards)
{
    return std::min(config.GetNumLines(), static_cast<int>(cards.size()));
}

} // namespace

void TakeLayout(CInitInfo& config, std::span<const FoundLine> lines)
{
    config.m_nNumQuarvelLines = static_cast<int>(lines.size());
    config.m_nNumQuarvels = config.m_nNumSlaves = config.m_nNumChannels = config.m_nNumBrenlos = 0;
    for (int index = 0; index < kMaxLines; ++index) {
        TakeLine(config, index, index < std::ssize(lines) ? lines[index] : FoundLine{});
        CBrenloSegment& line = config.m_Lines[index];
        line.m_nFirstChannel = config.m_nNumChannels;
        config.m_nNumQuarvels += line.m_nNumQuarvels;
        config.m_nNumSlaves += line.m_nNumSlaves;
        config.m_nNumChannels += line.m_nNumChannels;
        config.m_nNumBrenlos += line.m_nNumBrenlos;
    }
    config.NumberChannels();
}

void ShowSystemSummary(const CInitInfo& config, std::span<const LineCard> cards, const NetworkProgress& progress)
{
    progress.Line("ACTIVE SYSTEM SUMMARY:");
    progress.Line("----------------------");
    for (int index = 0; index < LinesToShow(config, cards); ++index) {
        const CBrenloSegment& line = config.m_Lines[index];
        progress.Line("Line %d Is Connected To The Following Network Interface Card:", index + 1);
        progress.Line("%s", cards[index].summary);
        progress.Line("Line %d Has %d %s", index + 1, line.m_nNumBrenlos, WordingOf(config).unitsOnLine);
        progress.Line("%s", BoardsText(index, line));
        progress.Line("Line %d has %d Channels", index + 1, line.m_nNumChannels);
        progress.Blank();
    }
    progress.Line("Total System:");
    for (const std::string& total : TotalTexts(config))
        progress.Line("              %s", total);
}

void LogSystemSummary(const CInitInfo& config, std::span<const LineCard> cards)
{
    for (int index = 0; index < LinesToShow(config, cards); ++index) {
        const CBrenloSegment& line = config.m_Lines[index];
        FormatLogMessage("Found Line %d Connected To Network Card: %s\n", index + 1, cards[index].summary);
        FormatLogMessage("Found %d %s On Line %d\n", line.m_nNumBrenlos, WordingOf(config).unitsOnLine, index + 1);
        FormatLogMessage("%s %d Channels\n", BoardsText(index, line), line.m_nNumChannels);
    }
    FormatLogMessage("System Total: %s\n", fmt::format("{}", fmt::join(TotalTexts(config), "  ")));
}
