#include "signal/DisplayFilters.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Rounding.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// Number of samples both buffers can take, at most count.
std::int64_t UsableCount(std::int64_t count, std::span<const float> input, std::span<float> output) {
  return std::max<std::int64_t>(0, std::min<std::int64_t>({count, static_cast<std::int64_t>(input.size()) - 1,
                                                           static_cast<std::int64_t>(output.size()) - 1}));
}

bool IsFloatFormat() { return Header.DataFormatCode == 1 || Header.DataFormatCode == 3; }

// Half windows beyond this are taken as this: the sample indexes stay far
// from the end of the 64-bit range (such a window is far longer than any
// trace either way).
constexpr std::int64_t kLargestHalfWindow = std::int64_t{1} << 60;

// For a half window h of at least the trace length n: the edge value (the
// mean of |x| over samples 1..h + 1, the last sample standing for those
// beyond the trace) and the first window sum (h edge values, then samples
// 1..h + 1 likewise), from the sum of |x| over the trace and |x[n]|.
// The window sums run with the same formula in every lane.
template <class T>
[[gnu::always_inline]] inline std::pair<T, T> LongWindowEdgeAndSum(T whole, T last, std::int64_t n,
                                                                  std::int64_t h) {
  const T rest = whole + static_cast<double>(h + 1 - n) * last;
  const T edge = rest / static_cast<double>(h + 1);
  return {edge, static_cast<double>(h) * edge + rest};
}

// The running sums of |x| over 2h + 1 samples, the trace extended by the
// mean of its first h + 1 magnitudes before sample 1 and by its last sample
// after sample n. The sum runs from sample to sample and waits on itself;
// plain pointers keep the loop free of anything else.
// Returns the largest |sum|.
double RunningAbsoluteSums(std::span<const float> input, std::int64_t n, std::int64_t h,
                           std::vector<double>& a) {
  const float* x = input.data();
  auto absAt = [x, n](std::int64_t j) { return std::fabs(static_cast<double>(x[std::min(j, n)])); };
  double edge = 0, sum = 0;
  if (h < n) {
    for (std::int64_t j = 1; j <= h + 1; ++j)
      edge += absAt(j);
    edge /= static_cast<double>(h + 1);
    for (std::int64_t j = 1 - h; j <= 1 + h; ++j)
      sum += j < 1 ? edge : absAt(j);
  } else {
    // A window longer than the trace: its samples beyond the trace are
    // counted at once, so that the cost does not grow with the window.
    double whole = 0;
    for (std::int64_t j = 1; j <= n; ++j)
      whole += absAt(j);
    const auto [e, first] = LongWindowEdgeAndSum(whole, absAt(n), n, h);
    edge = e, sum = first;
  }
  auto extended = [&](std::int64_t j) { return j < 1 ? edge : absAt(j); };
  // Every sum but the first is written below.
  a.resize(static_cast<std::size_t>(n + 1));
  double* sums = a.data();
  sums[0] = 0.0;
  sums[1] = sum;
  // As std::max over the sums in order, beside the sum that waits.
  double largest = std::max(0.0, std::fabs(sum));
  for (std::int64_t i = 2; i <= n; ++i) {
    sum = sum - extended(i - 1 - h) + absAt(i + h);
    sums[i] = sum;
    largest = std::max(largest, std::fabs(sum));
  }
  return largest;
}

// The pattern factor of index k (a trace or sample number).
float StripeFactor(std::int64_t k, int pattern, float f1, float f2, float f3) {
  const std::int64_t m4 = ((k % 4) + 4) % 4, m8 = ((k % 8) + 8) % 8;
  switch (pattern) {
  case 1:
    return k % 2 == 0 ? f1 : 1.0f;
  case 2:
    return (m4 == 2 || m4 == 3) ? f1 : 1.0f;
  case 3:
    return (m4 == 1 || m4 == 2) ? f1 : 1.0f;
  case 4:
    return (m4 == 0 || m4 == 1) ? f1 : 1.0f;
  case 5:
    return (m4 == 3 || m4 == 0) ? f1 : 1.0f;
  case 6:
    return m4 == 2 ? f1 : m4 == 3 ? f2 : m4 == 0 ? f3 : 1.0f;
  case 7:
    if (m8 == 2 || m8 == 7) return f1;
    if (m8 == 3 || m8 == 6) return f2;
    if (m8 == 4 || m8 == 5) return f3;
    return 1.0f;
  default:
    return 1.0f;
  }
}

