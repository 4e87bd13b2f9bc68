#pragma once

#include "model/limits.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The order of the boards' channels in a record: a permutation, in both directions. Everything counts from 1, and a
// number outside 1 .. kMaxChannels gives 0.
class ChannelMap {
public:
    // Every channel at its own position.
    ChannelMap() : ChannelMap(std::span<const int>{}) {}
    // These board channels first, in this order; the others follow in their own.
    explicit ChannelMap(std::span<const int> boardChannels);

    // The k-th number of a text such as "4 2-3 1" is the position of board channel k. Gives the map, or the message
    // that says why the text is refused.
    static std::variant<ChannelMap, std::string> Parse(std::string_view text, int numChannels);

    int GetBoardChannelAtPosition(int position) const { return Entry(m_boardChannelAtPosition, position); }
    int GetPositionOfBoardChannel(int boardChannel) const { return Entry(m_positionOfBoardChannel, boardChannel); }

private:
    using Table = std::array<int, kMaxChannels>;

    static int Entry(const Table& table, int number)
    {
        return number >= 1 && number <= kMaxChannels ? table[number - 1] : 0;
    }

    Table m_boardChannelAtPosition{};
    Table m_positionOfBoardChannel{};
};
