// In-place transforms on single-precision arrays behind every spectral
// operation: a radix-2 complex FFT, a real FFT built on it (the array layout,
// sign convention and scaling of the classic four1/realft routines, with all
// arithmetic in single precision) and a fast Walsh-Hadamard transform in
// sequency order.
//
// Fourier arrays are indexed from 1 and interleaved: data[2k - 1] is the real
// and data[2k] the imaginary part of complex value k (k = 1..n); data[0] is
// not used. Walsh arrays are indexed from 0.
//
// Sizes must be powers of two and the array long enough; otherwise a routine
// returns false and leaves the data as it was.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Work copy of the Walsh transform, kept between calls so that whole profiles
// are transformed trace by trace without an allocation per call.
struct TTransformWork {
  std::vector<float> WalshWork = std::vector<float>(65536 + 1);
};
inline TTransformWork TransformWork;

// data_k := sum_j data_j * exp(isign * 2*pi*i * j*k / n) for the n complex
// values in data[1..2n]; isign +1 is the forward transform, -1 gives n times
// the inverse. No scaling. Needs data.size() >= 2n + 1 and isign = +-1.
bool ComplexFFT(std::span<float> data, std::int32_t n, std::int32_t isign);

// direction 1: forward transform of the n real values data[1..n] (n >= 2).
// Afterwards data[1] = F0, data[2] = F(n/2) (both real) and data[2k + 1],
// data[2k + 2] the real and imaginary part of Fk, k = 1..n/2 - 1, with the
// same positive exponent as ComplexFFT. Any other direction is the inverse,
// which returns n/2 times the original values (callers multiply by 2/n).
bool RealFFT(std::span<float> data, std::int32_t n, std::int32_t direction);

// RealFFT with the same layout, sign, scaling and contract, for the steps
// that transform every trace of a profile (TransformsFastReal.cpp): the
// twiddle factors come from tables computed once per size and thread in
// double precision instead of the single-precision recurrence, and the
// half-length complex transform is a radix-4 one that runs lane by lane.
// The values agree with RealFFT to within single-precision rounding (a few
// units of 1e-7 of the spectrum's largest value, growing with the number of
// stages), not bit for bit.
bool FastRealFFT(std::span<float> data, std::int32_t n, std::int32_t direction);

// The frequency-domain filter of one trace on FastRealFFT: data[1..n] :=
// the inverse transform, times 2/n, of the forward transform of
// source[1..have] (zeros past have) with positions 1 and 2 cleared and bin
// pair q (positions 2q - 1, 2q) multiplied by weights[q] in double
// precision; the bytes of those steps one after the other, in fewer passes
// over the values. source may be data. False (data untouched) for an n that
// is no power of two, data shorter than n + 1 or weights shorter than
// n/2 + 1.
bool FastRealFFTFilter(std::span<const float> source, std::int64_t have, std::span<float> data, std::int32_t n,
                       std::span<const double> weights);

// ComplexFFT with the same layout, sign and contract on the core of
// FastRealFFT, for the 2D transforms of whole sections; it agrees with
// ComplexFFT to within single-precision rounding, not bit for bit.
bool FastComplexFFT(std::span<float> data, std::int32_t n, std::int32_t isign);
// FastComplexFFT of eight sequences at once, with its operations on each:
// value j of sequence l is re[8j + l] + i im[8j + l] (8n values each), and
// the transform replaces them. False for n not a power of two of at least 2.
bool FastComplexFFTEight(float* re, float* im, std::int32_t n, std::int32_t isign);

// Walsh-Hadamard transform of data[0..n-1] with the result in sequency order
// (element s is the coefficient of the Walsh function with s sign changes).
// inverse = 0 scales by 1/n, any other value does not, so a transform with 0
// followed by one with 1 gives the data back.
bool WalshTransform(std::span<float> data, std::int32_t n, std::int32_t inverse);
