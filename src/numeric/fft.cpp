#include "numeric/fft.h"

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

// A self-sorting radix-4 transform. Real and imaginary parts lie in separate arrays and every pass writes to a second
// pair of arrays, so there is no bit reversal and each inner loop runs over neighbouring values in vector registers.

namespace {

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

template <class T>
struct Rotation {
    T re, im;

    void Store(T valueRe, T valueIm, Split<T> to, std::size_t at) const
    {
        to.re[at] = valueRe * re - valueIm * im;
        to.im[at] = valueRe * im + valueIm * re;
    }
};

// Combines the four values x[in + j gap] into y[out + j stride].
template <class T>
[[gnu::always_inline]] inline void Butterfly(Split<T> x, std::size_t in, std::size_t gap, Split<T> y, std::size_t out,
                                             std::size_t stride, Rotation<T> w1, Rotation<T> w2, Rotation<T> w3)
{
    const std::size_t a = in, b = a + gap, c = b + gap, d = c + gap;
    const T evenSumRe = x.re[a] + x.re[c], evenSumIm = x.im[a] + x.im[c];
    const T evenDiffRe = x.re[a] - x.re[c], evenDiffIm = x.im[a] - x.im[c];
    const T oddSumRe = x.re[b] + x.re[d], oddSumIm = x.im[b] + x.im[d];
    const T oddDiffRe = x.re[b] - x.re[d], oddDiffIm = x.im[b] - x.im[d];
    y.re[out] = evenSumRe + oddSumRe;
    y.im[out] = evenSumIm + oddSumIm;
    w1.Store(evenDiffRe - oddDiffIm, evenDiffIm + oddDiffRe, y, out + stride);
    w2.Store(evenSumRe - oddSumRe, evenSumIm - oddSumIm, y, out + 2 * stride);
    w3.Store(evenDiffRe + oddDiffIm, evenDiffIm - oddDiffRe, y, out + 3 * stride);
}

// Splits each of `stride` interleaved transforms into four.
template <class T>
void Radix4Pass(const Tables<T>& tables, std::size_t n, std::size_t stride, Split<T> x, Split<T> y)
{
    const std::size_t gap = n / 4;
    const T *re1 = tables.w1.re.data(), *re2 = tables.w2.re.data(), *re3 = tables.w3.re.data();
    const T *im1 = tables.w1.im.data(), *im2 = tables.w2.im.data(), *im3 = tables.w3.im.data();
    if (stride == 1) {
#pragma GCC ivdep
        for (std::size_t k = 0; k < gap; ++k)
            Butterfly(x, k, gap, y, 4 * k, 1, {re1[k], im1[k]}, {re2[k], im2[k]}, {re3[k], im3[k]});
        return;
    }
    for (std::size_t k = 0; k < gap; k += stride) {
        const Rotation<T> w1{re1[k], im1[k]}, w2{re2[k], im2[k]}, w3{re3[k], im3[k]};
#pragma GCC ivdep
        for (std::size_t q = 0; q < stride; ++q)
            Butterfly(x, k + q, gap, y, 4 * k + q, stride, w1, w2, w3);
    }
}

template <class T>
void Radix2Pass(T* part, std::size_t half)
{
    for (std::size_t k = 0; k < half; ++k) {
        const T a = part[k], b = part[k + half];
        part[k] = a + b;
        part[k + half] = a - b;
    }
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

// Goes between the transform of the sample pairs, taken as complex values, and the spectrum of the real samples.
template <class T>
void Untangle(Workspace<T>& work, std::size_t n, FftDirection direction)
{
    const Twiddles<T>& twiddles = Tables<T>::For(n).real;
    const T *cosine = twiddles.re.data(), *sine = twiddles.im.data();
    const Split<T> z = work.values;
    const bool forward = direction == FftDirection::Forward;
    const T half = 0.5, sign = forward ? 1 : -1;
    const std::size_t middle = n / 2; // UBSan would check a division in the condition, which voids the pragma
#pragma GCC ivdep
    for (std::size_t k = 1; k < middle; ++k) {
        const T evenRe = half * (z.re[k] + z.re[n - k]), evenIm = half * (z.im[k] - z.im[n - k]);
        const T oddRe = half * (z.im[k] + z.im[n - k]), oddIm = half * (z.re[n - k] - z.re[k]);
        const T c = sign * cosine[k];
        const T turnedRe = c * oddRe - sine[k] * oddIm, turnedIm = c * oddIm + sine[k] * oddRe;
        z.re[k] = evenRe + turnedRe;
        z.im[k] = evenIm + turnedIm;
        z.re[n - k] = evenRe - turnedRe;
        z.im[n - k] = turnedIm - evenIm;
    }
    const T scale = forward ? 1 : half, re = z.re[0], im = z.im[0];
    z.re[0] = scale * (re + im);
    z.im[0] = scale * (re - im);
}

enum class Samples { Complex, Real };

template <class T>
void Fft(std::span<T> data, FftDirection direction, Samples samples)
{
    if (data.size() < 2)
        return;
    if (!std::has_single_bit(data.size()))
        throw std::invalid_argument("The length of a Fourier transform must be a power of two");

    const std::size_t n = data.size() / 2;
    Workspace<T> work(n);
    for (std::size_t k = 0; k < n; ++k) {
        work.values.re[k] = data[2 * k];
        work.values.im[k] = data[2 * k + 1];
    }
    if (samples == Samples::Real && direction == FftDirection::Inverse)
        Untangle(work, n, direction);
    Transform(work, n, direction);
    if (samples == Samples::Real && direction == FftDirection::Forward)
        Untangle(work, n, direction);
    for (std::size_t k = 0; k < n; ++k) {
        data[2 * k] = work.values.re[k];
        data[2 * k + 1] = work.values.im[k];
    }
}

} // namespace

void ComplexFft(std::span<float> data, FftDirection direction)
{
    Fft(data, direction, Samples::Complex);
}

void ComplexFftDouble(std::span<double> data, FftDirection direction)
{
    Fft(data, direction, Samples::Complex);
}

void RealFft(std::span<float> data, FftDirection direction)
{
    Fft(data, direction, Samples::Real);
}

void RealFftDouble(std::span<double> data, FftDirection direction)
{
    Fft(data, direction, Samples::Real);
}
