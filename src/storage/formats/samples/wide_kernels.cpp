#include "storage/formats/samples/wide_kernels.h"

#include "storage/formats/samples/sample_kernels.h"

using Wide = Batches<xsimd::avx2>;

void DecodeIbmWordsWide(ByteSpan input, std::span<std::uint8_t> output)
{
    Wide::DecodeIbmWords(input, output);
}

void EncodeIbmWordsWide(ByteSpan input, std::span<std::uint8_t> output, float scale, std::uint32_t keep, bool scaled)
{
    scaled ? Wide::EncodeIbmWords<true>(input, output, scale, keep)
           : Wide::EncodeIbmWords<false>(input, output, scale, keep);
}

void EncodeIeeeWordsWide(ByteSpan input, std::span<std::uint8_t> output, float scale)
{
    Wide::EncodeIeeeWords(input, output, scale);
}
