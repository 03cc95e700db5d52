// The FFT-based routines of the one-trace filter library: the four-corner
// band-pass and notch filter with its Butterworth variants, amplitude and
// phase spectra, resampling in the time and in the frequency domain,
// derivatives and integrals in the frequency domain, the complex-trace
// attributes (envelope, instantaneous phase and frequency) and random noise
// with a chosen spectrum.
//
// Traces are 1-based sample buffers (element 0 unused). A transform length n
// is a power of two of at most kMaxTransformLength; it may exceed the sample
// count, and the samples between the count and n are expected to be 0.
// Samples past 65000 (or past the end of a shorter input buffer) count as 0;
// where an input is passed as a writable buffer they are cleared in it.
// Output buffers must hold n + 1 values (the filter buffers hold 65537).
//
// Spectra use the packed layout of RealFFT: positions 1 and 2 hold the real
// values at frequency 0 and at the Nyquist frequency; bin pair q means the
// positions 2q - 1 and 2q. Every routine here clears positions 1 and 2 after
// the forward transform, so the mean and the Nyquist value never pass.
//
// Frequencies belong to the profile's time unit (MHz for ns, GHz for ps, kHz
// for us, Hz for ms): the routines take the time step as TimeIncrement x 1000
// (dt1000), so one bin of an n-point transform is 1000 / (n x TimeIncrement).
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct TTraceFilterTable;

// The largest transform a filter buffer holds (positions 1..65536). Sample
// counts above 32768 use it: a length cut to 65000 would not be a power of
// two, and the transforms refuse such lengths.
inline constexpr std::int32_t kMaxTransformLength = 65536;

// Band-pass types of BandpassTraceSpectrum.
enum TBandpassType : std::int32_t {
  kBandpassCosTaper = 0,        // "cos-taper"
  kBandpassCosSquaredTaper = 1, // "cos**2-taper"
  kBandpassButterworth = 2,     // "butterworth"
  kBandpassHighLowButter = 3,   // "high/low butter."
};

// output[1..n] := input filtered in the frequency domain. f1..f4 are the
// corners lower cutoff, lower plateau, upper plateau, upper cutoff (notch:
// lower plateau, lower cutoff, upper cutoff, upper plateau); the Butterworth
// types use f2 (lower) and f3 (upper cutoff) only, with the given order.
// Corners are turned into bin pairs by trunc and limited to 1..n/2. False
// (output untouched) when n is no valid transform length for the buffers.
bool BandpassTraceSpectrum(std::span<float> input, std::span<float> output, std::int32_t n,
                           std::int32_t order, std::int32_t type, bool notch, float f1, float f2, float f3,
                           float f4, float dt1000);

// output[k + 1] := amplitude (2/n)|X| resp. phase VectorAngle(re, im) in
// [0, 2 pi) (not unwrapped) of frequency k x frequencyStep, k = 0..n/2 - 1.
// frequencyStep := 1000 / (n x timeIncrement), 0 when n x timeIncrement <= 0.
// Positions above n/2 keep transform values.
bool AmplitudeSpectrum(std::span<float> input, std::span<float> output, std::int32_t n, float& frequencyStep,
                       float timeIncrement);
bool PhaseSpectrum(std::span<float> input, std::span<float> output, std::int32_t n, float& frequencyStep,
                   float timeIncrement);

// Linear interpolation onto newCount samples of newIncrement from a trace of
// oldIncrement, both starting at StartTime. Samples past the input buffer
// count as 0.
void ResampleTraceLinear(std::span<const float> input, std::span<float> output, std::int32_t newCount,
                         float newIncrement, float oldIncrement);

// Frequency-domain resampling: the L1-point spectrum of the input is
// transformed back with L2 points (the higher values of a longer transform
// are zero, a shorter one drops the high frequencies); output[1..L2] keeps
// the amplitudes. Output samples 1..65000 are cleared first. Nothing for
// L2 <= 0; lengths are limited to kMaxTransformLength.
bool ResampleTraceSpectral(std::span<const float> input, std::span<float> output, std::int32_t L1,
                           std::int32_t L2);

// In place, in the frequency domain: type 1 integral, 2 first derivative,
// 3 second derivative. physicalUnits = 1 gives the true values per time
// unit of the profile (frequency step 1000 / (n x TimeIncrement)); any other
// value a dimensionless operator scaled by a power of n. The lowest non-zero
// frequency keeps its value.
bool SpectralDerivativeTrace(std::span<float> buffer, std::int32_t n, std::int32_t type,
                             std::int32_t physicalUnits);

// The complex-trace attribute named by the first 20 characters of name:
// "envelope", "instant.frequency" (magnitude, MHz when dt1000 is in ps),
// "instant.phase/2Pi" (in [0, 2 pi)) or "instant.phase/cont." over samples
// 1..n. A non-positive time step sets attributeFailed and leaves the output
// untouched; another name writes nothing.
void ComputeInstantaneousAttribute(std::span<float> input, std::span<float> output, std::int32_t n,
                                   bool& attributeFailed, const std::string& name, float dt1000);

// output[1..SamplesPerTrace] := input plus uniform noise of percentage % of
// maximumAmplitude, shaped in the frequency domain: type 0 "white" up to the
// nominal frequency, 1 "normal", 2 "exponential", 3 "self-similar" around
// it; other types leave the noise spectrum as drawn. The shaped types need a
// nominal frequency above 0: without one nothing is added, the output is the
// input and the result false. work holds n + 1 values.
bool AddRandomNoiseTrace(std::span<const float> input, std::span<float> output, std::span<float> work,
                         std::int32_t noiseType, float maximumAmplitude, float nominalFrequency,
                         float percentage);

// The transform length of the "bandpassfrequency" step for traces of
// `samples` samples: the next power of two, of twice the count where option
// 5 asks for zero padding and the count is below 32500; the step writes
// output[1..length] and reads input[1..length].
std::int32_t BandpassFrequencyLength(std::int64_t samples);

// The rows of the named one-trace steps that run on these routines:
// "bandpassfrequency", "notchfilter/frequ.", "trace-spectrum",
// "trace phase-spectrum", "envelope", "instant.frequency",
// "instant.phase/2Pi", "instant.phase/cont.", "integration",
// "differentiation", "resampling" and "add random noise".
void AddSpectralTraceFilters(TTraceFilterTable& table);
