/*
 * Scans a range of velocities over one ensemble and writes for each a coherence trace, a panel of
 * moveout-corrected traces or stacks of neighbouring ensembles. ComputeVelocitySpectrum reads the
 * data whole, collects traces and offsets in a gather, runs SemblanceInto on batches of velocities
 * and commits a scratch file over the target, so a stopped or failed run keeps the old spectrum.
 * ConvertSemblanceToDepth then resamples the committed coherence file. Offsets come from the
 * Header and ProfileRange globals, which therefore have to describe the ensemble while they are
 * computed.
 */
#include "velocity/VelocitySpectrum.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRamLoaders.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisModel.h"
#include "velocity/VectorLoops.h"
#include "velocity/VelocityWorkers.h"

#include <algorithm>
#include <cmath>

#if KORVEX_VELOCITY_AVX2
#include <immintrin.h>
#endif

namespace {

std::string ProjectFile(const std::string& name) { return platform::JoinPath(Settings.ProjectDirectory, name); }

// The sample of a moveout time t (t^2 given): round((t - start) / dt), 0
// for a time beyond any trace or outside 1..ns.
inline std::int32_t MoveoutSample(double t2, double start, double dt, std::int32_t ns) {
  // A square that is zero, negative or NaN counts as time 0.
  const double t = t2 > 0 ? std::sqrt(t2) : 0;
  // The negated comparison also turns away NaN and infinity, which a plain >= test would let
  // through to the integer cast.
  if (!(std::fabs(t / dt) < 1e6)) return 0;
  const auto i = static_cast<std::int32_t>(std::nearbyint((t - start) / dt));
  // Traces are indexed from 1, so 0 is free to mean "no sample" to the callers.
  return i >= 1 && i <= ns ? i : 0;
}

// The zero-offset times of the samples k0 = lo..hi of a scan (t0 = start
// + k0 dt, negative times count as 0): their squares, and 1 where the curve
// bends (t0 > 0).
struct TZeroOffsetTimes {
  // The empty range 0..-1 matches no range SemblanceInto asks for, so the first velocity of a
  // buffer fills the tables.
  std::int32_t Lo = 0, Hi = -1;
  // Entry q of both belongs to sample Lo + q.
  std::vector<double> T0Squared, Bends;
};

TZeroOffsetTimes ZeroOffsetTimes(std::int32_t lo, std::int32_t hi, double start, double dt) {
  TZeroOffsetTimes z;
  z.Lo = lo;
  z.Hi = hi;
  const auto count = static_cast<std::size_t>(std::max(hi - lo + 1, 0));
  z.T0Squared.resize(count);
  z.Bends.resize(count);
  for (std::size_t q = 0; q < count; ++q) {
    // With start 0, dt 0.5 and lo -1 the times are 0, 0 and 0.5, giving squares 0, 0, 0.25 and
    // bends 0, 0, 1.
    const double t0 = std::max(0.0, start + (lo + static_cast<double>(q)) * dt);
    z.T0Squared[q] = t0 * t0;
    z.Bends[q] = t0 > 0 ? 1.0 : 0.0;
  }
  return z;
}

// Adding and taking away 1.5 x 2^52 leaves the nearest whole number,
// halves to the even one (as MoveoutSample), without a call.
constexpr double kRoundShift = 6755399441055744.0;

// The sums over the traces of the amplitudes (A) and their squares (B) at
// every zero-offset sample of z along the plain hyperbolae of velocity v.
// The sample of every point is found in one pass the compiler can
// vectorise, then taken over in a second. This is the path of processors
// without AVX2; TraceSumsAvx2 gives the same bytes four points at a time.
void TraceSumsPlain(const TSpectrumGather& g, double v, const TZeroOffsetTimes& z, double* a, double* b,
                    std::int32_t* at) {
  const std::size_t count = z.T0Squared.size();
  // The bound is put in time units so that the test in the loop is the t / dt < 1e6 of
  // MoveoutSample without another division.
  const double start = g.StartTime, dt = g.Dt, limit = 1e6 * dt;
  const std::int32_t ns = g.Samples;
  const double* t0sq = z.T0Squared.data();
  const double* bends = z.Bends.data();
  for (std::size_t k = 0; k < g.Traces.size(); ++k) {
    const double h = g.Offsets[k];
    // The moveout term is constant along a trace and is taken out of the inner loop. A velocity of
    // 0 or less gives a flat curve instead of a division by zero.
    const double c = v > 0 ? h * h / (v * v) : 0.0;
    for (std::size_t q = 0; q < count; ++q) {
      // Multiplying by bends switches the moveout off at t0 = 0 without a branch, which would
      // hinder vectorising.
      const double t = std::sqrt(t0sq[q] + c * bends[q]);
      // 2.5 becomes 2 and 3.5 becomes 4. The two steps must stay in this order: a compiler allowed
      // to reassociate floating point would cancel the shift and leave the value unrounded.
      const double i = ((t - start) / dt + kRoundShift) - kRoundShift;
      // The cast is reached only for values within 1..ns; NaN fails the comparisons and ends as 0.
      at[q] = t < limit && i >= 1 && i <= ns ? static_cast<std::int32_t>(i) : 0;
    }
    const float* tr = g.Traces[k];
    for (std::size_t q = 0; q < count; ++q) {
      if (at[q] == 0) continue;
      const double x = tr[at[q]];
      a[q] += x;
      b[q] += x * x;
    }
  }
}

#if KORVEX_VELOCITY_AVX2
// The same operations as TraceSumsPlain in the same order, on four points
// at once: square root, division and the rounding shift are exact in every
// lane, and no multiply is fused into an add (the target has no FMA), so the
// sums are those of the plain path to the bit. A point outside the trace
// loads nothing and adds +0, which leaves a sum that is never -0 unchanged.
__attribute__((target("avx2"))) void TraceSumsAvx2(const TSpectrumGather& g, double v, const TZeroOffsetTimes& z,
                                                     double* a, double* b) {
  // Clearing the two low bits gives the part that fills whole vectors: of 10 points 8 go through
  // the vector loop and 2 through the plain loop after it.
  const std::size_t count = z.T0Squared.size(), whole = count & ~std::size_t{3};
  const double start = g.StartTime, dt = g.Dt, limit = 1e6 * dt;
  const std::int32_t ns = g.Samples;
  const double* t0sq = z.T0Squared.data();
  const double* bends = z.Bends.data();
  const __m256d vStart = _mm256_set1_pd(start), vDt = _mm256_set1_pd(dt), vLimit = _mm256_set1_pd(limit);
  const __m256d vShift = _mm256_set1_pd(kRoundShift), vOne = _mm256_set1_pd(1.0);
  const __m256d vNs = _mm256_set1_pd(static_cast<double>(ns)), vZero = _mm256_setzero_pd();
  for (std::size_t k = 0; k < g.Traces.size(); ++k) {
    const double h = g.Offsets[k];
    const double c = v > 0 ? h * h / (v * v) : 0.0;
    const __m256d vc = _mm256_set1_pd(c);
    const float* tr = g.Traces[k];
    for (std::size_t q = 0; q < whole; q += 4) {
      const __m256d t = _mm256_sqrt_pd(_mm256_add_pd(_mm256_loadu_pd(t0sq + q), _mm256_mul_pd(vc, _mm256_loadu_pd(bends + q))));
      const __m256d i = _mm256_sub_pd(_mm256_add_pd(_mm256_div_pd(_mm256_sub_pd(t, vStart), vDt), vShift), vShift);
      // The ordered comparisons are false for NaN, so such a lane counts as outside, as in the
      // plain path.
      const __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(t, vLimit, _CMP_LT_OQ), _mm256_cmp_pd(i, vOne, _CMP_GE_OQ)),
                                           _mm256_cmp_pd(i, vNs, _CMP_LE_OQ));
      // Lanes outside are set to 0 before the conversion, so no value beyond the integer range is
      // converted. Inside, i is already whole and truncation changes nothing.
      const __m128i index = _mm256_cvttpd_epi32(_mm256_blendv_pd(vZero, i, inside));
      // The gather loads a lane where the top bit of its mask is set. Index 0 gives an empty mask,
      // and that lane keeps the 0 of the first argument.
      const __m128 take = _mm_castsi128_ps(_mm_cmpgt_epi32(index, _mm_setzero_si128()));
      // Amplitudes are widened to double before squaring, as in the plain loop; squaring them as
      // floats would change the sums.
      const __m256d x = _mm256_cvtps_pd(_mm_mask_i32gather_ps(_mm_setzero_ps(), tr, index, take, 4));
      _mm256_storeu_pd(a + q, _mm256_add_pd(_mm256_loadu_pd(a + q), x));
      _mm256_storeu_pd(b + q, _mm256_add_pd(_mm256_loadu_pd(b + q), _mm256_mul_pd(x, x)));
    }
    for (std::size_t q = whole; q < count; ++q) {
      const double t = std::sqrt(t0sq[q] + c * bends[q]);
      const double i = ((t - start) / dt + kRoundShift) - kRoundShift;
      if (!(t < limit && i >= 1 && i <= ns)) continue;
      const double x = tr[static_cast<std::int32_t>(i)];
      a[q] += x;
      b[q] += x * x;
    }
  }
}
#endif

