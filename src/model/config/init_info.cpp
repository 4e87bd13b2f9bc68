// The counts and number conversions of the configuration.
#include "model/config/init_info.h"

#include <algorithm>

CInitInfo::CInitInfo()
{
    for (CBrenloSegment& line : m_Lines)
        line.m_nNumChannels = kChannelsPerBoard;
}

int CInitInfo::GetNumLines() const
{
    return std::clamp(m_nNumQuarvelLines, 0, kMaxLines);
}

int CInitInfo::GetNumBoardsOnLine(int line) const
{
    return LineCount(line, &CBrenloSegment::m_nNumQuarvels, kMaxBoards);
}

int CInitInfo::GetNumChannelsOnLine(int line) const
{
    return LineCount(line, &CBrenloSegment::m_nNumChannels, kMaxChannels);
}

int CInitInfo::GetNumBrenlosOnLine(int line) const
{
    return LineCount(line, &CBrenloSegment::m_nNumBrenlos, kMaxBoards);
}

int CInitInfo::LineCount(int line, int CBrenloSegment::*count, int max) const
{
    return line >= 0 && line < kMaxLines ? std::clamp(m_Lines[line].*count, 0, max) : 0;
}

int CInitInfo::GetTotalBoards() const
{
    return std::clamp(m_nNumSlaves, 0, kMaxBoards);
}

int CInitInfo::GetTotalQuarvels() const
{
    return std::clamp(m_nNumQuarvels, 0, kMaxBoards);
}

int CInitInfo::GetTotalChannels() const
{
    return std::clamp(m_nNumChannels, 0, kMaxChannels);
}

int CInitInfo::GetMaxBoardsPerLine() const
{
    int most = 0;
    for (int line = 0; line < GetNumLines(); ++line)
        most = std::max(most, GetNumBoardsOnLine(line));
    return most;
}

int CInitInfo::GetBoardChannelCount(int systemBoard) const
{
    int board = systemBoard;
    for (int line = 0; line < GetNumLines() && board >= 0; ++line) {
        if (board < GetNumBoardsOnLine(line))
            return m_Lines[line].m_Boards[board].m_nChannels;
        board -= GetNumBoardsOnLine(line);
    }
    return 0;
}

std::optional<UnitPosition> CInitInfo::BoardToBrenloNumber(int lineIndex, int boardIndex) const
{
    int board = boardIndex;
    for (int unit = 0; unit < GetNumBrenlosOnLine(lineIndex) && board >= 0; ++unit) {
        const int boards = m_Lines[lineIndex].m_Units[unit].m_nNumBoards;
        if (board < boards)
            return UnitPosition{unit + 1, board + 1};
        board -= boards;
    }
    return std::nullopt;
}

bool CInitInfo::HasBoard(int line, int board) const
{
    return line >= 1 && line <= GetNumLines() && board >= 1 && board <= GetNumBoardsOnLine(line - 1);
}

std::optional<int> CInitInfo::BrenloToBoardNumber(int line, int unit) const
{
    if (!HasBoard(line, 1) || unit < 1 || unit > GetNumBrenlosOnLine(line - 1))
        return std::nullopt;
    int board = 1;
    for (int before = 0; before < unit - 1; ++before)
        board += m_Lines[line - 1].m_Units[before].m_nNumBoards;
    return HasBoard(line, board) ? std::optional(board) : std::nullopt;
}

std::optional<int> CInitInfo::GetSystemBoardNumber(int line, int board) const
{
    if (!HasBoard(line, board))
        return std::nullopt;
    int number = board;
    for (int before = 0; before < line - 1; ++before)
        number += GetNumBoardsOnLine(before);
    return number <= GetTotalQuarvels() ? std::optional(number) : std::nullopt;
}

std::optional<int> CInitInfo::GetDataBoardIndex(int line, int board) const
{
    if (!HasBoard(line, board))
        return std::nullopt;
    int index = 0;
    for (int counted = 0; counted < line; ++counted) {
        const int boards = counted == line - 1 ? board : GetNumBoardsOnLine(counted);
        for (const CQuarvel& each : std::span(m_Lines[counted].m_Boards).first(boards))
            index += each.m_nChannels != 0;
    }
    return index <= GetTotalBoards() ? std::optional(index) : std::nullopt;
}

InstrumentFamily CInitInfo::GetInstrumentFamily() const
{
    if (m_bConsoleUnit)
        return m_nModel == kModelTovriskKW ? InstrumentFamily::TovriskKW : InstrumentFamily::PalivantPQ;
    return m_nModel == kModelTR7100 ? InstrumentFamily::TR7100 : InstrumentFamily::Brenlo;
}
