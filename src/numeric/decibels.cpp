// The decibels of a spectrum, a vector of bins at a time through Highway's vectors and logarithm, compiled for each
// instruction set and chosen when the program starts.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numeric/decibels.cpp"
#include <hwy/foreach_target.h> // includes this file once for each instruction set

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#ifndef NUMERIC_DECIBELS_SHARED
#define NUMERIC_DECIBELS_SHARED

#include "numeric/spectrum.h"

#include <cmath>
#include <cstddef>
#include <limits>

#endif // NUMERIC_DECIBELS_SHARED

HWY_BEFORE_NAMESPACE();
namespace numeric_decibels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// 20 log10 of the amplitudes of Lanes(d) bins, whose real and imaginary parts are interleaved, times `scale`. The
// amplitude is the larger part times sqrt(1 + r^2), r being the smaller part over the larger, which neither overflows
// nor underflows where the parts themselves do not.
template <class D>
[[gnu::always_inline]] inline void DecibelsAt(D d, const float* pairs, hn::Vec<D> scale, float* out)
{
    using V = hn::Vec<D>;
    const V one = hn::Set(d, 1.0f);
    V re, im;
    hn::LoadInterleaved2(d, pairs, re, im);
    const V a = hn::Abs(re), b = hn::Abs(im);
    const V larger = hn::Max(a, b), smaller = hn::Min(a, b);
    const auto silent = hn::Eq(larger, hn::Zero(d));
    const V ratio = hn::Div(smaller, hn::IfThenElse(silent, one, larger));
    const V amplitude = hn::Mul(hn::Mul(larger, scale), hn::Sqrt(hn::MulAdd(ratio, ratio, one)));
    const V decibels = hn::Mul(hn::Set(d, 20.0f), hn::Log10(d, amplitude));
    hn::StoreU(hn::IfThenElse(silent, hn::Set(d, -std::numeric_limits<float>::infinity()), decibels), d, out);
}

void SpectrumDecibels(const float* pairs, std::size_t bins, float scale, float* out)
{
    const hn::ScalableTag<float> d;
    const hn::CappedTag<float, 1> single;
    std::size_t k = 0;
    for (; k + hn::Lanes(d) <= bins; k += hn::Lanes(d))
        DecibelsAt(d, pairs + 2 * k, hn::Set(d, scale), out + k);
    for (; k < bins; ++k)
        DecibelsAt(single, pairs + 2 * k, hn::Set(single, scale), out + k);
}

} // namespace HWY_NAMESPACE
} // namespace numeric_decibels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace numeric_decibels {
HWY_EXPORT(SpectrumDecibels);
} // namespace numeric_decibels

void AmplitudeDecibels(std::span<const float> pairs, float scale, std::span<float> out)
{
    HWY_DYNAMIC_DISPATCH(numeric_decibels::SpectrumDecibels)(pairs.data(), pairs.size() / 2, scale, out.data());
}

#endif // HWY_ONCE
