#include "storage/formats/samples/sample_conversion.h"

#include "platform/bytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "SEG-2 samples are stored as they lie in memory");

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

// IBM words as they lie in memory, the exponent byte first, to native floats, a block at a time so that the compiler
// takes several samples in one instruction. Converting the fraction to a float normalises it (24 bits fit exactly), and
// the IBM exponent is added to the float's own. A result below the normal range, which seismic samples do not reach,
// sends its block word by word through FromIbm. The two buffers may be the same one.
void DecodeIbmWords(ByteSpan input, std::span<std::uint8_t> output)
{
    constexpr std::size_t kBlock = 256;
    std::array<std::uint32_t, kBlock> words;
    std::array<float, kBlock> fractions;
    std::array<std::uint32_t, kBlock> results;
    const std::size_t total = std::min(input.size(), output.size()) / 4;
    for (std::size_t start = 0; start < total; start += kBlock) {
        const std::size_t count = std::min(total - start, kBlock);
        std::memcpy(words.data(), input.data() + 4 * start, 4 * count);
        // The three fraction bytes, most significant first in memory; masks and shifts, which SSE2 has for every lane.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t word = words[i];
            fractions[i] = static_cast<float>(
                static_cast<std::int32_t>((word & 0xFF00u) << 8 | (word >> 8 & 0xFF00u) | word >> 24));
        }
        std::memcpy(results.data(), fractions.data(), 4 * count);
        std::uint32_t belowNormal = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t word = words[i];
            const bool zero = (word & 0xFFFFFF00u) == 0;
            const std::int32_t shift = 4 * static_cast<std::int32_t>(word & 0x7F) - 280;
            const std::int32_t exponent = static_cast<std::int32_t>(results[i] >> 23) + shift;
            std::uint32_t magnitude = results[i] + (static_cast<std::uint32_t>(shift) << 23);
            magnitude = exponent >= 255 ? kIeeeInfinity : magnitude;
            belowNormal |= static_cast<std::uint32_t>(exponent <= 0) & static_cast<std::uint32_t>(!zero);
            results[i] = zero ? 0u : (word & 0x80u) << 24 | magnitude;
        }
        if (belowNormal != 0)
            for (std::size_t i = 0; i < count; ++i)
                results[i] = std::bit_cast<std::uint32_t>(FromIbm(ByteSwapped(words[i])));
        std::memcpy(output.data() + 4 * start, results.data(), 4 * count);
    }
}

std::int32_t Round(float value)
{
    using Limits = std::numeric_limits<std::int32_t>;
    if (std::isnan(value))
        return 0;
    const double rounded = value + std::copysign(0.5, value);
    return static_cast<std::int32_t>(std::clamp<double>(rounded, Limits::min(), Limits::max()));
}

// Applies a conversion to each 32-bit word. The two buffers may be the same one.
template <class From, class Convert>
void ConvertWords(ByteSpan input, std::span<std::uint8_t> output, Convert convert)
{
    const std::size_t size = std::min(input.size(), output.size()) / 4 * 4;
    for (std::size_t at = 0; at < size; at += 4) {
        From word;
        std::memcpy(&word, input.data() + at, 4);
        const auto converted = convert(word);
        static_assert(sizeof word == 4 && sizeof converted == 4);
        std::memcpy(output.data() + at, &converted, 4);
    }
}

template <class Decode>
void DecodeScaled(ByteSpan bytes, std::span<float> samples, float scale, Decode decode)
{
    if (scale == 0.0f)
        std::ranges::fill(samples, 0.0f);
    else
        ConvertWords<std::uint32_t>(bytes, SampleBytes(samples),
                                    [=](std::uint32_t word) { return decode(ByteSwapped(word)) / scale; });
}

} // namespace

void ConvertFloatToIbm(std::span<const float> samples, std::span<std::uint8_t> bytes, float scale)
{
    ConvertWords<float>(SampleBytes(samples), bytes,
                        [=](float value) { return ByteSwapped(ToIbm(value * scale) & ~1u); });
}

void ConvertFloatToIeeeBigEndian(std::span<const float> samples, std::span<std::uint8_t> bytes, float scale)
{
    ConvertWords<float>(SampleBytes(samples), bytes,
                        [=](float value) { return ByteSwapped(std::bit_cast<std::uint32_t>(value * scale)); });
}

void ConvertIbmToFloat(ByteSpan bytes, std::span<float> samples, float scale)
{
    if (scale == 0.0f) {
        std::ranges::fill(samples, 0.0f);
        return;
    }
    DecodeIbmWords(bytes, SampleBytes(samples));
    if (scale != 1.0f)
        std::ranges::transform(samples, samples.begin(), [=](float value) { return value / scale; });
}

void ConvertIbmToFloatUnscaled(ByteSpan bytes, std::span<float> samples)
{
    DecodeIbmWords(bytes, SampleBytes(samples));
}

void ConvertIeeeBigEndianToFloat(ByteSpan bytes, std::span<float> samples, float scale)
{
    DecodeScaled(bytes, samples, scale, [](std::uint32_t word) { return std::bit_cast<float>(word); });
}

void ConvertFloatToIbmInPlace(std::span<std::uint8_t> words)
{
    ConvertWords<float>(words, words, [](float value) { return ByteSwapped(ToIbm(value)); });
}

void ConvertIbmToFloatInPlace(std::span<std::uint8_t> words)
{
    DecodeIbmWords(words, words);
}

void ConvertIntToFloat(std::span<std::uint8_t> words)
{
    ConvertWords<std::int32_t>(words, words, [](std::int32_t value) { return static_cast<float>(value); });
}

void RoundSamples(std::span<std::uint8_t> words)
{
    ConvertWords<float>(words, words, [](float value) { return Round(value); });
}

void SwapBytes32(std::span<std::uint8_t> words)
{
    ConvertWords<std::uint32_t>(words, words, [](std::uint32_t word) { return ByteSwapped(word); });
}

void UnpackSeg2Format3(ByteSpan bytes, std::span<float> samples)
{
    ByteReader in(bytes);
    unsigned exponents = 0;
    for (std::size_t i = 0; i < samples.size(); ++i, exponents >>= 4) {
        if (i % 4 == 0)
            exponents = in.U16();
        samples[i] = static_cast<float>(in.I16() * (1 << (exponents & 0xF)));
    }
}