// Clears the sums, which both paths add to, and picks the path. The index scratch is touched on
// the plain path alone, so its contents mean nothing to callers.
void TraceSumsAlongHyperbolae(const TSpectrumGather& g, double v, const TZeroOffsetTimes& z, std::vector<double>& A,
                              std::vector<double>& B, std::vector<std::int32_t>& index) {
  const std::size_t count = z.T0Squared.size();
  A.assign(count, 0.0);
  B.assign(count, 0.0);
#if KORVEX_VELOCITY_AVX2
  if (VelocityAvx2Loops()) return TraceSumsAvx2(g, v, z, A.data(), B.data());
#endif
  index.resize(count);
  TraceSumsPlain(g, v, z, A.data(), B.data(), index.data());
}

// Sum of f over the window [first, first + n) of a zero-offset series that
// begins at lo, slid from sample to sample. Where the window's sum has
// fallen far below what left the window since it was last summed afresh,
// the rounding of the slide would show: it is summed afresh there, and
// every 64 samples, so the sums stay those of the formula within rounding.
class TWindowSum {
public:
  // The series is held by reference and has to outlive this object unchanged, because a slide
  // subtracts values that an earlier call added.
  TWindowSum(const std::vector<double>& f, std::int32_t n) : f_(f), n_(n) {}
  double At(std::int32_t first) {
    // The slide is valid only one sample on from the previous call; a jump to another position
    // starts a fresh sum.
    if (first != last_ + 1 || (first & 63) == 0) {
      Fresh(first);
    } else {
      const double out = f_[static_cast<std::size_t>(first - 1)];
      // With n = 3, going from first = 4 to 5 adds f[7] and drops f[4].
      sum_ += f_[static_cast<std::size_t>(first + n_ - 1)] - out;
      removed_ = std::max(removed_, std::fabs(out));
      // After a value of 1e12 has left the window, a sum of 1000 or less may be mostly rounding
      // error and is not trusted.
      if (std::fabs(sum_) <= removed_ * 1e-9) Fresh(first);
    }
    last_ = first;
    return sum_;
  }

private:
  void Fresh(std::int32_t first) {
    sum_ = 0;
    for (std::int32_t j = 0; j < n_; ++j) sum_ += f_[static_cast<std::size_t>(first + j)];
    removed_ = 0;
  }
  const std::vector<double>& f_;
  std::int32_t n_;
  // With -2 here the first call, at 0, cannot be taken for a slide.
  std::int32_t last_ = -2;
  double sum_ = 0, removed_ = 0;
};

