#pragma once

#include "platform/bytes.h"

inline constexpr std::size_t DR_SOCKET_HEADER_SIZE = 28;
inline constexpr std::uint32_t DR_SOCKET_HEADER_ID = 0x12345678;
inline constexpr std::uint32_t DR_SOCKET_MAJOR_VERSION = 1;
inline constexpr std::uint32_t kSocketFromBoardBit = 1u << 31; // of the type word
inline constexpr int DR_MAX_SOCKET = 10;
inline constexpr std::size_t kMaxSocketPayload = 1464;

enum SocketType : std::uint32_t { DR_TYPE_DATA, DR_TYPE_ACK, DR_TYPE_CMD, DR_TYPE_MSG, DR_TYPE_UNDEFINED };

// The first payload word of a DR_TYPE_CMD packet.
enum class SocketCommand : std::uint32_t { Reset = 0, ResetLine = 1 };

struct SocketHeader {
    std::uint32_t identifier;
    std::uint32_t majorVersion;
    std::uint32_t port;
    SocketType type;
    bool fromBoard;
    std::uint32_t number;
    std::uint32_t line;
    bool sumIsRight;
};

// Fails the reader when it holds less than a header.
SocketHeader ReadSocketHeader(ByteReader& in);
std::array<std::uint8_t, DR_SOCKET_HEADER_SIZE> BuildSocketHeader(int port, SocketType type, int line,
                                                                  std::uint32_t number);
