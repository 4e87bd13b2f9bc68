#include "storage/formats/samples/sample_conversion.h"

#include "platform/bytes.h"
#include "storage/formats/samples/sample_kernels.h"
#include "storage/formats/samples/wide_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "SEG-2 samples are stored as they lie in memory");

namespace {

// The vector units of every x86-64 processor, and the wider ones of most since 2013, which the second unit uses.
using Baseline = Batches<xsimd::sse2>;
const bool kWide = __builtin_cpu_supports("avx2");

void DecodeIbmWords(ByteSpan input, std::span<std::uint8_t> output)
{
    kWide ? DecodeIbmWordsWide(input, output) : Baseline::DecodeIbmWords(input, output);
}

template <bool kScaled>
void EncodeIbmWords(ByteSpan input, std::span<std::uint8_t> output, float scale, std::uint32_t keep)
{
    kWide ? EncodeIbmWordsWide(input, output, scale, keep, kScaled)
          : Baseline::EncodeIbmWords<kScaled>(input, output, scale, keep);
}

void EncodeIeeeWords(ByteSpan input, std::span<std::uint8_t> output, float scale)
{
    kWide ? EncodeIeeeWordsWide(input, output, scale) : Baseline::EncodeIeeeWords(input, output, scale);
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
    EncodeIbmWords<true>(SampleBytes(samples), bytes, scale, ~1u);
}

void ConvertFloatToIeeeBigEndian(std::span<const float> samples, std::span<std::uint8_t> bytes, float scale)
{
    EncodeIeeeWords(SampleBytes(samples), bytes, scale);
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

void ConvertFloatToIbmUnscaled(std::span<const float> samples, std::span<std::uint8_t> bytes)
{
    EncodeIbmWords<false>(SampleBytes(samples), bytes, 1.0f, ~0u);
}

void ConvertFloatToIbmInPlace(std::span<std::uint8_t> words)
{
    EncodeIbmWords<false>(words, words, 1.0f, ~0u);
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