// The long-offset curve: the heterogeneity of each output sample bends the
// curve, so the sums depend on the output sample and are taken there.
void SemblanceLongOffset(const TSpectrumGather& g, double v, std::int32_t n, bool correlation,
                         const std::vector<double>& het, std::vector<double>& out) {
  const double start = g.StartTime, dt = g.Dt;
  const std::int32_t ns = g.Samples;
  // When the trace ends at or before time 0 the heterogeneity is left out, and both the velocity
  // and the curve stay plain.
  const bool positiveEnd = ns * dt + start > 0;
  for (std::int32_t s = 1; s <= ns; ++s) {
    const double G = het[static_cast<std::size_t>(s)];
    // G = 3 halves the velocity; G = 0 leaves it alone and makes u below equal to 1, which is the
    // plain hyperbola.
    const double ve = positiveEnd ? v / std::sqrt(G + 1) : v;
    double num = 0, den = 0;
    for (std::int32_t j = 1; j <= n; ++j) {
      // For n = 4 the correlation window covers s to s + 3 and the semblance window s - 1 to s +
      // 2. SemblanceInto uses the same windows for the plain curve.
      const std::int32_t k0 = correlation ? s + j - 1 : s + j - n / 2;
      const double t0 = std::max(0.0, start + k0 * dt);
      double sa = 0, sa2 = 0;
      for (std::size_t k = 0; k < g.Traces.size(); ++k) {
        const double h = g.Offsets[k];
        double t2 = t0 * t0;
        if (ve > 0 && t0 > 0) {
          // The factor shortens the times of far offsets. With G = 1, t0 = 1 and h equal to ve it
          // is 1 / (1/2 + 1) = 2/3, so t2 becomes 4/3 instead of 2.
          const double u = positiveEnd ? 1 / (h * h * G / ((G + 1) * t0 * t0 * ve * ve) + 1) : 1.0;
          t2 = (t0 * t0 + h * h / (ve * ve)) * u;
        }
        const std::int32_t i = MoveoutSample(t2, start, dt, ns);
        if (i == 0) continue;
        const double a = g.Traces[k][i];
        sa += a;
        sa2 += a * a;
      }
      if (correlation)
        num += sa * sa - sa2;
      else {
        num += sa * sa;
        den += sa2;
      }
    }
    // A window without energy gives 0 rather than 0 / 0. The division by the number of traces
    // follows in SemblanceInto.
    out[static_cast<std::size_t>(s)] = correlation ? num : (den > 0 ? num / den : 0.0);
  }
}

// The settings of one run after clamping. The velocities stay in the unit shown to the user, which
// the axis needs, and are converted when a curve is computed.
struct TSpectrumRun {
  TSpectrumMode Mode = TSpectrumMode::Semblance;
  std::int32_t First = 1, Last = 1, Step = 1, Velocities = 0, Window = 1;
  double MinVelocity = 0, VelocityStep = 0;
  TModelUnits Units;
  std::string VelocityUnit;
};

// The slant offset of trace k (1-based) of the ensemble in the header.
double SlantOffset(std::int32_t k, const TModelUnits& u) {
  // Depends on Header and ProfileRange, so the ensemble's own values must be current. The distance
  // along the line is combined at right angles with SRDistance: -3 and 4 give -5 before the
  // division by fd. The moveout formulas square the result, so its sign has no effect there.
  const double x =
      ProfileRange.ProfileStart - AnalysisModel.AnalysisShotPosition + (k - 1) * static_cast<double>(Header.TraceIncrement);
  const double sr = Header.SRDistance;
  return (x >= 0 ? 1 : -1) * std::sqrt(x * x + sr * sr) / u.fd;
}

// The traces of dataFile (its header in the globals) as [1..traces][1..ns].
bool ReadWholeProfile(const std::string& dataFile, TFloatMatrix& matrix) {
  // One extra row and column let traces and samples be addressed from 1. Negative counts are
  // treated as 0, and the zero fill stands where the loader writes nothing.
  matrix.assign(static_cast<std::size_t>(std::max(Header.TraceCount, 0)) + 1,
                std::vector<float>(static_cast<std::size_t>(std::max(Header.SamplesPerTrace, 0)) + 1, 0.0f));
  return ReadProfileIntoFloatMatrix(dataFile, matrix);
}

// Output trace of one velocity: per worker scratch buffers so the velocities
// of a batch run side by side and give the same values as one by one.
struct TWorkerBuffers {
  std::vector<double> A, B, F, Out;
  std::vector<std::int32_t> Index;
  // Made for the first velocity of a run: every velocity has the same.
  TZeroOffsetTimes Times;
};

std::string NamedRasterFile(std::string name) {
  RemoveFileExtension(name);
  return platform::SafeFileNameComponent(name) + ".DAT";
}

// Multiples of Step are counted from trace 1, not from First: with First 3, Last 10 and Step 4 the
// traces 4 and 8 are kept.
bool KeepInTraces(std::int32_t k, const TSpectrumRun& r) { return k % r.Step == 0 && k >= r.First && k <= r.Last; }

} // namespace

