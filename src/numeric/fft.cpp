// A self-sorting radix-4 transform. Real and imaginary parts lie in separate arrays and every pass writes to a second
// pair of arrays, so there is no bit reversal and each inner loop runs over neighbouring values in vector registers.
// The loops are written once over Highway's vectors and compiled for each instruction set, the best of which is chosen
// when the program starts.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numeric/fft.cpp"
#include <hwy/foreach_target.h> // includes this file once for each instruction set

#include <hwy/highway.h>

#ifndef NUMERIC_FFT_SHARED
#define NUMERIC_FFT_SHARED

#include "numeric/fft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace numeric_fft {

template <class T>
struct Split {
    T* re;
    T* im;

    // A forward transform with the two parts exchanged is the inverse transform.
    Split Exchanged() const { return {im, re}; }
};

// exp(+2 pi i k multiple / period) for k below count.
template <class T>
struct Twiddles {
    Twiddles(std::size_t count, std::size_t multiple, std::size_t period) : re(count), im(count)
    {
        for (std::size_t k = 0; k < count; ++k) {
            const double angle = 2 * std::numbers::pi * static_cast<double>(k * multiple) / static_cast<double>(period);
            re[k] = static_cast<T>(std::cos(angle));
            im[k] = static_cast<T>(std::sin(angle));
        }
    }

    std::vector<T> re, im;
};

// The factors for n complex values, or 2n real ones.
template <class T>
struct Tables {
    explicit Tables(std::size_t n) : w1(n / 4, 1, n), w2(n / 4, 2, n), w3(n / 4, 3, n), real(n, 1, 2 * n) {}

    static const Tables& For(std::size_t n)
    {
        constexpr int kLengths = 64;
        static std::array<std::once_flag, kLengths> built;
        static std::array<std::unique_ptr<const Tables>, kLengths> tables;
        const auto slot = static_cast<std::size_t>(std::countr_zero(n));
        std::call_once(built[slot], [&] { tables[slot] = std::make_unique<const Tables>(n); });
        return *tables[slot];
    }

    Twiddles<T> w1, w2, w3, real;
};

// The calling thread's two pairs of arrays.
template <class T>
struct Workspace {
    explicit Workspace(std::size_t n)
    {
        // Arrays a power of two apart would compete for the same cache lines.
        const std::size_t pitch = n + 320 / sizeof(T);
        thread_local std::vector<T> memory;
        if (memory.size() < 4 * pitch)
            memory.resize(4 * pitch);
        values = {memory.data(), memory.data() + pitch};
        spare = {memory.data() + 2 * pitch, memory.data() + 3 * pitch};
    }

    Split<T> values, spare;
};

enum class Samples { Complex, Real };

} // namespace numeric_fft

#endif // NUMERIC_FFT_SHARED

