#pragma once

// The pieces of a test report that every measurement shares: the pass/fail word at the end of a line, the columns'
// lists of worst channels, and the list of failed channels.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Report lines end at this column with their PASSED, FAILED or SKIPPED.
inline constexpr int kPassFailColumn = 78;

// The first line of `text`, padded so that `word` (which ends in a line feed) ends at `column`. The word fills the
// blanks after the text and may meet its last character; where it would cover the text, it follows the text after a
// blank and the line runs past the column.
std::string PadPassFailLine(std::string_view text, std::string_view word, int column = kPassFailColumn);

// One entry of a column's worst channels: a channel index (from 0), its value and how far it lies from the limit, or
// what stands in the value's place for a channel that has none (an open or a clipped line).
struct WorstEntry {
    int channel = -1;
    float value = 0;
    float deviation = 0;
    const char* verdict = nullptr;
};

// The three worst channels of a column, worst first, and a fourth slot for the one pushed out of third place.
using WorstList = std::array<WorstEntry, 4>;

// `failCount` is the column's count of failed channels so far. With `ascending` the smallest deviation is worst.
void InsertWorstChannel(WorstList& list, int failCount, const WorstEntry& entry, bool ascending);

// The statistics of one column of a measurement table.
struct ReportColumn {
    int failCount = 0;
    WorstList worst;
    int worstCaseChannel = 0;
    float worstCaseValue = 0;
    bool passed = true;

    void Reset(float worstCaseStart)
    {
        *this = {};
        worstCaseValue = worstCaseStart;
    }
    // Counts a failed channel and keeps it among the worst three.
    void Fail(const WorstEntry& entry, bool ascending)
    {
        passed = false;
        InsertWorstChannel(worst, failCount, entry, ascending);
        ++failCount;
    }
};

// The lines that list a column's failed channels (or boards) for the short report and the survey log: a heading, then
// the worst three. `precision` chooses the values' format.
std::vector<std::string> FailedChannelLines(const ReportColumn& column, int precision, bool boards);