std::int32_t SpectrumVelocityCount(double minVelocity, double maxVelocity, double step) {
  // Also catches a NaN step.
  if (!(step > 0)) return 0;
  // Both ends count: 1000 to 3000 by 100 gives 21. The quotient is rounded, so the last velocity
  // can pass the maximum: 1 to 2 by 0.6 gives three, ending at 2.2.
  return static_cast<std::int32_t>(platform::Round((maxVelocity - minVelocity) / step)) + 1;
}

namespace {

// Computes the coherence trace of one velocity. The sums A and B over the traces are made once per
// zero-offset sample and windows are then slid over them, so the cost hardly grows with the window
// length; the long-offset curve cannot share sums and sums each window directly.
void SemblanceInto(const TSpectrumGather& g, double v, std::int32_t n, bool correlation,
                   const std::vector<double>& heterogeneity, TWorkerBuffers& b, std::vector<double>& out) {
  const std::int32_t ns = g.Samples;
  // Sized and cleared before the checks, so the caller can read samples 0..ns even when the input
  // is refused.
  out.assign(static_cast<std::size_t>(std::max(ns, 0)) + 1, 0.0);
  if (ns < 1 || !(g.Dt > 0)) return;
  n = std::max(n, 1);
  const auto M = static_cast<double>(g.Traces.size());
  if (!heterogeneity.empty()) {
    SemblanceLongOffset(g, v, n, correlation, heterogeneity, out);
  } else {
    // Zero-offset samples the windows of samples 1..ns reach.
    const std::int32_t lo = correlation ? 1 : 2 - n / 2;
    // Either way the range holds ns + n - 1 samples, exactly what ns windows of length n need. For
    // ns = 100 and n = 4 semblance takes 0..102 and correlation 1..103.
    const std::int32_t hi = correlation ? ns + n - 1 : ns + n - n / 2;
    // The tables are compared by range alone. A buffer must therefore stay with gathers of one
    // start time and sample interval.
    if (b.Times.Lo != lo || b.Times.Hi != hi) b.Times = ZeroOffsetTimes(lo, hi, g.StartTime, g.Dt);
    TraceSumsAlongHyperbolae(g, v, b.Times, b.A, b.B, b.Index);
    const auto count = b.A.size();
    b.F.resize(count);
    if (correlation) {
      // The square of the sum less the sum of squares leaves the products of different traces,
      // each pair twice: amplitudes 1, 2, 3 give 36 - 14 = 22 = 2 (2 + 3 + 6).
      for (std::size_t q = 0; q < count; ++q) b.F[q] = b.A[q] * b.A[q] - b.B[q];
      TWindowSum c(b.F, n);
      for (std::int32_t s = 1; s <= ns; ++s) out[static_cast<std::size_t>(s)] = c.At(s - lo);
    } else {
      for (std::size_t q = 0; q < count; ++q) b.F[q] = b.A[q] * b.A[q];
      TWindowSum num(b.F, n), den(b.B, n);
      for (std::int32_t s = 1; s <= ns; ++s) {
        // This comes to s - 1 for any n, so the windows begin at entry 0 and move on by one, as
        // TWindowSum needs to slide.
        const std::int32_t first = s + 1 - n / 2 - lo;
        const double d = den.At(first);
        const double e = num.At(first);
        out[static_cast<std::size_t>(s)] = d > 0 ? e / d : 0.0;
      }
    }
  }
  // Negative correlation is cut to 0. Semblance is divided by the number of traces, so that equal
  // traces give 1: four of amplitude 2 give 64 / 16 = 4, then 1. Traces whose curve leaves the
  // record still count in the divisor.
  for (std::int32_t s = 1; s <= ns; ++s) {
    double& x = out[static_cast<std::size_t>(s)];
    if (correlation)
      x = std::max(x, 0.0);
    else if (M >= 1)
      x /= M;
  }
}

} // namespace

// Entry for a single velocity: the buffers are made anew, so the time tables are not shared
// between calls as they are within a spectrum run.
void SemblanceAlongHyperbolae(const TSpectrumGather& g, double v, std::int32_t n, bool correlation,
                              const std::vector<double>& heterogeneity, std::vector<double>& out) {
  TWorkerBuffers b;
  SemblanceInto(g, v, n, correlation, heterogeneity, b, out);
}

// Derives the heterogeneity from how far the rms velocity exceeds the mean velocity of the model.
// Samples that get no value stay 0, which SemblanceLongOffset treats as the plain hyperbola.
std::vector<double> ComputeHeterogeneityFunction(std::int32_t samples, double dt, double factor, double window) {
  std::vector<double> het(static_cast<std::size_t>(std::max(samples, 0)) + 1, 0.0);
  if (samples < 1 || !(dt > 0)) return het;
  std::vector<float> rms(het.size() + 1, 0.0f), mean(het.size() + 1, 0.0f);
  std::int32_t count = AnalysisModel.ModelNodeCount;
  VelocityFunctionFromModel1D(VelocityFunctions.ModelNodeVelocity, AnalysisModel.ModelNodeDepth, count, 1, samples,
                              0.3, dt, true, true, rms, 0);
  // Set again so that both calls start from the model's node count, whatever the first one left in
  // the variable.
  count = AnalysisModel.ModelNodeCount;
  VelocityFunctionFromModel1D(VelocityFunctions.ModelNodeVelocity, AnalysisModel.ModelNodeDepth, count, 1, samples,
                              0.3, dt, true, true, mean, 1);
  // The values are shifted later by twice the window plus two samples: a window of 0.1 at dt 0.01
  // gives (10 + 1) * 2 = 22. The first p samples stay 0, and with p >= samples all of them do.
  const std::int64_t p = (platform::Round(window / dt) + 1) * 2;
  if (!(mean[static_cast<std::size_t>(samples)] > 0)) return het;
  for (std::int64_t s = 1; s <= samples - p; ++s) {
    const double vr = rms[static_cast<std::size_t>(s)], vm = mean[static_cast<std::size_t>(s)];
    // An rms velocity of 2.2 over a mean of 2 gives 1.21 - 1 = 0.21 before the factor.
    const double g = vm > 0 ? (vr * vr / (vm * vm) - 1) * factor : 0.0;
    // Negative values and NaN become 0, which keeps G + 1 at 1 or more for the square root and the
    // divisions of the curve.
    het[static_cast<std::size_t>(s + p)] = g > 0 ? g : 0.0;
  }
  return het;
}

