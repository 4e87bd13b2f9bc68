#include "platform/bytes.h"
#include "storage/formats/samples/sample_conversion.h"

#include <gmock/gmock.h>

#include <cstring>
#include <numeric>
#include <random>

using testing::ElementsAre;

namespace {

std::uint32_t ToIbm(float value, bool scaled)
{
    if (scaled)
        ConvertFloatToIbm({&value, 1}, SampleBytes(std::span(&value, 1)), 1);
    else
        ConvertFloatToIbmInPlace(SampleBytes(std::span(&value, 1)));
    return ByteSwapped(std::bit_cast<std::uint32_t>(value));
}

float FromIbm(std::uint32_t ibm, float scale = 1)
{
    float value = -1;
    ConvertIbmToFloat(ByteWriter(std::endian::big).U32(ibm).Data(), {&value, 1}, scale);
    return value;
}

} // namespace

TEST(SampleConversion, KnownIbmValues)
{
    for (const auto& [value, ibm] :
         {std::pair{1.0f, 0x41100000u}, {-118.625f, 0xC276A000}, {0.5f, 0x40800000}, {0.0f, 0}}) {
        EXPECT_EQ(ToIbm(value, false), ibm);
        EXPECT_EQ(FromIbm(ibm), value);
    }
    EXPECT_EQ(ToIbm(-0.0f, true), 0u);
    EXPECT_EQ(ToIbm(16777215, false), 0x46FFFFFFu);
    EXPECT_EQ(ToIbm(16777215, true), 0x46FFFFFEu);
    EXPECT_EQ(FromIbm(0x40000000), 0);
    EXPECT_EQ(FromIbm(0x7FFFFFFF), std::numeric_limits<float>::infinity());
    EXPECT_EQ(FromIbm(0x41100000, 4), 0.25f);
    EXPECT_EQ(FromIbm(0x41100000, 0), 0);
}

TEST(SampleConversion, AnyIbmWordIsItsDefinitionTruncated)
{
    // Decoded many at a time, as the readers do: first words whose values all lie in the normal range or beyond it,
    // then any words, so that zeros, infinities and values below the normal range share blocks with the others.
    std::mt19937 random(1);
    std::vector<std::uint32_t> words;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t exponent = i < 10000 ? 39 + random() % 89 : random() % 128;
        words.push_back((random() & 0x80000000) | exponent << 24 | (random() & 0xFFFFFF) >> i % 24);
    }
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t word : words)
        bytes.insert(bytes.end(),
                     {std::uint8_t(word >> 24), std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word)});
    std::vector<float> decoded(words.size());
    ConvertIbmToFloat(bytes, decoded, 1);
    ConvertIbmToFloatInPlace(bytes);

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t ibm = words[i];
        const double exact = std::ldexp(ibm & 0xFFFFFF, 4 * (static_cast<int>(ibm >> 24 & 0x7F) - 64) - 24);
        const float value = std::abs(decoded[i]);
        // A zero fraction is a plain zero, whatever the sign bit says.
        if ((ibm & 0xFFFFFF) == 0) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(decoded[i]), 0u) << std::hex << ibm;
        } else if (value != 0) {
            ASSERT_EQ(std::signbit(decoded[i]), (ibm & 0x80000000) != 0) << std::hex << ibm;
        }
        ASSERT_EQ(std::memcmp(&decoded[i], &bytes[4 * i], 4), 0) << "in place " << std::hex << ibm;
        if (exact > std::numeric_limits<float>::max()) {
            ASSERT_EQ(value, INFINITY) << std::hex << ibm;
            continue;
        }
        ASSERT_TRUE(value <= exact && exact < std::nextafter(value, INFINITY)) << std::hex << ibm;
        if (std::isnormal(value)) {
            ASSERT_EQ(FromIbm(ToIbm(value, false)), value);
        }
    }
}

TEST(SampleConversion, AnyFloatEncodesToItsIbmTruncation)
{
    // Encoded many at a time, as the writers do, so that the last few go the way of a trace's tail: any bit pattern
    // of a finite float, zeros and values below the normal range among them.
    std::mt19937 random(2);
    std::vector<float> values;
    while (values.size() < 20003)
        if (const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random())); std::isfinite(value))
            values.push_back(values.size() % 7 == 0 ? value * 0 : values.size() % 11 == 0 ? value * 1e-38f : value);
    std::vector<std::uint8_t> bytes(4 * values.size()), scaled(bytes.size());
    std::memcpy(bytes.data(), values.data(), bytes.size());
    ConvertFloatToIbmInPlace(bytes);
    ConvertFloatToIbm(values, scaled, 0.5f);

    // A normal value is a hexadecimal fraction of 24 bits, truncated, and a power of 16 that leaves it at least 1/16.
    const auto definition = [](float value) -> std::uint32_t {
        if (!std::isnormal(value))
            return 0;
        int power = 0;
        std::frexp(value, &power);
        const int hex = power >= 0 ? (power + 3) / 4 : -((-power) / 4);
        const auto fraction =
            static_cast<std::uint32_t>(std::ldexp(std::abs(static_cast<double>(value)), 24 - 4 * hex));
        return (std::signbit(value) ? 0x80000000u : 0) | static_cast<std::uint32_t>(hex + 64) << 24 | fraction;
    };
    const auto word = [](const std::vector<std::uint8_t>& from, std::size_t i) {
        return ByteReader(std::span(from).subspan(4 * i, 4), std::endian::big).U32();
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(word(bytes, i), definition(values[i])) << values[i];
        ASSERT_EQ(word(scaled, i), definition(values[i] * 0.5f) & ~1u) << values[i];
    }
}

TEST(SampleConversion, IeeeWordsAreBigEndianAndScaled)
{
    std::vector<float> values(13);
    std::iota(values.begin(), values.end(), -6.5f);
    std::vector<std::uint8_t> bytes(4 * values.size());
    ConvertFloatToIeeeBigEndian(values, bytes, 4);
    std::vector<float> back(values.size());
    ConvertIeeeBigEndianToFloat(bytes, back, 4);
    EXPECT_EQ(back, values);
    EXPECT_EQ(ByteReader(bytes, std::endian::big).F32(), -26.0f);
}

TEST(SampleConversion, Integers)
{
    std::vector<float> samples{-2.5f, 2.5f, 0.49999997f, 1e20f, NAN};
    RoundSamples(SampleBytes(std::span(samples)));
    ConvertIntToFloat(SampleBytes(std::span(samples)));
    EXPECT_THAT(samples, ElementsAre(-3, 3, 0, 2147483648.0f, 0));

    UnpackSeg2Format3(ByteWriter().U16(0x4321).I16(1).I16(-1).I16(2).I16(-2).U16(15).I16(-32768).Data(), samples);
    EXPECT_THAT(samples, ElementsAre(2, -4, 16, -32, -1073741824.0f));
}
