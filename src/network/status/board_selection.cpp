#include "network/status/board_selection.h"

#include "model/config/init_info.h"

#include <fmt/printf.h>

BoardSelection NextBoard(const CInitInfo& config, BoardSelection selection)
{
    if (selection.board + 1 < config.GetNumBoardsOnLine(selection.line))
        return {selection.line, selection.board + 1};
    if (selection.line + 1 < config.GetNumLines() && config.GetNumBoardsOnLine(selection.line + 1) > 0)
        return {selection.line + 1, 0};
    return selection;
}

BoardSelection PreviousBoard(const CInitInfo& config, BoardSelection selection, bool toLastOfLine)
{
    if (selection.board > 0)
        return {selection.line, selection.board - 1};
    if (selection.line == 0)
        return selection;
    const int line = selection.line - 1;
    return {line, toLastOfLine ? std::max(config.GetNumBoardsOnLine(line) - 1, 0) : 0};
}

BoardSelection ClampBoard(const CInitInfo& config, BoardSelection selection)
{
    const int line = std::clamp(selection.line, 0, std::max(config.GetNumLines() - 1, 0));
    return {line, std::clamp(selection.board, 0, std::max(config.GetNumBoardsOnLine(line) - 1, 0))};
}

namespace {

// The unit and the board's place in it, both from 1; zeros for a board that the layout does not have.
UnitPosition UnitOf(const CInitInfo& config, BoardSelection selection)
{
    return config.BoardToBrenloNumber(selection.line, selection.board).value_or(UnitPosition{0, 0});
}

// On a console the first unit of the first line is the console's own box.
bool IsConsoleBox(const CInitInfo& config, BoardSelection selection, const UnitPosition& unit)
{
    return config.m_bConsoleUnit && selection.line == 0 && unit.unit == 1;
}

} // namespace

std::string BoardLabel(const CInitInfo& config, BoardSelection selection)
{
    const UnitPosition unit = UnitOf(config, selection);
    const InstrumentFamily family = config.GetInstrumentFamily();
    if (IsConsoleBox(config, selection, unit))
        return fmt::sprintf(family == InstrumentFamily::TovriskKW ? "LINE %d KW BOX %d BOARD %d (SYSTEM BOARD %d)"
                                                                  : "LINE %d PQ BOX %d BOARD %d (SYSTEM BOARD %d)",
                            1, 1, unit.position, selection.board + 1);
    return fmt::sprintf(!config.m_bConsoleUnit && family == InstrumentFamily::TR7100
                            ? "LINE %d TR7100 %d BOARD %d (SYSTEM BOARD %d)"
                            : "LINE %d BRENLO %d BOARD %d (SYSTEM BOARD %d)",
                        selection.line + 1, unit.unit, unit.position, selection.board + 1);
}

std::string StatusDialogTitle(const CInitInfo& config, BoardSelection selection)
{
    const UnitPosition unit = UnitOf(config, selection);
    const int system = config.GetSystemBoardNumber(selection.line + 1, selection.board + 1).value_or(0);
    const int line = selection.line + 1;
    const int board = selection.board + 1;
    if (!config.m_bConsoleUnit)
        return fmt::sprintf(config.m_nModel == CInitInfo::kModelTR7100
                                ? "LINE %d    TR7100 %d    BOARD %d\n\nBOARD %d IN LINE    BOARD %d IN SYSTEM"
                                : "LINE %d    BRENLO %d    BOARD %d\n\nBOARD %d IN LINE    BOARD %d IN SYSTEM",
                            line, unit.unit, unit.position, board, system);
    if (IsConsoleBox(config, selection, unit))
        return fmt::sprintf(config.m_nModel == CInitInfo::kModelTovriskKW
                                ? "LINE %d    KW BOX %d    BOARD %d\n\nBOARD %d IN LINE    BOARD %d IN SYSTEM"
                                : "LINE %d    PQ BOX %d    BOARD %d\n\nBOARD %d IN LINE    BOARD %d IN SYSTEM",
                            1, 1, unit.position, board, system);
    return fmt::sprintf("LINE %d   BRENLO %d    BOARD %d\n\nBOARD %d IN LINE    BOARD %d IN SYSTEM)", line, unit.unit,
                        unit.position, board, system);
}