// Median of the 21 values around each sample; the ends repeat the first
// and the last value.
std::vector<double> RunningMedian21(const std::vector<double>& mean, std::int64_t n) {
  std::vector<double> med(static_cast<std::size_t>(n + 1), 0.0), window(21);
  for (std::int64_t i = 1; i <= n; ++i) {
    for (std::int64_t o = -10; o <= 10; ++o)
      window[static_cast<std::size_t>(o + 10)] =
          mean[static_cast<std::size_t>(std::clamp<std::int64_t>(i + o, 1, n))];
    std::nth_element(window.begin(), window.begin() + 10, window.end());
    med[static_cast<std::size_t>(i)] = window[10];
  }
  return med;
}

// Sum of |sample| per sample over every trace; false when the file could
// not be opened or ended early.
bool SumAbsoluteAmplitudes(const std::string& dataFileName, std::vector<double>& sum, std::int64_t n) {
  platform::TBinaryFile file(dataFileName);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return false;
  }
  int dewowWindow = 0;
  const bool dewow = PlotSettings.Dewow && PlotSettings.DewowWindow > 0;
  if (dewow) {
    const float dt = Header.TimeIncrement;
    dewowWindow = dt > 0 ? static_cast<int>(std::clamp<std::int64_t>(
                               platform::Round(PlotSettings.DewowWindow / dt), 1, 2048))
                         : 1;
  }
  std::vector<float> dewowed(static_cast<std::size_t>(kMaxSamples + 1), 0.0f);
  bool whole = true;
  for (std::int32_t t = 1; t <= Header.TraceCount && whole; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort || file.PendingIOResult() != 0) {
      whole = false;
      break;
    }
    std::span<const float> samples(TraceIo.TraceSamples);
    if (dewow) {
      SubtractRunningMeanTrace(TraceIo.TraceSamples, dewowed, static_cast<int>(n), dewowWindow / 2,
                               -(dewowWindow / 2));
      samples = dewowed;
    }
    for (std::int64_t i = 1; i <= n; ++i)
      sum[static_cast<std::size_t>(i)] +=
          std::fabs(static_cast<double>(samples[static_cast<std::size_t>(i)]));
  }
  file.Close();
  file.IOResult();
  return whole;
}

// The window of the gain control in samples (at least 2 to gain anything).
std::int64_t AgcWindowSamples(float windowLength) {
  return platform::Round(static_cast<long double>(windowLength) / Header.TimeIncrement);
}

// A gained sample as the result holds it: 16-bit profiles round it and
// limit it to +-32000.
[[gnu::always_inline]] inline float AgcResult(double w, bool floatFormat) {
  if (floatFormat) return static_cast<float>(w);
  return std::fabs(w) >= 32000 ? static_cast<float>(SignOf(static_cast<float>(w)) * 32000)
                               : static_cast<float>(platform::Round(w));
}

void NormalizeAgcResult(float* result, std::int64_t n, float maxNormalizeValue) {
  float r = 0;
  for (std::int64_t i = 1; i <= n; ++i)
    r = std::max(r, std::fabs(result[i]));
  if (r > 0)
    for (std::int64_t i = 1; i <= n; ++i)
      result[i] = maxNormalizeValue * result[i] / r;
}

// One lane per trace; each lane takes the operations ApplyAgcGain takes
// for its trace, in the same order, so that the bytes are the same. The
// window sum runs from sample to sample and waits on itself; side by side,
// in two quads of lanes that do not wait on each other, the traces keep
// the floating-point units busy.
static_assert(kAgcLanes == 8);
typedef double TAgcQuad __attribute__((vector_size(32)));
typedef std::int64_t TAgcQuadBits __attribute__((vector_size(32)));