namespace {

// Reads the file named in slot 8 of Header.DataFileNames, so callers set that slot first.
void ReadEnsembleHeader() {
  ReadHeaderOfDataFileKeepDisplay(8);
}

// The moveout-corrected traces of one velocity (modes 3 and 4): sample j of
// trace k taken from its curve at t0 = start + j dt.
void MoveoutCorrectTrace(const float* tr, double h, double v, std::int32_t ns, double start, double dt, float* out) {
  for (std::int32_t j = 1; j <= ns; ++j) {
    // The time of j is the inverse of MoveoutSample: at offset 0 and times not below 0, sample j
    // maps to itself.
    const double t0 = std::max(0.0, start + j * dt);
    // The moveout term applies at t0 = 0 as well, unlike in the coherence sums, where the bends
    // switch it off.
    const double t2 = v > 0 ? t0 * t0 + h * h / (v * v) : t0 * t0;
    const std::int32_t i = MoveoutSample(t2, start, dt, ns);
    out[j] = i > 0 ? tr[i] : 0.0f;
  }
}

std::string Stopped(const std::string& why) {
  VelocitySpectrum.StopReason = why;
  return why;
}

} // namespace

// Runs one scan in the order read, compute, write, commit. Written is set only after the commit
// succeeded. Returns for unusable input leave StopReason empty, while a cancelled run or a failed
// file leaves a text there.
TSpectrumResult ComputeVelocitySpectrum(TSpectrumMode mode) {
  auto& status = ProcessingStatus;
  auto& spectrum = VelocitySpectrum;
  auto& m = AnalysisModel;
  TSpectrumResult result;
  status.CancelRequested = false;
  spectrum.StopReason.clear();
  const std::string ensemble = Header.DataFileNames[8];
  if (ensemble.empty()) return result;
  ReadEnsembleHeader();
  if (Header.HeaderReadFailed) return result;
  TSpectrumRun r;
  r.Mode = mode;
  const std::int32_t traces = Header.TraceCount, ns = Header.SamplesPerTrace;
  const double dt = Header.TimeIncrement, start = Header.StartTime;
  if (ns < 1 || !(dt > 0) || traces < 1) return result;
  r.First = std::max(m.AnalysisFirstTrace, 1);
  r.Last = std::min(m.AnalysisLastTrace, traces);
  // A last trace below 1 stands for the whole ensemble and replaces the minimum taken above.
  if (m.AnalysisLastTrace < 1) r.Last = traces;
  r.Step = std::max(m.AnalysisTraceStep, 1);
  if (r.Step > traces) return result;
  // At least one group means at least Step consecutive traces, and these include a multiple of
  // Step, so KeepInTraces finds a trace. A reversed range gives 0 or less and is refused below.
  const std::int32_t groups = (r.Last - r.First + 1) / r.Step;
  r.Velocities = SpectrumVelocityCount(m.SpectrumMinVelocity, m.SpectrumMaxVelocity, m.SpectrumVelocityStep);
  if (groups < 1 || r.Velocities < 1) return result;
  r.MinVelocity = m.SpectrumMinVelocity;
  r.VelocityStep = m.SpectrumVelocityStep;
  r.Units = CurrentModelUnits();
  {
    std::string unit = Settings.VelocityDimension;
    float fv = 1, ft = 1;
    GetVelocityUnitFactor(fv, ft, unit, true);
    r.VelocityUnit = unit;
  }

  // Mode 4: the neighbours, each read whole; the others only the ensemble.
  std::vector<std::string> files{ensemble};
  if (mode == TSpectrumMode::CvStack) {
    files = CollectAdjacentEnsembleFiles();
    if (files.empty()) files = {ensemble};
    // The ensemble is made current again before the snapshot below, whatever collecting the
    // neighbours left in the globals.
    Header.DataFileNames[8] = ensemble;
    ReadEnsembleHeader();
  }
  // These copies are what later exits put back, since reading the neighbours and describing the
  // output both overwrite the globals.
  const THeaderGlobals ensembleHeader = Header;
  const TProfileRangeGlobals ensembleRange = ProfileRange;
  std::vector<TFloatMatrix> data(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    Header.DataFileNames[8] = files[f];
    ReadEnsembleHeader();
    // A neighbour that cannot be read or has another sample count is left out of the stacks; for
    // the ensemble itself the run ends.
    if (Header.HeaderReadFailed || Header.SamplesPerTrace != ns || !ReadWholeProfile(files[f], data[f])) {
      if (files[f] == ensemble) {
        Header.DataFileNames[8] = ensemble;
        ReadEnsembleHeader();
        return result;
      }
      // Emptied but not removed, so that data and files keep the same indices.
      data[f].clear();
    }
  }
  // Must come before the gather is built, because SlantOffset works from these globals and the
  // last file read may have been a neighbour.
  Header = ensembleHeader;
  ProfileRange = ensembleRange;
  const std::size_t current =
      static_cast<std::size_t>(std::find(files.begin(), files.end(), ensemble) - files.begin());

  // The gather points into data[current] and copies no samples, so that matrix must not be resized
  // while the gather is in use.
  TSpectrumGather g;
  g.Samples = ns;
  g.StartTime = start;
  g.Dt = dt;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!KeepInTraces(k, r) || static_cast<std::size_t>(k) >= data[current].size()) continue;
    g.Traces.push_back(data[current][static_cast<std::size_t>(k)].data());
    g.Offsets.push_back(SlantOffset(k, r.Units));
  }
  // A window of 0.1 at dt 0.004 is 25 samples; anything that rounds to less than one sample
  // becomes 1.
  r.Window = std::max<std::int32_t>(1, static_cast<std::int32_t>(platform::Round(m.SpectrumTimeWindow / dt)));
  std::vector<double> het;
  if (m.LongOffsetApproximation && (mode == TSpectrumMode::Semblance || mode == TSpectrumMode::Correlation))
    het = ComputeHeterogeneityFunction(ns, dt, 1.0, m.SpectrumTimeWindow);

  const bool coherence = mode == TSpectrumMode::Semblance || mode == TSpectrumMode::Correlation;
  const std::string& named = coherence ? spectrum.SemblanceRasterFileName : spectrum.CVSRasterFileName;
  // A named raster goes to ROHDATA under the project directory; without a name a fixed work file
  // in the project directory is replaced by the next run.
  const std::string target =
      named.empty() ? ProjectFile(coherence ? "DUMMYDAT.DAT" : "DUMMYDA0.DAT")
                    : platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ROHDATA"),
                                         NamedRasterFile(named));

  // The output header: the ensemble's with the table's settings.
  if (coherence) Header.DataFormatCode = 1;
  const std::int32_t length = TraceRecordLength();
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile out(scratch);
  if (!out.Create(length)) {
    out.IOResult();
    platform::DeleteFile(scratch);
    Header = ensembleHeader;
    Stopped("error during opening outputfile " + target + " - the previous spectrum is kept");
    return result;
  }
  // The traces go out one after the other: through a block, not a system
  // call per record (a failing write shows at Close).
  out.UseBlockBuffer(std::int64_t{1} << 16);

  status.Show();
  status.Memo1.Clear();
  status.Memo1.Add(mode == TSpectrumMode::Correlation ? "unnormalized crosscorrelation" : "calculating semblance");
  status.StatusMemoLine = 1;
  status.Memo1.Add("finished: 0%");
  status.ProgressBar1.SetMin(0);
  status.ProgressBar1.SetMax(r.Velocities);
  status.ProgressBar1.SetStep(1);
  status.ProgressBar1.SetPosition(0);

  // The coherence traces of a batch of velocities are made on the pool, then
  // written in order. Eight velocities a worker make a batch: the workers
  // are woken once for many velocities, and Cancel is still seen often.
  TTraceLoopWorkers* workers = coherence ? VelocityWorkers() : nullptr;
  const std::int32_t workerCount = workers ? workers->Count() : 1;
  // With four workers a batch is 32 velocities. The panel and stack modes run on this thread, one
  // velocity at a time.
  const std::int32_t batch = coherence ? 8 * workerCount : 1;
  std::vector<TWorkerBuffers> buffers(static_cast<std::size_t>(workerCount));
  // Coherence traces of a batch, and all of them for the correlation's
  // normalisation afterwards.
  std::vector<std::vector<float>> traceOut(static_cast<std::size_t>(r.Velocities));
  TTraceRecord16 header{};
  bool failed = false, cancelled = false;
  std::int32_t written = 0;
  double maxAbs = 0;
  std::vector<float> trace(static_cast<std::size_t>(ns) + 1, 0.0f);
  // Velocity i counts from 1: a minimum of 1000 and a step of 100 give 1200 / ft for i = 3.
  const auto velocityOf = [&](std::int32_t i) { return ((i - 1) * r.VelocityStep + r.MinVelocity) / r.Units.ft; };
  for (std::int32_t first = 1; first <= r.Velocities && !failed && !cancelled; first += batch) {
    const std::int32_t count = std::min(batch, r.Velocities - first + 1);
    if (coherence) {
      // An item changes nothing but its worker's buffer and the output trace of its own velocity,
      // so items need no lock between them.
      const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t worker) {
        TWorkerBuffers& b = buffers[static_cast<std::size_t>(worker)];
        const std::int32_t i = first + index;
        SemblanceInto(g, velocityOf(i), r.Window, mode == TSpectrumMode::Correlation, het, b, b.Out);
        auto& o = traceOut[static_cast<std::size_t>(i - 1)];
        o.assign(static_cast<std::size_t>(ns) + 1, 0.0f);
        for (std::int32_t s = 1; s <= ns; ++s) o[static_cast<std::size_t>(s)] = static_cast<float>(b.Out[static_cast<std::size_t>(s)]);
      };
      if (workers) {
        // The traces are read below only after this object has gone out of scope.
        const TTraceLoopWorkers::TStarted started(*workers, count, item);
      } else {
        for (std::int32_t index = 0; index < count; ++index) item(index, 0);
      }
    }
    // Writing follows the velocity number, whatever order the workers finished in, because the
    // trace position stands for the velocity on the axis.
    for (std::int32_t i = first; i < first + count && !failed; ++i) {
      const double v = velocityOf(i);
      if (coherence) {
        auto& o = traceOut[static_cast<std::size_t>(i - 1)];
        if (mode == TSpectrumMode::Semblance) {
          for (std::int32_t s = 1; s <= ns; ++s) {
            result.MinValue = std::min(result.MinValue, o[static_cast<std::size_t>(s)]);
            result.MaxValue = std::max(result.MaxValue, o[static_cast<std::size_t>(s)]);
          }
          header.Header.TraceNumber = i;
          WriteTraceRecord(out, o.data(), header, ns, scratch, length, failed);
          ++written;
          // Semblance needs no second pass, so the trace is dropped here; correlation keeps its
          // traces until the overall maximum is known.
          o = {};
        } else {
          for (std::int32_t s = 1; s <= ns; ++s) maxAbs = std::max(maxAbs, std::fabs(static_cast<double>(o[static_cast<std::size_t>(s)])));
        }
      } else if (mode == TSpectrumMode::CvPanel) {
        for (std::size_t k = 0; k < g.Traces.size() && !failed; ++k) {
          MoveoutCorrectTrace(g.Traces[k], g.Offsets[k], v, ns, start, dt, trace.data());
          // Traces are numbered through all panels, while the ensemble number tells the velocity:
          // with 12 traces a panel, the first of velocity 3 is trace 25.
          header.Header.TraceNumber = written + 1;
          header.Header.EnsembleNumber = i;
          WriteTraceRecord(out, trace.data(), header, ns, scratch, length, failed);
          ++written;
        }
      } else {
        // One stack per listed ensemble, from one side through the current
        // one to the other, with the current ensemble's offsets.
        for (std::size_t f = 0; f < data.size() && !failed; ++f) {
          if (data[f].empty()) continue;
          std::vector<double> stack(static_cast<std::size_t>(ns) + 1, 0.0);
          std::int32_t used = 0;
          for (std::int32_t l = r.First; l <= r.Last && static_cast<std::size_t>(l) < data[f].size(); ++l) {
            MoveoutCorrectTrace(data[f][static_cast<std::size_t>(l)].data(), SlantOffset(l, r.Units), v, ns, start, dt,
                                trace.data());
            for (std::int32_t s = 1; s <= ns; ++s) stack[static_cast<std::size_t>(s)] += trace[static_cast<std::size_t>(s)];
            ++used;
          }
          // The divisor is half the number of traces, so the stack is twice their mean: ten traces
          // give the sum / 5. A single trace is left as it is.
          for (std::int32_t s = 1; s <= ns; ++s)
            trace[static_cast<std::size_t>(s)] =
                static_cast<float>(used > 1 ? stack[static_cast<std::size_t>(s)] / (used * 0.5) : stack[static_cast<std::size_t>(s)]);
          header.Header.TraceNumber = written + 1;
          header.Header.EnsembleNumber = i;
          WriteTraceRecord(out, trace.data(), header, ns, scratch, length, failed);
          ++written;
        }
      }
      status.Memo1.RewriteCounterLine(
          status.StatusMemoLine, platform::FormatFixed(i * 100.0 / r.Velocities, 4, 0) + " % finished");
      status.ProgressBar1.StepIt();
    }
    // Cancel is noticed here, between batches, so a started batch is finished first.
    status.ProcessMessages();
    if (status.CancelRequested) cancelled = true;
  }
  // The correlation normalised to at most 2.
  if (mode == TSpectrumMode::Correlation && !failed && !cancelled) {
    // A largest value of 50 gives the factor 0.04 and becomes 2. When every value is 0 the traces
    // are written unscaled, which avoids dividing by 0.
    const double scale = maxAbs != 0 ? 2 / maxAbs : 1.0;
    for (std::int32_t i = 1; i <= r.Velocities && !failed; ++i) {
      auto& o = traceOut[static_cast<std::size_t>(i - 1)];
      for (std::int32_t s = 1; s <= ns; ++s) {
        float& x = o[static_cast<std::size_t>(s)];
        if (maxAbs != 0) x = static_cast<float>(x * scale);
        result.MinValue = std::min(result.MinValue, x);
        result.MaxValue = std::max(result.MaxValue, x);
      }
      header.Header.TraceNumber = i;
      WriteTraceRecord(out, o.data(), header, ns, scratch, length, failed);
      ++written;
    }
  }
  out.Close();
  if (out.IOResult() != 0) failed = true;
  status.Close();
  // Common exit once the scratch file exists: removes it, puts the ensemble's globals back and
  // returns the result with Written not yet set.
  const auto giveUp = [&](const std::string& why) {
    platform::DeleteFile(scratch);
    Header = ensembleHeader;
    ProfileRange = ensembleRange;
    Stopped(why);
    return result;
  };
  if (cancelled) return giveUp("velocity spectrum stopped - the previous spectrum is kept");
  if (failed || written == 0) return giveUp("error during writing " + target + " - the previous spectrum is kept");

  // The header of the spectrum.
  Header.TraceCount = written;
  Header.HeaderSpareInt1 = 0;
  Header.ProfileDirection = "X";
  const double vmin = r.MinVelocity, vmax = m.SpectrumMaxVelocity;
  if (coherence) {
    Header.TraceIncrement = static_cast<float>(r.VelocityStep);
    SetProfileCoordinateRange(vmin, vmax);
    Header.InputScaling = 1;
    Header.PlotMode = "Pointmode";
    Header.ShowWiggleInPointMode = false;
    const bool spread = result.MaxValue > result.MinValue;
    // Values from 0 to 0.8 give the zero level 0.4 and the scale 4096 / 0.8 = 5120. Without any
    // spread the fixed pair 0 and 1 avoids a division by zero.
    Header.AmplitudeZeroLevel = spread ? (result.MinValue + result.MaxValue) / 2 : 0.0f;
    Header.PlotScale = spread ? 4096 / (result.MaxValue - result.MinValue) : 1.0f;
    Header.XAxisName = "velocity [" + r.VelocityUnit + "]";
  } else {
    // Traces per velocity. For the stacks this is the number of ensembles that could be read,
    // found from the count written.
    const std::int32_t perPanel = mode == TSpectrumMode::CvPanel ? static_cast<std::int32_t>(g.Traces.size())
                                                                 : std::max<std::int32_t>(1, written / r.Velocities);
    // One panel spans one velocity step: 20 traces at a step of 100 lie 5 apart.
    Header.TraceIncrement = static_cast<float>(r.VelocityStep / std::max(perPanel, 1));
    // The axis starts half a panel early so that a panel is centred on its velocity: with 20
    // traces 5 apart and a minimum of 1000 it starts at 950.
    SetProfileCoordinateRange(vmin - Header.TraceIncrement * 0.5 * perPanel, vmax);
    Header.XAxisName = (mode == TSpectrumMode::CvPanel ? "CV panel [" : "CV stack [") + r.VelocityUnit + "]";
  }
  Header.UserXAxisName = true;
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  // The spectrum is made anew by every start: a work file, not flushed.
  const platform::TWorkFileCommits workFile;
  const TPairCommit commit = CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName);
  // The globals described the spectrum just for its parameter file and return to the ensemble
  // whether or not the commit succeeded.
  Header = ensembleHeader;
  ProfileRange = ensembleRange;
  if (commit != TPairCommit::Done) {
    Stopped("error during writing " + target + " - the previous spectrum is kept");
    return result;
  }
  result.Written = true;
  result.OutputFile = target;
  // Set after the restore above, which would otherwise overwrite the name.
  Header.DataFileNames[5] = target;
  // ConvertSemblanceToDepth takes its input from here, so it works on the latest committed
  // semblance or correlation.
  if (coherence) spectrum.SemblanceFileName = target;
  Header.DataFileNames[8] = ensemble;
  ReadEnsembleHeader();
  return result;
}

