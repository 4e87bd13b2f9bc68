#pragma once

// Between native floats and the forms in which files store samples. The floats give the count; the bytes hold four for
// each. Nothing here allocates. IBM floats are big-endian, and bits that do not fit are dropped in both directions.

#include <cstddef>
#include <cstdint>
#include <span>

// Writers multiply by the scale. ConvertFloatToIbm clears the lowest bit of the fraction.
void ConvertFloatToIbm(std::span<const float> samples, std::span<std::uint8_t> bytes, float scale);
void ConvertFloatToIeeeBigEndian(std::span<const float> samples, std::span<std::uint8_t> bytes, float scale);

// Readers divide by the scale; a scale of 0 gives zeros.
void ConvertIbmToFloat(std::span<const std::uint8_t> bytes, std::span<float> samples, float scale);
void ConvertIeeeBigEndianToFloat(std::span<const std::uint8_t> bytes, std::span<float> samples, float scale);
// As the in-place form, from a buffer of its own.
void ConvertIbmToFloatUnscaled(std::span<const std::uint8_t> bytes, std::span<float> samples);

// As the in-place form, into a buffer of its own.
void ConvertFloatToIbmUnscaled(std::span<const float> samples, std::span<std::uint8_t> bytes);

// In place and unscaled, over a buffer of 32-bit words.
void ConvertFloatToIbmInPlace(std::span<std::uint8_t> words);
void ConvertIbmToFloatInPlace(std::span<std::uint8_t> words);
void ConvertIntToFloat(std::span<std::uint8_t> words);
// Floats to the nearest integers, halves away from zero; what does not fit saturates.
void RoundSamples(std::span<std::uint8_t> words);
void SwapBytes32(std::span<std::uint8_t> words);

// SEG-2's 20-bit form: four samples in ten bytes. Samples for which the bytes run out become 0.
constexpr std::size_t Seg2Format3Size(std::size_t samples)
{
    return samples * 5 / 2;
}
void UnpackSeg2Format3(std::span<const std::uint8_t> bytes, std::span<float> samples);

inline std::span<std::uint8_t> SampleBytes(std::span<float> samples)
{
    return {reinterpret_cast<std::uint8_t*>(samples.data()), samples.size_bytes()};
}

inline std::span<const std::uint8_t> SampleBytes(std::span<const float> samples)
{
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()};
}
