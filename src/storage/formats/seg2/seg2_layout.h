#pragma once

// The numbers of the SEG-2 layout (see seg2.h), for its readers with or without the record model.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Seg2 {

inline constexpr std::uint16_t kFileDescriptorId = 0x3A55;
inline constexpr std::uint16_t kTraceDescriptorId = 0x4422;
inline constexpr std::size_t kFixedPartSize = 32; // of either descriptor
inline constexpr std::size_t kTraceHeadSize = 4;  // block id and block size, a tape block of their own

enum class SampleFormat : std::uint8_t { Integer = 2, Packed20Bit = 3, Float = 4 };

inline constexpr std::size_t kPreambleSize = 144;
inline constexpr std::size_t kPreambleNumberWidth = 8;
inline constexpr std::size_t kPreambleNameOffset = 48;
inline constexpr int kVaryingLength = -1;
inline constexpr int kMaxTapeBlock = 16384;

inline constexpr std::string_view kPilotNoteLine = " AUTO CORRELATED PILOT\n";

} // namespace Seg2
