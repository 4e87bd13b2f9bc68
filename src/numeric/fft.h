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