HWY_BEFORE_NAMESPACE();
namespace numeric_fft {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class V>
struct Rotation {
    V re, im;
};

// The four outputs of a butterfly, the last three rotated by their factors. Named values rather than arrays, so that
// they stay in registers.
template <class V>
struct Quad {
    V re0, im0, re1, im1, re2, im2, re3, im3;
};

template <class V>
[[gnu::always_inline]] inline void Turn(V& re, V& im, const Rotation<V>& w)
{
    const V turnedRe = hn::Sub(hn::Mul(re, w.re), hn::Mul(im, w.im));
    im = hn::Add(hn::Mul(re, w.im), hn::Mul(im, w.re));
    re = turnedRe;
}

template <class D, class T, class V = hn::Vec<D>>
[[gnu::always_inline]] inline Quad<V> Butterfly(D d, Split<T> x, std::size_t in, std::size_t gap, const Rotation<V>& w1,
                                                const Rotation<V>& w2, const Rotation<V>& w3)
{
    using hn::Add, hn::Sub, hn::LoadU;
    const std::size_t a = in, b = a + gap, c = b + gap, e = c + gap;
    const V aRe = LoadU(d, x.re + a), aIm = LoadU(d, x.im + a);
    const V bRe = LoadU(d, x.re + b), bIm = LoadU(d, x.im + b);
    const V cRe = LoadU(d, x.re + c), cIm = LoadU(d, x.im + c);
    const V eRe = LoadU(d, x.re + e), eIm = LoadU(d, x.im + e);
    const V evenSumRe = Add(aRe, cRe), evenSumIm = Add(aIm, cIm);
    const V evenDiffRe = Sub(aRe, cRe), evenDiffIm = Sub(aIm, cIm);
    const V oddSumRe = Add(bRe, eRe), oddSumIm = Add(bIm, eIm);
    const V oddDiffRe = Sub(bRe, eRe), oddDiffIm = Sub(bIm, eIm);
    Quad<V> y{Add(evenSumRe, oddSumRe),   Add(evenSumIm, oddSumIm),  Sub(evenDiffRe, oddDiffIm),
              Add(evenDiffIm, oddDiffRe), Sub(evenSumRe, oddSumRe),  Sub(evenSumIm, oddSumIm),
              Add(evenDiffRe, oddDiffIm), Sub(evenDiffIm, oddDiffRe)};
    Turn(y.re1, y.im1, w1);
    Turn(y.re2, y.im2, w2);
    Turn(y.re3, y.im3, w3);
    return y;
}

// Splits each of `stride` interleaved transforms into four, Lanes(d) of them at a time: `stride` is a multiple of it.
template <class D, class T>
void Radix4Pass(D d, const Tables<T>& tables, std::size_t n, std::size_t stride, Split<T> x, Split<T> y)
{
    using hn::Set, hn::StoreU;
    using V = hn::Vec<D>;
    const std::size_t gap = n / 4;
    for (std::size_t k = 0; k < gap; k += stride) {
        const Rotation<V> w1{Set(d, tables.w1.re[k]), Set(d, tables.w1.im[k])};
        const Rotation<V> w2{Set(d, tables.w2.re[k]), Set(d, tables.w2.im[k])};
        const Rotation<V> w3{Set(d, tables.w3.re[k]), Set(d, tables.w3.im[k])};
        T *re = y.re + 4 * k, *im = y.im + 4 * k;
        for (std::size_t q = 0; q < stride; q += hn::Lanes(d)) {
            const Quad<V> out = Butterfly(d, x, k + q, gap, w1, w2, w3);
            StoreU(out.re0, d, re + q);
            StoreU(out.im0, d, im + q);
            StoreU(out.re1, d, re + q + stride);
            StoreU(out.im1, d, im + q + stride);
            StoreU(out.re2, d, re + q + 2 * stride);
            StoreU(out.im2, d, im + q + 2 * stride);
            StoreU(out.re3, d, re + q + 3 * stride);
            StoreU(out.im3, d, im + q + 3 * stride);
        }
    }
}

// The first pass, in which each of Lanes(d) neighbouring butterflies has factors of its own and writes its four
// outputs side by side. n / 4 is a multiple of Lanes(d).
template <class D, class T>
void FirstRadix4Pass(D d, const Tables<T>& tables, std::size_t n, Split<T> x, Split<T> y)
{
    using hn::LoadU;
    using V = hn::Vec<D>;
    const std::size_t gap = n / 4;
    for (std::size_t k = 0; k < gap; k += hn::Lanes(d)) {
        const Rotation<V> w1{LoadU(d, tables.w1.re.data() + k), LoadU(d, tables.w1.im.data() + k)};
        const Rotation<V> w2{LoadU(d, tables.w2.re.data() + k), LoadU(d, tables.w2.im.data() + k)};
        const Rotation<V> w3{LoadU(d, tables.w3.re.data() + k), LoadU(d, tables.w3.im.data() + k)};
        const Quad<V> out = Butterfly(d, x, k, gap, w1, w2, w3);
        hn::StoreInterleaved4(out.re0, out.re1, out.re2, out.re3, d, y.re + 4 * k);
        hn::StoreInterleaved4(out.im0, out.im1, out.im2, out.im3, d, y.im + 4 * k);
    }
}

template <class T>
void Radix2Pass(T* part, std::size_t half)
{
    const hn::ScalableTag<T> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t k = 0;
    for (; k + lanes <= half; k += lanes) {
        const auto a = hn::LoadU(d, part + k), b = hn::LoadU(d, part + k + half);
        hn::StoreU(hn::Add(a, b), d, part + k);
        hn::StoreU(hn::Sub(a, b), d, part + k + half);
    }
    for (; k < half; ++k) {
        const T a = part[k], b = part[k + half];
        part[k] = a + b;
        part[k + half] = a - b;
    }
}

// One pass at `stride`, with vectors as wide as the stride allows.
template <class T>
void Radix4Pass(const Tables<T>& tables, std::size_t n, std::size_t stride, Split<T> x, Split<T> y)
{
    const hn::ScalableTag<T> full;
    const hn::CappedTag<T, 4> four;
    const hn::CappedTag<T, 1> one;
    if (stride % hn::Lanes(full) == 0)
        Radix4Pass(full, tables, n, stride, x, y);
    else if (stride == 1 && (n / 4) % hn::Lanes(full) == 0)
        FirstRadix4Pass(full, tables, n, x, y);
    else if (stride % hn::Lanes(four) == 0)
        Radix4Pass(four, tables, n, stride, x, y);
    else
        Radix4Pass(one, tables, n, stride, x, y);
}

// Transforms the workspace's values.
template <class T>
void Transform(Workspace<T>& work, std::size_t n, FftDirection direction)
{
    const Tables<T>& tables = Tables<T>::For(n);
    std::size_t stride = 1;
    for (; 4 * stride <= n; stride *= 4) {
        if (direction == FftDirection::Forward)
            Radix4Pass(tables, n, stride, work.values, work.spare);
        else
            Radix4Pass(tables, n, stride, work.values.Exchanged(), work.spare.Exchanged());
        std::swap(work.values, work.spare);
    }
    if (stride < n) {
        Radix2Pass(work.values.re, stride);
        Radix2Pass(work.values.im, stride);
    }
}

// The pairs k and n - k of Untangle, Lanes(d) of them at a time from `k`: `reversed` holds the values from n - k
// downwards.
template <class D, class T>
[[gnu::always_inline]] inline void UntangleAt(D d, Split<T> z, std::size_t k, std::size_t mirror, const T* cosine,
                                              const T* sine, T sign)
{
    using hn::Add, hn::Sub, hn::Mul, hn::LoadU, hn::StoreU, hn::Reverse, hn::Set;
    const auto half = Set(d, T(0.5));
    const auto re = LoadU(d, z.re + k), im = LoadU(d, z.im + k);
    const auto mirrorRe = Reverse(d, LoadU(d, z.re + mirror)), mirrorIm = Reverse(d, LoadU(d, z.im + mirror));
    const auto evenRe = Mul(half, Add(re, mirrorRe)), evenIm = Mul(half, Sub(im, mirrorIm));
    const auto oddRe = Mul(half, Add(im, mirrorIm)), oddIm = Mul(half, Sub(mirrorRe, re));
    const auto c = Mul(Set(d, sign), LoadU(d, cosine + k)), s = LoadU(d, sine + k);
    const auto turnedRe = Sub(Mul(c, oddRe), Mul(s, oddIm)), turnedIm = Add(Mul(c, oddIm), Mul(s, oddRe));
    StoreU(Add(evenRe, turnedRe), d, z.re + k);
    StoreU(Add(evenIm, turnedIm), d, z.im + k);
    StoreU(Reverse(d, Sub(evenRe, turnedRe)), d, z.re + mirror);
    StoreU(Reverse(d, Sub(turnedIm, evenIm)), d, z.im + mirror);
}

// Goes between the transform of the sample pairs, taken as complex values, and the spectrum of the real samples.
template <class T>
void Untangle(Workspace<T>& work, std::size_t n, FftDirection direction)
{
    const Twiddles<T>& twiddles = Tables<T>::For(n).real;
    const T *cosine = twiddles.re.data(), *sine = twiddles.im.data();
    const Split<T> z = work.values;
    const bool forward = direction == FftDirection::Forward;
    const T half = 0.5, sign = forward ? 1 : -1;
    const std::size_t middle = n / 2;
    const hn::ScalableTag<T> d;
    const hn::CappedTag<T, 1> one;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t k = 1;
    for (; k + lanes <= middle; k += lanes)
        UntangleAt(d, z, k, n - k - lanes + 1, cosine, sine, sign);
    for (; k < middle; ++k)
        UntangleAt(one, z, k, n - k, cosine, sine, sign);
    const T scale = forward ? 1 : half, re = z.re[0], im = z.im[0];
    z.re[0] = scale * (re + im);
    z.im[0] = scale * (re - im);
}

template <class T>
void Fft(T* data, std::size_t size, FftDirection direction, Samples samples)
{
    const std::size_t n = size / 2;
    Workspace<T> work(n);
    const hn::ScalableTag<T> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t k = 0;
    for (; k + lanes <= n; k += lanes) {
        hn::Vec<decltype(d)> re, im;
        hn::LoadInterleaved2(d, data + 2 * k, re, im);
        hn::StoreU(re, d, work.values.re + k);
        hn::StoreU(im, d, work.values.im + k);
    }
    for (; k < n; ++k) {
        work.values.re[k] = data[2 * k];
        work.values.im[k] = data[2 * k + 1];
    }
    if (samples == Samples::Real && direction == FftDirection::Inverse)
        Untangle(work, n, direction);
    Transform(work, n, direction);
    if (samples == Samples::Real && direction == FftDirection::Forward)
        Untangle(work, n, direction);
    for (k = 0; k + lanes <= n; k += lanes)
        hn::StoreInterleaved2(hn::LoadU(d, work.values.re + k), hn::LoadU(d, work.values.im + k), d, data + 2 * k);
    for (; k < n; ++k) {
        data[2 * k] = work.values.re[k];
        data[2 * k + 1] = work.values.im[k];
    }
}

// The spectrum of `series`, followed by zeros to 2n samples, times the conjugate of the packed spectrum `filter`, and
// back. The spectrum stays in the workspace's two arrays in between.
void CorrelateByRealFft(const float* series, std::size_t samples, const float* filter, std::size_t n, float* out,
                        std::size_t outSamples)
{
    using V = hn::Vec<hn::ScalableTag<float>>;
    Workspace<float> work(n);
    const hn::ScalableTag<float> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t pairs = std::min(samples, 2 * n) / 2;
    std::size_t k = 0;
    for (; k + lanes <= pairs; k += lanes) {
        V re, im;
        hn::LoadInterleaved2(d, series + 2 * k, re, im);
        hn::StoreU(re, d, work.values.re + k);
        hn::StoreU(im, d, work.values.im + k);
    }
    for (; k < n; ++k) {
        work.values.re[k] = 2 * k < samples ? series[2 * k] : 0.0f;
        work.values.im[k] = 2 * k + 1 < samples ? series[2 * k + 1] : 0.0f;
    }
    Transform(work, n, FftDirection::Forward);
    Untangle(work, n, FftDirection::Forward);

    // Bin 0 holds the DC term and the Nyquist term, which are real.
    const Split<float> z = work.values;
    const float dc = z.re[0] * filter[0], nyquist = z.im[0] * filter[1];
    for (k = 0; k + lanes <= n; k += lanes) {
        V filterRe, filterIm;
        hn::LoadInterleaved2(d, filter + 2 * k, filterRe, filterIm);
        const V re = hn::LoadU(d, z.re + k), im = hn::LoadU(d, z.im + k);
        hn::StoreU(hn::Add(hn::Mul(re, filterRe), hn::Mul(im, filterIm)), d, z.re + k);
        hn::StoreU(hn::Sub(hn::Mul(im, filterRe), hn::Mul(re, filterIm)), d, z.im + k);
    }
    for (; k < n; ++k) {
        const float re = z.re[k], im = z.im[k];
        z.re[k] = re * filter[2 * k] + im * filter[2 * k + 1];
        z.im[k] = im * filter[2 * k] - re * filter[2 * k + 1];
    }
    z.re[0] = dc;
    z.im[0] = nyquist;

    Untangle(work, n, FftDirection::Inverse);
    Transform(work, n, FftDirection::Inverse);
    const std::size_t outPairs = std::min(outSamples, 2 * n) / 2;
    for (k = 0; k + lanes <= outPairs; k += lanes)
        hn::StoreInterleaved2(hn::LoadU(d, work.values.re + k), hn::LoadU(d, work.values.im + k), d, out + 2 * k);
    for (; 2 * k < std::min(outSamples, 2 * n); ++k) {
        out[2 * k] = work.values.re[k];
        if (2 * k + 1 < outSamples)
            out[2 * k + 1] = work.values.im[k];
    }
}

void FftFloat(float* data, std::size_t size, FftDirection direction, Samples samples)
{
    Fft(data, size, direction, samples);
}

void FftDouble(double* data, std::size_t size, FftDirection direction, Samples samples)
{
    Fft(data, size, direction, samples);
}

} // namespace HWY_NAMESPACE
} // namespace numeric_fft
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace numeric_fft {

HWY_EXPORT(FftFloat);
HWY_EXPORT(FftDouble);
HWY_EXPORT(CorrelateByRealFft);

void CheckLength(std::size_t size)
{
    if (!std::has_single_bit(size))
        throw std::invalid_argument("The length of a Fourier transform must be a power of two");
}

void Fft(std::span<float> data, FftDirection direction, Samples samples)
{
    if (data.size() < 2)
        return;
    CheckLength(data.size());
    HWY_DYNAMIC_DISPATCH(FftFloat)(data.data(), data.size(), direction, samples);
}

void Fft(std::span<double> data, FftDirection direction, Samples samples)
{
    if (data.size() < 2)
        return;
    CheckLength(data.size());
    HWY_DYNAMIC_DISPATCH(FftDouble)(data.data(), data.size(), direction, samples);
}

} // namespace numeric_fft

void ComplexFft(std::span<float> data, FftDirection direction)
{
    numeric_fft::Fft(data, direction, numeric_fft::Samples::Complex);
}

void ComplexFftDouble(std::span<double> data, FftDirection direction)
{
    numeric_fft::Fft(data, direction, numeric_fft::Samples::Complex);
}

void RealFft(std::span<float> data, FftDirection direction)
{
    numeric_fft::Fft(data, direction, numeric_fft::Samples::Real);
}

void CorrelateByRealFft(std::span<const float> series, std::span<const float> filter, std::span<float> out)
{
    if (filter.size() < 2)
        throw std::invalid_argument("A correlation through the transform needs a filter of 2 samples or more");
    numeric_fft::CheckLength(filter.size());
    HWY_DYNAMIC_DISPATCH(numeric_fft::CorrelateByRealFft)
    (series.data(), series.size(), filter.data(), filter.size() / 2, out.data(), std::min(out.size(), filter.size()));
}

void RealFftDouble(std::span<double> data, FftDirection direction)
{
    numeric_fft::Fft(data, direction, numeric_fft::Samples::Real);
}

#endif // HWY_ONCE
