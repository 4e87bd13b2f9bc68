#include "bench/support/wire_counters.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>

namespace {

constexpr std::uint64_t kLeastFrame = 60;
// What a frame costs on a gigabit wire beyond the bytes that a card counts: its check sum, the preamble and the gap.
constexpr std::uint64_t kBeyondTheCount = 4 + 8 + 12;

} // namespace

std::map<int, CardCounters> LineCounters(std::string_view table)
{
    std::map<int, CardCounters> lines;
    std::istringstream rows{std::string(table)};
    for (std::string row; std::getline(rows, row);) {
        // A long count follows the card's name and its colon with no space.
        const std::size_t colon = row.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string_view name = std::string_view(row).substr(0, colon);
        const std::string_view card = name.substr(std::min(name.find_first_not_of(' '), name.size()));
        int number = 0;
        if (!card.starts_with("line") ||
            std::from_chars(card.data() + 4, card.data() + card.size(), number).ptr != card.data() + card.size())
            continue;
        // Received: bytes, frames, then six more counts; sent: bytes, frames.
        std::istringstream fields(row.substr(colon + 1));
        CardCounters counters;
        std::uint64_t skipped = 0;
        fields >> counters.received.bytes >> counters.received.frames;
        for (int field = 0; field < 6; ++field)
            fields >> skipped;
        fields >> counters.sent.bytes >> counters.sent.frames;
        if (fields)
            lines[number] = counters;
    }
    return lines;
}

std::uint64_t WireBytes(const FrameCount& count)
{
    return std::max(count.bytes, count.frames * kLeastFrame) + count.frames * kBeyondTheCount;
}
