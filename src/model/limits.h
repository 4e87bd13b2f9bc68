// The largest system that the controller supports.
#pragma once

inline constexpr int kMaxLines = 17;
inline constexpr int kMaxBoards = 132; // on one line, and in the whole system
inline constexpr int kMaxBoardsPerUnit = 4;
inline constexpr int kChannelsPerBoard = 8;
inline constexpr int kMaxChannels = kMaxBoards * kChannelsPerBoard;
