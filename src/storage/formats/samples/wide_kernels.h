#pragma once

// The sample conversions' inner loops for processors with AVX2, in a unit compiled for them alone; called only where
// the processor has it.

#include "platform/bytes.h"

#include <cstdint>
#include <span>

void DecodeIbmWordsWide(ByteSpan input, std::span<std::uint8_t> output);
void EncodeIbmWordsWide(ByteSpan input, std::span<std::uint8_t> output, float scale, std::uint32_t keep, bool scaled);
void EncodeIeeeWordsWide(ByteSpan input, std::span<std::uint8_t> output, float scale);
