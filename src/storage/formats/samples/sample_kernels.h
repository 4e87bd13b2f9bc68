#pragma once

// The sample conversions' inner loops, for each instruction set that a unit compiles them for. Everything here has
// internal linkage, so that code built for a newer processor never stands in for the baseline's.

#include "platform/bytes.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t kSignBit = 0x80000000;
constexpr std::uint32_t kIeeeFraction = 0x007FFFFF;
constexpr std::uint32_t kIeeeImpliedOne = 0x00800000;
constexpr std::uint32_t kIeeeInfinity = 0x7F800000;
constexpr std::uint32_t kIbmFraction = 0x00FFFFFF;

std::uint32_t ToIbm(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    // Zero is all zero bits: readers that do not normalise take 40 00 00 00 for a small number.
    if (exponent == 0)
        return 0;
    const std::uint32_t powerOfTwo = exponent + 130;
    const std::uint32_t fraction = ((bits & kIeeeFraction) | kIeeeImpliedOne) >> (-powerOfTwo & 3);
    return (bits & kSignBit) | (powerOfTwo + 3) >> 2 << 24 | fraction;
}

float FromIbm(std::uint32_t ibm)
{
    if ((ibm & kIbmFraction) == 0)
        return 0.0f;
    const int shifts = std::countl_zero(ibm & kIbmFraction) - 8;
    const std::uint32_t fraction = (ibm & kIbmFraction) << shifts;
    const int exponent = 4 * static_cast<int>((ibm >> 24) & 0x7F) - shifts - 130;

    std::uint32_t magnitude = 0;
    if (exponent >= 255)
        magnitude = kIeeeInfinity;
    else if (exponent >= 1)
        magnitude = static_cast<std::uint32_t>(exponent) << 23 | (fraction & kIeeeFraction);
    else if (exponent > -23)
        magnitude = fraction >> (1 - exponent);
    return std::bit_cast<float>((ibm & kSignBit) | magnitude);
}

// The word kernels below take a batch of samples in one instruction each, through xsimd, on the instruction set `Arch`,
// and leave the samples past the last whole batch to the scalar forms above. Their results are those of the scalar
// forms, bit for bit. Each unit that compiles them for a set of its own gets copies of its own.
template <class Arch>
struct Batches {
    using Words = xsimd::batch<std::uint32_t, Arch>;
    using Ints = xsimd::batch<std::int32_t, Arch>;
    using Floats = xsimd::batch<float, Arch>;
    static constexpr std::size_t kLanes = Words::size;

    static Words LoadWords(const std::uint8_t* at)
    {
        return Words::load_unaligned(reinterpret_cast<const std::uint32_t*>(at));
    }

    static void StoreWords(std::uint8_t* at, Words words)
    {
        words.store_unaligned(reinterpret_cast<std::uint32_t*>(at));
    }

    // Between the byte orders; masks and shifts, which the oldest vector units have for every lane.
    static Words ByteSwappedWords(Words word)
    {
        return word << 24 | (word & Words(0xFF00u)) << 8 | ((word >> 8) & Words(0xFF00u)) | word >> 24;
    }

    template <class To, class From>
    static To Cast(From value)
    {
        return xsimd::bitwise_cast<To>(value);
    }

