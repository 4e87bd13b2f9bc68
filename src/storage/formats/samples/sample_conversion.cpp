// The sample conversions between native floats and the files' words, a vector of samples at a time through Highway,
// compiled for each instruction set and chosen when the program starts.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "storage/formats/samples/sample_conversion.cpp"
#include <hwy/foreach_target.h> // includes this file once for each instruction set

#include <hwy/highway.h>

#ifndef STORAGE_SAMPLE_CONVERSION_SHARED
#define STORAGE_SAMPLE_CONVERSION_SHARED

#include "storage/formats/samples/sample_conversion.h"

#include "platform/bytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "SEG-2 samples are stored as they lie in memory");

namespace sample_words {

constexpr std::uint32_t kSignBit = 0x80000000;
constexpr std::uint32_t kIeeeFraction = 0x007FFFFF;
constexpr std::uint32_t kIeeeImpliedOne = 0x00800000;
constexpr std::uint32_t kIeeeInfinity = 0x7F800000;
constexpr std::uint32_t kIbmFraction = 0x00FFFFFF;

// One IBM word, as a number, to a float, below the normal range too.
inline float FromIbm(std::uint32_t ibm)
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

} // namespace sample_words

#endif // STORAGE_SAMPLE_CONVERSION_SHARED

HWY_BEFORE_NAMESPACE();
namespace sample_words {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Highway's unaligned loads and stores copy bytes, so a buffer needs no alignment; the input and output may be the same
// buffer.
template <class D>
[[gnu::always_inline]] inline hn::Vec<D> LoadWords(D d, const std::uint8_t* at)
{
    return hn::LoadU(d, reinterpret_cast<const std::uint32_t*>(at));
}

template <class D>
[[gnu::always_inline]] inline void StoreWords(D d, hn::Vec<D> words, std::uint8_t* at)
{
    hn::StoreU(words, d, reinterpret_cast<std::uint32_t*>(at));
}

// Between the byte orders: each word's four bytes in turn, by one shuffle within each 16 bytes of a vector; where
// there are no vectors, with masks and shifts.
template <class D>
[[gnu::always_inline]] inline hn::Vec<D> SwapBytes(D d, hn::Vec<D> word)
{
#if HWY_TARGET == HWY_SCALAR
    const auto middle = hn::Set(d, 0xFF00u);
    return hn::Or(hn::Or(hn::ShiftLeft<24>(word), hn::ShiftLeft<8>(hn::And(word, middle))),
                  hn::Or(hn::And(hn::ShiftRight<8>(word), middle), hn::ShiftRight<24>(word)));
#else
    const hn::Repartition<std::uint8_t, D> bytes;
    // Word i of each 16 bytes takes its bytes from 4i + 3, 4i + 2, 4i + 1 and 4i.
    const auto slot = hn::And(hn::Iota(d, 0), hn::Set(d, 3u));
    const auto from = hn::Add(hn::Set(d, 0x00010203u), hn::Mul(slot, hn::Set(d, 0x04040404u)));
    return hn::BitCast(d, hn::TableLookupBytes(hn::BitCast(bytes, word), hn::BitCast(bytes, from)));
#endif
}

// Runs a kernel over whole vectors of words, the last few padded to a vector of their own, so that every word goes
// through the same instructions.
template <class Kernel>
[[gnu::always_inline]] inline void EachWord(const std::uint8_t* input, std::uint8_t* output, std::size_t words,
                                            Kernel kernel)
{
    const hn::ScalableTag<std::uint32_t> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t at = 0;
    for (; at + lanes <= words; at += lanes)
        kernel(d, input + 4 * at, output + 4 * at);
    if (at == words)
        return;
    alignas(HWY_MAX_BYTES) std::array<std::uint8_t, HWY_MAX_BYTES> in{}, out{};
    const std::size_t rest = 4 * (words - at);
    std::memcpy(in.data(), input + 4 * at, rest);
    kernel(d, in.data(), out.data());
    std::memcpy(output + 4 * at, out.data(), rest);
}

// IBM words as they lie in memory, the exponent byte first, to native floats. Converting the fraction to a float
// normalises it (24 bits fit exactly), and the IBM exponent is added to the float's own. A result below the normal
// range, which seismic samples do not reach, sends its vector word by word through FromIbm.
void DecodeIbm(const std::uint8_t* input, std::uint8_t* output, std::size_t words)
{
    EachWord(input, output, words, [=](auto d, const std::uint8_t* from, std::uint8_t* to) {
        const hn::RebindToSigned<decltype(d)> di;
        const hn::RebindToFloat<decltype(d)> df;
        const auto word = LoadWords(d, from);
        // The three fraction bytes, most significant first in memory.
        const auto middle = hn::Set(d, 0xFF00u);
        const auto fraction = hn::BitCast(
            di, hn::Or(hn::Or(hn::ShiftLeft<8>(hn::And(word, middle)), hn::And(hn::ShiftRight<8>(word), middle)),
                       hn::ShiftRight<24>(word)));
        const auto normalised = hn::BitCast(di, hn::ConvertTo(df, fraction));
        const auto shift =
            hn::Sub(hn::ShiftLeft<2>(hn::BitCast(di, hn::And(word, hn::Set(d, 0x7Fu)))), hn::Set(di, 280));
        const auto exponent = hn::Add(hn::ShiftRight<23>(normalised), shift);
        const auto magnitude =
            hn::IfThenElse(hn::Gt(exponent, hn::Set(di, 254)), hn::Set(di, static_cast<std::int32_t>(kIeeeInfinity)),
                           hn::Add(normalised, hn::ShiftLeft<23>(shift)));
        const auto zero = hn::Eq(fraction, hn::Zero(di));
        const auto sign = hn::BitCast(di, hn::ShiftLeft<24>(hn::And(word, hn::Set(d, 0x80u))));
        const auto result = hn::IfThenZeroElse(zero, hn::Or(sign, magnitude));
        if (hn::AllFalse(di, hn::AndNot(zero, hn::Lt(exponent, hn::Set(di, 1))))) {
            StoreWords(d, hn::BitCast(d, result), to);
            return;
        }
        std::array<std::uint32_t, hn::MaxLanes(decltype(d)())> each;
        hn::StoreU(word, d, each.data());
        for (std::size_t lane = 0; lane < hn::Lanes(d); ++lane)
            each[lane] = std::bit_cast<std::uint32_t>(FromIbm(ByteSwapped(each[lane])));
        StoreWords(d, hn::LoadU(d, each.data()), to);
    });
}

// Floats, multiplied by the scale where `scaled` says so, to IBM words in file order, each ANDed with `keep` before it
// is swapped. Zero and values below the normal range become all zero bits: readers that do not normalise take
// 40 00 00 00 for a small number. The fraction is the float's significand shifted right by 0 to 3 bits, a different
// shift in each lane, which drops the bits that a hexadecimal exponent cannot keep.
void EncodeIbm(const std::uint8_t* input, std::uint8_t* output, std::size_t words, float scale, std::uint32_t keep,
               bool scaled)
{
    EachWord(input, output, words, [=](auto d, const std::uint8_t* from, std::uint8_t* to) {
        const hn::RebindToFloat<decltype(d)> df;
        auto bits = LoadWords(d, from);
        if (scaled)
            bits = hn::BitCast(d, hn::Mul(hn::BitCast(df, bits), hn::Set(df, scale)));
        const auto exponent = hn::And(hn::ShiftRight<23>(bits), hn::Set(d, 0xFFu));
        const auto powerOfTwo = hn::Add(exponent, hn::Set(d, 130u));
        const auto shift = hn::And(hn::Sub(hn::Zero(d), powerOfTwo), hn::Set(d, 3u));
        const auto significand = hn::Or(hn::And(bits, hn::Set(d, kIeeeFraction)), hn::Set(d, kIeeeImpliedOne));
        const auto fraction = hn::Shr(significand, shift);
        const auto ibm = hn::Or(hn::Or(hn::And(bits, hn::Set(d, kSignBit)),
                                       hn::ShiftLeft<24>(hn::ShiftRight<2>(hn::Add(powerOfTwo, hn::Set(d, 3u))))),
                                fraction);
        const auto kept = hn::And(hn::IfThenZeroElse(hn::Eq(exponent, hn::Zero(d)), ibm), hn::Set(d, keep));
        StoreWords(d, SwapBytes(d, kept), to);
    });
}

// Floats, multiplied by the scale, to IEEE words in file order.
void EncodeIeee(const std::uint8_t* input, std::uint8_t* output, std::size_t words, float scale)
{
    EachWord(input, output, words, [=](auto d, const std::uint8_t* from, std::uint8_t* to) {
        const hn::RebindToFloat<decltype(d)> df;
        const auto value = hn::Mul(hn::BitCast(df, LoadWords(d, from)), hn::Set(df, scale));
        StoreWords(d, SwapBytes(d, hn::BitCast(d, value)), to);
    });
}

} // namespace HWY_NAMESPACE
} // namespace sample_words
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace sample_words {
HWY_EXPORT(DecodeIbm);
HWY_EXPORT(EncodeIbm);
HWY_EXPORT(EncodeIeee);
} // namespace sample_words

