#pragma once

#include <span>

// In-place Fourier transforms whose length is a power of two. Nothing is scaled. Any thread may call them; each
// length allocates only on its first use.

enum class FftDirection {
    Forward = 1, // kernel exp(+2 pi i jk / n)
    Inverse = -1
};

// `data` holds n complex values as pairs of real and imaginary part. A round trip multiplies by n.
void ComplexFft(std::span<float> data, FftDirection direction);
void ComplexFftDouble(std::span<double> data, FftDirection direction);

// Between n real samples and their packed spectrum: element 0 is the DC term, element 1 the Nyquist term, elements
// 2k and 2k + 1 the real and imaginary part of bin k. A round trip multiplies by n / 2.
void RealFft(std::span<float> data, FftDirection direction);
void RealFftDouble(std::span<double> data, FftDirection direction);

// The correlation of `series` with the real series whose packed spectrum is `filter`, as RealFft gives it: the
// inverse transform of the series' spectrum times the conjugate of `filter`, unscaled, of which the first out.size()
// samples are written. A series shorter than the filter counts as followed by zeros, a longer one is cut. The
// filter's length is a power of two, 4 or more.
void CorrelateByRealFft(std::span<const float> series, std::span<const float> filter, std::span<float> out);