// The helpers are inlined into the bodies of the clones below, and the
// bodies into each clone: they take that clone's instructions. A clone
// hands its body pointers and numbers only, so that no vector crosses
// between the two kinds of calling convention.
[[gnu::always_inline]] inline TAgcQuad QuadAt(const double* at) {
  TAgcQuad v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void StoreQuad(double* at, TAgcQuad v) { std::memcpy(at, &v, sizeof v); }

// std::fabs of each value: its sign bit cleared.
[[gnu::always_inline]] inline TAgcQuad AbsQuad(TAgcQuad v) {
  constexpr std::int64_t kMagnitude = ~(std::int64_t{1} << 63);
  const TAgcQuadBits mask = {kMagnitude, kMagnitude, kMagnitude, kMagnitude};
  return reinterpret_cast<TAgcQuad>(reinterpret_cast<TAgcQuadBits>(v) & mask);
}

// As std::max(largest, v), which keeps largest where v is not a number.
[[gnu::always_inline]] inline TAgcQuad MaxQuad(TAgcQuad largest, TAgcQuad v) {
  return largest < v ? v : largest;
}

// x * min(maxGain, top / ai) where ai > 0, else 0, as ApplyAgcGain forms it.
[[gnu::always_inline]] inline TAgcQuad GainedQuad(TAgcQuad ai, TAgcQuad x, TAgcQuad top, double ceiling) {
  TAgcQuad gain = top / ai;
  // As std::min<double>(maxGain, top / ai).
  gain = gain < ceiling ? gain : ceiling;
  const TAgcQuad zero{};
  return ai > zero ? x * gain : zero;
}

// x: the samples 1..n of the lanes, x[i * 8 + k]; a gets the window sums and w the gained samples before
// their rounding, interleaved the same way.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVEX_AGC_CLONES __attribute__((target_clones("avx", "default")))
#else
#define KORVEX_AGC_CLONES
#endif
[[gnu::always_inline]] inline void AgcGainLanesBody(const double* x, double* a, double* w, std::int64_t n,
                                                    std::int64_t h, double scaling, float maxGain) {
  constexpr int L = kAgcLanes;
  auto lanes = [&](std::int64_t j) { return x + std::min(j, n) * L; };
  // The trace before sample 1 is the mean of its first h + 1 magnitudes.
  TAgcQuad edge0{}, edge1{};
  TAgcQuad sum0{}, sum1{};
  if (h < n) {
    for (std::int64_t j = 1; j <= h + 1; ++j) {
      edge0 += AbsQuad(QuadAt(lanes(j)));
      edge1 += AbsQuad(QuadAt(lanes(j) + 4));
    }
    edge0 /= static_cast<double>(h + 1);
    edge1 /= static_cast<double>(h + 1);
    for (std::int64_t j = 1 - h; j <= 1 + h; ++j) {
      sum0 += j < 1 ? edge0 : AbsQuad(QuadAt(lanes(j)));
      sum1 += j < 1 ? edge1 : AbsQuad(QuadAt(lanes(j) + 4));
    }
  } else {
    // A window longer than the trace, as RunningAbsoluteSums counts it.
    TAgcQuad whole0{}, whole1{};
    for (std::int64_t j = 1; j <= n; ++j) {
      whole0 += AbsQuad(QuadAt(lanes(j)));
      whole1 += AbsQuad(QuadAt(lanes(j) + 4));
    }
    std::tie(edge0, sum0) = LongWindowEdgeAndSum(whole0, AbsQuad(QuadAt(lanes(n))), n, h);
    std::tie(edge1, sum1) = LongWindowEdgeAndSum(whole1, AbsQuad(QuadAt(lanes(n) + 4)), n, h);
  }
  TAgcQuad largest0{}, largest1{};
  for (std::int64_t i = 1; i <= n; ++i) {
    if (i > 1) {
      const std::int64_t out = i - 1 - h;
      const TAgcQuad out0 = out < 1 ? edge0 : AbsQuad(QuadAt(x + out * L));
      const TAgcQuad out1 = out < 1 ? edge1 : AbsQuad(QuadAt(x + out * L + 4));
      sum0 = sum0 - out0 + AbsQuad(QuadAt(lanes(i + h)));
      sum1 = sum1 - out1 + AbsQuad(QuadAt(lanes(i + h) + 4));
    }
    StoreQuad(a + i * L, sum0);
    StoreQuad(a + i * L + 4, sum1);
    largest0 = MaxQuad(largest0, AbsQuad(sum0));
    largest1 = MaxQuad(largest1, AbsQuad(sum1));
  }
  const TAgcQuad top[2] = {scaling * largest0, scaling * largest1};
  const double ceiling = maxGain;
  for (std::int64_t i = 1; i <= n; ++i)
    for (int q = 0; q < 2; ++q) {
      const std::int64_t at = i * L + 4 * q;
      StoreQuad(w + at, GainedQuad(QuadAt(a + at), QuadAt(x + at), top[q], ceiling));
    }
}
KORVEX_AGC_CLONES void AgcGainLanes(const double* x, double* a, double* w, std::int64_t n, std::int64_t h,
                                    double scaling, float maxGain) {
  AgcGainLanesBody(x, a, w, n, h, scaling, maxGain);
}

typedef float TAgcFloatQuad __attribute__((vector_size(16)));

// r[k] := r[k][0..3] as the columns: r[j][k] of the result is r[k][j].
[[gnu::always_inline]] inline void TransposeQuads(TAgcQuad* r) {
  const TAgcQuad t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const TAgcQuad t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const TAgcQuad t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const TAgcQuad t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// x[i * 8 + k] := input[k][i], i = 1..n, four samples of eight traces at a
// time.
[[gnu::always_inline]] inline void InterleaveLanesBody(const float* const* input, double* x, std::int64_t n) {
  constexpr int L = kAgcLanes;
  std::int64_t i = 1;
  for (; i + 3 <= n; i += 4)
    for (int half = 0; half < 2; ++half) {
      TAgcQuad r[4];
      for (int k = 0; k < 4; ++k) {
        TAgcFloatQuad f;
        std::memcpy(&f, input[4 * half + k] + i, sizeof f);
        r[k] = __builtin_convertvector(f, TAgcQuad);
      }
      TransposeQuads(r);
      for (int j = 0; j < 4; ++j)
        StoreQuad(x + (i + j) * L + 4 * half, r[j]);
    }
  for (; i <= n; ++i)
    for (int k = 0; k < L; ++k)
      x[i * L + k] = input[k][i];
}
KORVEX_AGC_CLONES void InterleaveLanes(const float* const* input, double* x, std::int64_t n) {
  InterleaveLanesBody(input, x, n);
}

// output[k][i] := (float)w[i * 8 + k] for the first `traces` lanes.
[[gnu::always_inline]] inline void DeinterleaveLanesBody(const double* w, float* const* output, int traces,
                                                         std::int64_t n) {
  constexpr int L = kAgcLanes;
  std::int64_t i = 1;
  for (; i + 3 <= n; i += 4)
    for (int half = 0; half < 2; ++half) {
      TAgcQuad r[4];
      for (int j = 0; j < 4; ++j)
        r[j] = QuadAt(w + (i + j) * L + 4 * half);
      TransposeQuads(r);
      for (int k = 0; k < 4 && 4 * half + k < traces; ++k) {
        const TAgcFloatQuad f = __builtin_convertvector(r[k], TAgcFloatQuad);
        std::memcpy(output[4 * half + k] + i, &f, sizeof f);
      }
    }
  for (; i <= n; ++i)
    for (int k = 0; k < traces; ++k)
      output[k][i] = static_cast<float>(w[i * L + k]);
}
KORVEX_AGC_CLONES void DeinterleaveLanes(const double* w, float* const* output, int traces, std::int64_t n) {
  DeinterleaveLanesBody(w, output, traces, n);
}

// r[i] := (float)(sums[i] > 0 ? x[i] * min(maxGain, top / sums[i]) : 0),
// i = 1..n, as ApplyAgcGain forms it, four samples at a time.
[[gnu::always_inline]] inline void GainFloatTraceBody(const double* sums, const float* x, float* r,
                                                      std::int64_t n, double top, float maxGain) {
  const double ceiling = maxGain;
  std::int64_t i = 1;
  for (; i + 3 <= n; i += 4) {
    TAgcFloatQuad f;
    std::memcpy(&f, x + i, sizeof f);
    const TAgcQuad tops = {top, top, top, top};
    const TAgcQuad w = GainedQuad(QuadAt(sums + i), __builtin_convertvector(f, TAgcQuad), tops, ceiling);
    const TAgcFloatQuad out = __builtin_convertvector(w, TAgcFloatQuad);
    std::memcpy(r + i, &out, sizeof out);
  }
  for (; i <= n; ++i) {
    const double ai = sums[i];
    const double gain = std::min<double>(maxGain, top / ai);
    r[i] = static_cast<float>(ai > 0 ? x[i] * gain : 0.0);
  }
}
KORVEX_AGC_CLONES void GainFloatTrace(const double* sums, const float* x, float* r, std::int64_t n,
                                      double top, float maxGain) {
  GainFloatTraceBody(sums, x, r, n, top, maxGain);
}

} // namespace

void ApplyAgcGain(std::span<const float> input, std::span<float> output, float windowLength,
                  std::int32_t normalize, float maxNormalizeValue, float maxGain, std::int32_t count,
                  float& scaling) {
  if (Header.TimeIncrement <= 0) return;
  if (scaling == 0) scaling = 1;
  const std::int64_t n = UsableCount(count, input, output);
  if (n < 1) return;
  const std::int64_t m = AgcWindowSamples(windowLength);
  if (m < 2) {
    std::vector<float> copy(input.begin(), input.begin() + n + 1);
    std::copy(copy.begin() + 1, copy.end(), output.begin() + 1);
    return;
  }
  // Kept per thread from trace to trace: a profile's traces share one length.
  thread_local std::vector<double> a;
  thread_local std::vector<float> result;
  const double largest = RunningAbsoluteSums(input, n, std::min(m / 2, kLargestHalfWindow), a);
  // Plain pointers: the thread's vectors would be looked up at every sample.
  const double* sums = a.data();
  const float* x = input.data();
  // Every sample of the result is written below.
  result.resize(static_cast<std::size_t>(n + 1));
  float* r = result.data();
  // Read once: the scaling is a caller's variable that a store into the
  // result might change as far as the compiler knows, which would keep the
  // loop from running several samples at a time.
  const double top = scaling * largest;
  if (IsFloatFormat()) {
    GainFloatTrace(sums, x, r, n, top, maxGain);
  } else {
    for (std::int64_t i = 1; i <= n; ++i) {
      const double ai = sums[i];
      const double gain = std::min<double>(maxGain, top / ai);
      r[i] = AgcResult(ai > 0 ? x[i] * gain : 0.0, false);
    }
  }
  if (normalize == 1) NormalizeAgcResult(result.data(), n, maxNormalizeValue);
  std::copy(result.begin() + 1, result.end(), output.begin() + 1);
}

void ApplyAgcGainTraces(std::int32_t traces, const float* const* input, float* const* output, std::int32_t n,
                        float windowLength, std::int32_t normalize, float maxNormalizeValue, float maxGain,
                        float scaling) {
  constexpr int L = kAgcLanes;
  traces = std::clamp(traces, 0, L);
  if (Header.TimeIncrement <= 0 || traces == 0 || n < 1) return;
  if (scaling == 0) scaling = 1;
  const std::int64_t m = AgcWindowSamples(windowLength);
  if (m < 2) {
    for (int k = 0; k < traces; ++k)
      std::copy(input[k] + 1, input[k] + n + 1, output[k] + 1);
    return;
  }
  const std::size_t size = static_cast<std::size_t>(n + 1) * L;
  // Kept per thread from group to group: a profile's traces share one length.
  thread_local std::vector<double> x, a, w;
  x.resize(size);
  a.resize(size);
  w.resize(size);
  // Lanes without a trace of their own gain a copy of the first.
  const float* lanes[L];
  for (int k = 0; k < L; ++k)
    lanes[k] = input[k < traces ? k : 0];
  InterleaveLanes(lanes, x.data(), n);
  AgcGainLanes(x.data(), a.data(), w.data(), n, std::min(m / 2, kLargestHalfWindow), scaling, maxGain);
  if (IsFloatFormat())
    DeinterleaveLanes(w.data(), output, traces, n);
  else
    for (std::int64_t i = 1; i <= n; ++i)
      for (int k = 0; k < traces; ++k)
        output[k][i] = AgcResult(w[static_cast<std::size_t>(i * L + k)], false);
  if (normalize == 1)
    for (int k = 0; k < traces; ++k)
      NormalizeAgcResult(output[k], n, maxNormalizeValue);
}

void CompensateStripes(std::span<const float> input, std::span<float> output, std::int32_t traceNumber,
                       std::int32_t sampleCount) {
  const std::int64_t n = UsableCount(sampleCount, input, output);
  const auto& s = StepGlobals;
  std::vector<float> copy(input.begin(), input.begin() + n + 1);
  if (traceNumber < s.StepOption3 || traceNumber > s.StepOption4) {
    std::copy(copy.begin() + 1, copy.end(), output.begin() + 1);
    return;
  }
  const bool byTrace = s.StepFilterValue4 < 0;
  const int pattern = static_cast<int>(std::llabs(platform::Round(s.StepFilterValue4)));
  for (std::int64_t i = 1; i <= n; ++i) {
    const std::int64_t k = byTrace ? traceNumber : i;
    float v = copy[static_cast<std::size_t>(i)];
    if (i >= s.StepOption1 && i <= s.StepOption2)
      v *= StripeFactor(k, pattern, s.StepFilterValue1, s.StepFilterValue2, s.StepFilterValue3);
    output[static_cast<std::size_t>(i)] = v;
  }
}

void InterpolateEditCurve(std::span<float> curve, const std::vector<std::int32_t>& positions,
                          const std::vector<float>& values, bool inDecibel) {
  const std::int64_t samples = std::max<std::int64_t>(
      0, std::min<std::int64_t>(Header.SamplesPerTrace, static_cast<std::int64_t>(curve.size()) - 1));
  const std::int64_t p =
      std::clamp<std::int64_t>(EditValueTable.EditValueCount, 0, std::min(positions.size(), values.size()));
  auto pos = [&](std::int64_t k) { return static_cast<double>(positions[static_cast<std::size_t>(k - 1)]); };
  auto val = [&](std::int64_t k) { return static_cast<double>(values[static_cast<std::size_t>(k - 1)]); };
  std::int64_t i = 1;
  for (std::int64_t j = 1; j <= samples; ++j) {
    double v = 0;
    if (p == 0) {
      v = values.empty() ? 0.0 : val(1);
    } else if (j <= pos(i)) {
      v = val(i);
    } else {
      while (i < p && pos(i + 1) < j)
        ++i;
      if (i < p) {
        const double span = pos(i + 1) - pos(i);
        v = span == 0 ? val(i + 1)
                      : val(i) + (val(i + 1) - val(i)) * (static_cast<double>(j) - pos(i)) / span;
      } else {
        v = val(p);
      }
    }
    curve[static_cast<std::size_t>(j)] =
        inDecibel ? DecibelToAmplitude(static_cast<float>(v)) : static_cast<float>(v);
  }
}

void ComputeEnergyDecayCurve(const std::string& dataFileName, float& scale) {
  auto& table = EditValueTable;
  table.EditValueCount = 0;
  if (dataFileName.empty() || Header.TraceCount <= 0) return;
  const std::int64_t n = std::clamp<std::int64_t>(Header.SamplesPerTrace, 0, kMaxSamples);
  if (n < 1) return;
  const std::int64_t step = std::max<std::int64_t>(1, n / 32000);

  std::vector<double> sum(static_cast<std::size_t>(n + 1), 0.0);
  if (!SumAbsoluteAmplitudes(dataFileName, sum, n)) return;
  for (std::int64_t i = 1; i <= n; ++i)
    sum[static_cast<std::size_t>(i)] /= static_cast<double>(Header.TraceCount);
  const std::vector<double> med = RunningMedian21(sum, n);

  double largest = 0;
  for (std::int64_t i = step; i <= n; i += step)
    largest = std::max(largest, std::fabs(med[static_cast<std::size_t>(i)]));
  for (std::int64_t i = step; i <= n; i += step) {
    if (table.EditValueCount < kEditValueCapacity) ++table.EditValueCount;
    const std::size_t k = static_cast<std::size_t>(table.EditValueCount - 1);
    const double m = med[static_cast<std::size_t>(i)];
    table.EditValueTraceNumbers2[k] = static_cast<std::int32_t>(i);
    table.EditValuePositions[k] = m > 0 ? static_cast<float>(scale * largest / m) : scale;
  }
}