namespace {

std::size_t WordsOf(ByteSpan input, std::span<std::uint8_t> output)
{
    return std::min(input.size(), output.size()) / 4;
}

void DecodeIbmWords(ByteSpan input, std::span<std::uint8_t> output)
{
    HWY_DYNAMIC_DISPATCH(sample_words::DecodeIbm)(input.data(), output.data(), WordsOf(input, output));
}

void EncodeIbmWords(ByteSpan input, std::span<std::uint8_t> output, float scale, std::uint32_t keep, bool scaled)
{
    HWY_DYNAMIC_DISPATCH(sample_words::EncodeIbm)
    (input.data(), output.data(), WordsOf(input, output), scale, keep, scaled);
}

void EncodeIeeeWords(ByteSpan input, std::span<std::uint8_t> output, float scale)
{
    HWY_DYNAMIC_DISPATCH(sample_words::EncodeIeee)(input.data(), output.data(), WordsOf(input, output), scale);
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
    EncodeIbmWords(SampleBytes(samples), bytes, scale, ~1u, true);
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
    EncodeIbmWords(SampleBytes(samples), bytes, 1.0f, ~0u, false);
}

void ConvertFloatToIbmInPlace(std::span<std::uint8_t> words)
{
    EncodeIbmWords(words, words, 1.0f, ~0u, false);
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

#endif // HWY_ONCE