// Resamples the coherence traces from time to depth through one sample table, since all velocities
// share the same model. Returns the new file's name, or an empty string when there is no source or
// a step fails.
std::string ConvertSemblanceToDepth() {
  auto& m = AnalysisModel;
  const std::string source = VelocitySpectrum.SemblanceFileName;
  if (source.empty() || !platform::FileExists(source)) return {};
  const std::string ensemble = Header.DataFileNames[8];
  Header.DataFileNames[7] = source;
  ReadHeaderOfDataFileKeepDisplay(7);
  const std::int32_t ns = Header.SamplesPerTrace;
  const double dt = Header.TimeIncrement, start = Header.StartTime;
  TFloatMatrix raster;
  const auto restore = [&] {
    Header.DataFileNames[8] = ensemble;
    // Without an ensemble there is no header to go back to, and the globals keep the values of the
    // coherence file.
    if (!ensemble.empty()) ReadEnsembleHeader();
  };
  // At least two samples are needed because the depth step divides by ns - 1.
  if (Header.HeaderReadFailed || ns < 2 || !(dt > 0) || !ReadWholeProfile(source, raster)) {
    restore();
    return {};
  }
  const TModelUnits u = CurrentModelUnits();
  // The sample count is kept and spread from depth 0 to the model's maximum: 101 samples over 50
  // give a step of 0.5.
  const double dz = m.ModelMaxDepth / (ns - 1.0);
  std::vector<float> v(static_cast<std::size_t>(ns) + 1, 0.0f);
  std::int32_t count = m.ModelNodeCount;
  VelocityFunctionFromModel1D(VelocityFunctions.ModelNodeVelocity, m.ModelNodeDepth, count, 1, ns, 0, dz, false, false,
                              v, 1);
  // Depth sample i takes the time sample of its two-way time.
  std::vector<std::int32_t> from(static_cast<std::size_t>(ns) + 1, 0);
  for (std::int32_t i = 1; i <= ns; ++i) {
    // Half the velocity turns two-way time into depth. With half = 0.05, dz = 0.5, start 0 and dt
    // 2, sample 21 lies at depth 10, time 200, and takes time sample 101.
    const double half = u.fv * v[static_cast<std::size_t>(i)] / 2;
    if (!(half > 0)) continue;
    const double s = ((i - 1) * dz / half - start) / dt;
    // Keeps NaN and huge quotients away from the integer conversion.
    if (!(std::fabs(s) < 1e9)) continue;
    const auto k = static_cast<std::int64_t>(platform::Trunc(s)) + 1;
    // Depths outside the recorded time keep 0 and come out as zero amplitude.
    if (k >= 1 && k <= ns) from[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(k);
  }
  const std::string target = ProjectFile("DUMMYDA2.DAT");
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile out(scratch);
  const std::int32_t length = TraceRecordLength();
  // If the file cannot be created the loop is skipped, and the common failure exit below cleans
  // up.
  bool failed = !out.Create(length);
  std::vector<float> trace(static_cast<std::size_t>(ns) + 1, 0.0f);
  TTraceRecord16 header{};
  for (std::int32_t t = 1; t <= Header.TraceCount && !failed && static_cast<std::size_t>(t) < raster.size(); ++t) {
    const auto& tr = raster[static_cast<std::size_t>(t)];
    for (std::int32_t i = 1; i <= ns; ++i) {
      const std::int32_t k = from[static_cast<std::size_t>(i)];
      trace[static_cast<std::size_t>(i)] = k > 0 ? tr[static_cast<std::size_t>(k)] : 0.0f;
    }
    header.Header.TraceNumber = t;
    WriteTraceRecord(out, trace.data(), header, ns, scratch, length, failed);
  }
  out.Close();
  if (failed || out.IOResult() != 0) {
    platform::DeleteFile(scratch);
    restore();
    return {};
  }
  // The axis fields change from time to depth before the commit, which writes the parameter file;
  // restore() has to wait until after it.
  Header.TimeIncrement = static_cast<float>(dz);
  Header.StartTime = 0;
  Header.TimeDimension = Header.DistanceDimension;
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  const platform::TWorkFileCommits workFile;
  const bool done = CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName) == TPairCommit::Done;
  restore();
  return done ? target : std::string();
}
