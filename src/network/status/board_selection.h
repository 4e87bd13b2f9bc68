#pragma once

// Stepping from board to board in the dialogs that show one board at a time, and the label of the board shown.
// Lines and boards count from 0.

#include <string>

class CInitInfo;

struct BoardSelection {
    int line = 0;
    int board = 0;

    bool operator==(const BoardSelection&) const = default;
};

// ">>": the next board, or the first of the next line that has boards; at the very end the selection stays.
BoardSelection NextBoard(const CInitInfo& config, BoardSelection selection);
// "<<": the board before, or at the start of a line the first board of the line before, or with `toLastOfLine` its
// last; at the very start the selection stays.
BoardSelection PreviousBoard(const CInitInfo& config, BoardSelection selection, bool toLastOfLine = false);
// Within the lines and boards that exist.
BoardSelection ClampBoard(const CInitInfo& config, BoardSelection selection);

// "LINE 1 BRENLO 2 BOARD 3 (SYSTEM BOARD 7)", in the words of the instrument family.
std::string BoardLabel(const CInitInfo& config, BoardSelection selection);
// The two-line title of the status dialog.
std::string StatusDialogTitle(const CInitInfo& config, BoardSelection selection);
