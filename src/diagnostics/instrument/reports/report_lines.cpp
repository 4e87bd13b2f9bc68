#include "diagnostics/instrument/reports/report_lines.h"

#include "core/logging/line_writer.h"

#include <algorithm>
#include <cmath>

std::string PadPassFailLine(std::string_view text, std::string_view word, int column)
{
    const std::string_view line = text.substr(0, text.find('\n'));
    // The word goes into the blanks after the text, never over it. A text that leaves no room for it, such as a notch
    // band of -40 dB or a long skipped line, keeps its verdict a blank after its end.
    std::string padded(line);
    if (column - static_cast<int>(line.size()) < static_cast<int>(word.size())) {
        padded += ' ';
        padded += word;
        return padded;
    }
    padded.resize(static_cast<std::size_t>(column), ' ');
    padded.replace(static_cast<std::size_t>(column) - word.size(), word.size(), word);
    return padded;
}

void InsertWorstChannel(WorstList& list, int failCount, const WorstEntry& entry, bool ascending)
{
    const int count = std::clamp(failCount, 0, 3);
    if (std::any_of(list.begin(), list.begin() + 3, [&](const WorstEntry& e) { return e.channel == entry.channel; }))
        return;
    int slot = count;
    for (int i = 0; i < count; ++i) {
        const float deviation = list[static_cast<std::size_t>(i)].deviation;
        if (ascending ? deviation > entry.deviation : deviation < entry.deviation) {
            slot = i;
            break;
        }
    }
    for (int i = count; i > slot; --i)
        list[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i - 1)];
    list[static_cast<std::size_t>(slot)] = entry;
}

std::vector<std::string> FailedChannelLines(const ReportColumn& column, int precision, bool boards)
{
    std::vector<std::string> lines;
    if (column.failCount > 3)
        lines.push_back(fmt::sprintf(boards ? "TOTAL NUMBER OF FAILED BOARDS IS %d.  THE WORST THREE BOARDS ARE\n"
                                            : "TOTAL NUMBER OF FAILED CHANNEL IS %d.  THE WORST THREE CHANNELS ARE\n",
                                     column.failCount));
    else
        lines.push_back(boards ? "FAILED BOARD(S):\n" : "FAILED CHANNEL(S):\n");

    for (int i = 0; i < std::min(column.failCount, 3); ++i) {
        const WorstEntry& entry = column.worst[static_cast<std::size_t>(i)];
        const int number = entry.channel + 1;
        if (entry.verdict)
            lines.push_back(fmt::sprintf("%10d %20s\n", number, entry.verdict));
        else if (!std::isfinite(entry.value))
            lines.push_back(fmt::sprintf("%10d %20s\n", number, std::isnan(entry.value) ? "NOT A NUMBER" : "INFINITE"));
        else if (precision == 0)
            lines.push_back(fmt::sprintf("%10d %20ld\n", number, static_cast<long>(entry.value)));
        else if (precision >= 1 && precision <= 2)
            lines.push_back(fmt::sprintf("%10d %20.2f\n", number, entry.value));
        else if (precision >= 3 && precision <= 5)
            lines.push_back(fmt::sprintf("%10d %20.5f\n", number, entry.value));
        else
            lines.push_back(fmt::sprintf("%10d %20.8f\n", number, entry.value));
    }
    return lines;
}