    // IBM words as they lie in memory, the exponent byte first, to native floats. Converting the fraction to a float
    // normalises it (24 bits fit exactly), and the IBM exponent is added to the float's own. A result below the normal
    // range, which seismic samples do not reach, sends its batch word by word through FromIbm. The two buffers may be
    // the same one.
    static void DecodeIbmWords(ByteSpan input, std::span<std::uint8_t> output)
    {
        const std::size_t total = std::min(input.size(), output.size()) / 4;
        const std::size_t whole = total / kLanes * kLanes;
        for (std::size_t at = 0; at < whole; at += kLanes) {
            const Words word = LoadWords(input.data() + 4 * at);
            // The three fraction bytes, most significant first in memory.
            const Ints fraction =
                Cast<Ints>((word & Words(0xFF00u)) << 8 | ((word >> 8) & Words(0xFF00u)) | word >> 24);
            const Ints normalised = Cast<Ints>(xsimd::to_float(fraction));
            const Ints shift = Cast<Ints>(word & Words(0x7Fu)) * Ints(4) - Ints(280);
            const Ints exponent = (normalised >> 23) + shift;
            const Ints magnitude =
                xsimd::select(exponent >= Ints(255), Ints(kIeeeInfinity), normalised + (shift << 23));
            const auto zero = fraction == Ints(0);
            Ints result = xsimd::select(zero, Ints(0), Cast<Ints>((word & Words(0x80u)) << 24) | magnitude);
            if (xsimd::any((exponent <= Ints(0)) & !zero)) {
                std::array<std::uint32_t, kLanes> words;
                word.store_unaligned(words.data());
                for (std::uint32_t& each : words)
                    each = std::bit_cast<std::uint32_t>(FromIbm(ByteSwapped(each)));
                result = Cast<Ints>(Words::load_unaligned(words.data()));
            }
            StoreWords(output.data() + 4 * at, Cast<Words>(result));
        }
        for (std::size_t at = whole; at < total; ++at) {
            std::uint32_t word;
            std::memcpy(&word, input.data() + 4 * at, 4);
            const float value = FromIbm(ByteSwapped(word));
            std::memcpy(output.data() + 4 * at, &value, 4);
        }
    }

    // Floats, multiplied by the scale where kScaled says so, to IBM words in file order, each ANDed with `keep` before
    // it is swapped. The fraction's shift of 0 to 3 bits, different in each lane, is a multiplication by a power of two
    // in float, which is exact here and which every vector unit has. The two buffers may be the same one.
    template <bool kScaled>
    static void EncodeIbmWords(ByteSpan input, std::span<std::uint8_t> output, float scale, std::uint32_t keep)
    {
        const std::size_t total = std::min(input.size(), output.size()) / 4;
        const std::size_t whole = total / kLanes * kLanes;
        for (std::size_t at = 0; at < whole; at += kLanes) {
            Floats value = Floats::load_unaligned(reinterpret_cast<const float*>(input.data() + 4 * at));
            if constexpr (kScaled)
                value *= scale;
            const Words bits = Cast<Words>(value);
            const Words exponent = (bits >> 23) & Words(0xFFu);
            const Words powerOfTwo = exponent + Words(130);
            const Words shift = (Words(0) - powerOfTwo) & Words(3);
            const Words significand = (bits & Words(kIeeeFraction)) | Words(kIeeeImpliedOne);
            const Floats down = Cast<Floats>((Words(127) - shift) << 23);
            const Words fraction = Cast<Words>(xsimd::to_int(xsimd::to_float(Cast<Ints>(significand)) * down));
            const Words ibm = (bits & Words(kSignBit)) | ((powerOfTwo + Words(3)) >> 2) << 24 | fraction;
            StoreWords(output.data() + 4 * at,
                       ByteSwappedWords(xsimd::select(exponent == Words(0), Words(0), ibm) & Words(keep)));
        }
        for (std::size_t at = whole; at < total; ++at) {
            float value;
            std::memcpy(&value, input.data() + 4 * at, 4);
            const std::uint32_t word = ByteSwapped(ToIbm(kScaled ? value * scale : value) & keep);
            std::memcpy(output.data() + 4 * at, &word, 4);
        }
    }

    // Floats, multiplied by the scale, to IEEE words in file order. The two buffers may be the same one.
    static void EncodeIeeeWords(ByteSpan input, std::span<std::uint8_t> output, float scale)
    {
        const std::size_t total = std::min(input.size(), output.size()) / 4;
        const std::size_t whole = total / kLanes * kLanes;
        for (std::size_t at = 0; at < whole; at += kLanes) {
            const Floats value = Floats::load_unaligned(reinterpret_cast<const float*>(input.data() + 4 * at)) * scale;
            StoreWords(output.data() + 4 * at, ByteSwappedWords(Cast<Words>(value)));
        }
        for (std::size_t at = whole; at < total; ++at) {
            float value;
            std::memcpy(&value, input.data() + 4 * at, 4);
            const std::uint32_t word = ByteSwapped(std::bit_cast<std::uint32_t>(value * scale));
            std::memcpy(output.data() + 4 * at, &word, 4);
        }
    }
};

} // namespace
