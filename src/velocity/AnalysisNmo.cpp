#include "velocity/AnalysisNmo.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/InnerFlows.h"
#include "processing/TraceLoopWorkers.h"
#include "velocity/AnalysisModel.h"
#include "velocity/TraceRecordHead.h"
#include "velocity/VectorLoops.h"
#include "velocity/VelocityWorkers.h"

#if KORVEX_VELOCITY_AVX2
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

TAnalysisModelGlobals& M() { return AnalysisModel; }

std::string ProjectFile(const char* name) { return platform::JoinPath(Settings.ProjectDirectory, name); }

// The velocities of the correction for every sample: v_rms^2 and v_mean^2
// at two-way time q x dt from the walk down the model, the same for every
// trace of an ensemble; false with the sample where a layer had no positive
// velocity.
struct TSampleVelocities {
  std::vector<double> Rms2, Mean2;
  std::int32_t StoppedAt = 0;
};

double LayerVelocity(std::int32_t k, const TModelUnits& u) {
  ComputeLayerQuantities(k, u);
  return M().ModelLayerVelocity[static_cast<std::size_t>(k)];
}

bool WalkNmoVelocities(std::int32_t steps, double dt, const TModelUnits& u, TSampleVelocities& out) {
  const std::int32_t N = M().ModelNodeCount;
  out.Rms2.assign(static_cast<std::size_t>(steps) + 1, 0.0);
  out.Mean2.assign(static_cast<std::size_t>(steps) + 1, 0.0);
  std::int32_t k = 1;
  double z = 0, s1 = 0, s2 = 0;
  for (std::int32_t n = 1; n <= steps; ++n) {
    const double t0 = n * dt;
    const double v = LayerVelocity(k, u);
    if (!(v > 0)) {
      out.StoppedAt = n;
      return false;
    }
    // The step that reaches a layer bottom still lies in that layer: its
    // velocity joins the sums before the walk enters the next one, so that
    // the RMS velocity at a reflector's t0 is that of the layers above it.
    z += dt * 0.5 * v;
    s2 += v * v * dt;
    s1 += v * dt;
    if (NodeDepth(2 * k) / u.fd <= z && k < N / 2) ++k;
    out.Rms2[static_cast<std::size_t>(n)] = s2 / t0;
    out.Mean2[static_cast<std::size_t>(n)] = (s1 / t0) * (s1 / t0);
  }
  return true;
}

// The direct arrival at straight distance h of a VSP trace: its sample, or
// 0 when the walk does not get there within the trace; -1 after a layer
// without positive velocity.
std::int32_t DirectArrivalSample(double h, std::int32_t ns, double dt, const TModelUnits& u) {
  const std::int32_t N = M().ModelNodeCount;
  std::int32_t k = 1;
  double z = 0;
  for (std::int32_t q = 1; q <= ns; ++q) {
    const double v = LayerVelocity(k, u);
    if (!(v > 0)) return -1;
    z += dt * v;
    if (NodeDepth(2 * k) / u.fd <= z && k < (N + 1) / 2) ++k;
    if (z >= h) return q;
  }
  return 0;
}

// Sample index of a time on the trace's sample grid, 0 outside 1..ns.
inline std::int32_t SampleIndex(double t, double dt, std::int32_t ns) {
  const double s = t / dt;
  if (!(std::fabs(s) < 1e6)) return 0;
  // Halves to the even neighbour, as Round does.
  const auto i = static_cast<std::int32_t>(std::nearbyint(s));
  return i >= 1 && i <= ns ? i : 0;
}

// The depth view's sample map: depth sample i (dz = ModelMaxDepth / (ns -
// 1), mean velocity of the model down to each depth) takes the corrected
// sample Map[i], 0 for none. The same for every trace of an ensemble.
std::vector<std::int32_t> DepthSampleMap(std::int32_t ns, double dt, const TModelUnits& u) {
  std::vector<std::int32_t> map(static_cast<std::size_t>(ns) + 1, 0);
  if (ns < 2) return map;
  const double dz = M().ModelMaxDepth / (ns - 1.0);
  std::vector<float> v(static_cast<std::size_t>(ns) + 1, 0.0f);
  std::int32_t count = M().ModelNodeCount;
  VelocityFunctionFromModel1D(VelocityFunctions.ModelNodeVelocity, M().ModelNodeDepth, count, 1, ns, 0, dz, false,
                              false, v, 1);
  for (std::int32_t i = 1; i <= ns; ++i) {
    const double half = u.fv * v[static_cast<std::size_t>(i)] / 2;
    if (!(half > 0)) continue;
    const double time = (i - 1) * dz / half;
    const double s = (time - Header.StartTime) / dt;
    if (!(std::fabs(s) < 1e9)) continue;
    const auto k = static_cast<std::int64_t>(platform::Trunc(s)) + 1;
    if (k >= 1 && k <= ns) map[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(k);
  }
  return map;
}

// One ensemble read whole with everything its correction needs. It is
// read on the calling thread, because the reads go through the header and
// trace globals and the model walk keeps its layer quantities in globals;
// its traces are then corrected on any thread, each into its own place,
// and stacked in their order on the calling thread again, so that the
// bytes do not depend on the number of workers.
struct TNmoEnsemble {
  std::int32_t Ns = 0, Length = 0, Traces = 0;
  double Dt = 0, Start = 0;
  bool Vsp = false, LongOffset = false;
  // A layer without positive velocity: the walk stopped before the first
  // trace (reflections) or at the trace after the read ones (VSP).
  bool Stopped = false;
  // VSP corridor: width and taper in samples, the taper's phase step.
  std::int32_t W = 0, T = 0;
  double TaperStep = 0;
  // Per sample: t0, v_rms^2, v_mean^2, t0^2 (0 before time 0), 1 / v_rms^2
  // and whether the sample lies before time 0.
  std::vector<double> T0, Rms2, Mean2, T0Squared, InverseRms2;
  std::vector<unsigned char> BeforeStart;
  // Empty: the time view.
  std::vector<std::int32_t> DepthMap;
  // The traces of the analysis range at stride ns + 1 from element 1; per
  // trace its distance h (base units), its direct-arrival sample (VSP, 0:
  // none) and, for a written view, its record head; the corrected traces.
  // Input and Output only grow: their first Count() traces are this
  // ensemble's, so that the buffers of one redraw serve the next.
  std::vector<float> Input, Output;
  // The stack trace of the corrected traces (StackNmoEnsemble), made by the
  // correction that finishes the last trace.
  std::vector<float> Stack;
  std::vector<double> H;
  std::vector<std::int32_t> Direct;
  std::vector<TRecordHead> Heads;
  // The record head the last read left (the stack trace is written with it).
  TRecordHead Last;
  // The header globals and profile start of the read ensemble.
  THeaderGlobals Header;
  double ProfileStart = 0;

  std::size_t Count() const { return H.size(); }
  std::size_t Stride() const { return static_cast<std::size_t>(Ns) + 1; }
};

enum class TNmoRead { Failed, Read };

// The ensembles of the last corrections with their buffers: the window
// redraws again and again while the model is dragged, and each redraw
// reads and corrects the same ensembles, so their buffers are neither
// allocated nor cleared anew. Released when they grew beyond this many
// samples.
constexpr std::size_t kKeptSamples = std::size_t{1} << 25;
// The block of the ensembles' reads and the views' writes.
constexpr std::int64_t kFileBlock = std::int64_t{1} << 16;
std::vector<TNmoEnsemble>& KeptEnsembles() {
  static std::vector<TNmoEnsemble> kept;
  return kept;
}
TNmoEnsemble& KeptEnsemble(std::size_t i) {
  std::vector<TNmoEnsemble>& kept = KeptEnsembles();
  if (kept.size() <= i) kept.resize(i + 1);
  return kept[i];
}
void ReleaseLargeEnsembleBuffers() {
  std::size_t samples = 0;
  for (const TNmoEnsemble& e : KeptEnsembles()) samples += e.Input.capacity() + e.Output.capacity();
  if (samples > kKeptSamples) KeptEnsembles() = {};
}

// The most steps of the velocity walk from time 0 to an ensemble's last
// sample (16 bytes each).
constexpr std::int64_t kMaxNmoWalkSteps = std::int64_t{1} << 22;

// Grows v to at least n values; what it holds already stays.
void GrowTo(std::vector<float>& v, std::size_t n) {
  if (v.size() < n) v.resize(std::max(n, v.size() + v.size() / 2));
}

// Reads ensemble file `input` for its correction: the header globals then
// describe it; TraceSamples2 is cleared to its sample count. Failed (with
// the open message where the file could not be opened) when nothing can
// be corrected.
TNmoRead ReadNmoEnsemble(const std::string& input, bool keepHeads, TNmoEnsemble& e) {
  auto& m = M();
  auto& out = AnalysisNmo;
  e.Ns = e.Length = e.Traces = 0;
  e.Stopped = false;
  e.W = e.T = 0;
  e.TaperStep = 0;
  e.DepthMap.clear();
  e.H.clear();
  e.Direct.clear();
  e.Heads.clear();
  e.Vsp = m.ReflectionType == TReflectionType::Vsp;
  e.LongOffset = m.LongOffsetApproximation;
  Header.DataFileNames[8] = input;
  ReadHeaderOfDataFileKeepDisplay(8);
  const std::int32_t ns = Header.SamplesPerTrace;
  // The velocity walk runs from time 0 to the trace's end: a sample count
  // beyond a trace's or a start time far below the samples would size the
  // buffers beyond anything that can be held. Refused before anything is
  // allocated.
  const double dt0 = Header.TimeIncrement, start0 = Header.StartTime;
  const std::int64_t before = dt0 > 0 ? std::max<std::int64_t>(0, platform::Round(start0 / dt0)) : 0;
  const bool tooBig = ns > kMaxSamples || before > kMaxNmoWalkSteps - kMaxSamples;
  out.TraceSamples2.assign(static_cast<std::size_t>(std::clamp(ns, 0, kMaxSamples)) + 1, 0.0f);
  out.ProcessedTraces = 0;
  if (Header.HeaderReadFailed || ns < 1 || !(Header.TimeIncrement > 0)) return TNmoRead::Failed;
  if (tooBig) {
    platform::ShowError("resulting number of samples too big");
    return TNmoRead::Failed;
  }
  e.Ns = ns;
  e.Dt = Header.TimeIncrement;
  e.Start = Header.StartTime;
  e.Length = TraceRecordLength();
  e.Traces = Header.TraceCount;
  e.Header = Header;
  e.ProfileStart = ProfileRange.ProfileStart;
  platform::TBinaryFile in(input);
  if (!in.OpenRead(e.Length)) {
    in.IOResult();
    platform::ShowError("error during opening inputfile");
    return TNmoRead::Failed;
  }
  // The traces are read one after the other: through a block, not a system
  // call per record.
  in.UseBlockBuffer(kFileBlock);
  const double dt = e.Dt, start = e.Start;
  const TModelUnits u = CurrentModelUnits();
  if (e.Vsp) {
    // Held to one sample beyond the trace (a typed width or taper of any
    // size zeroes or tapers the same samples) so that the direct arrival's
    // sample plus either stays in the int range.
    const std::int64_t width = platform::Round(m.CorridorWidth / dt), taper = platform::Round(m.CorridorTaper / dt);
    e.W = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, -1, ns + 1));
    e.T = static_cast<std::int32_t>(std::clamp<std::int64_t>(taper, -1, ns + 1));
    e.TaperStep = taper >= 1 ? M_PI / static_cast<double>(taper) : 0;
    m.AnalysisFirstTrace = 1;
    m.AnalysisLastTrace = e.Traces;
  }
  const std::size_t size = e.Stride();
  if (!e.Vsp) {
    TSampleVelocities velocities;
    const auto steps = static_cast<std::int32_t>(ns + before);
    e.Stopped = !WalkNmoVelocities(steps, dt, u, velocities);
    // Sample q lies at (q - 1) x dt after the start time: its moveout is
    // that of its own time, so that an event at t0 lands on t0's sample on
    // every trace (and the zero-offset trace stays as it is).
    e.T0.assign(size, 0);
    e.Rms2.assign(size, 0);
    e.Mean2.assign(size, 0);
    e.T0Squared.assign(size, 0);
    e.InverseRms2.assign(size, 0);
    // Samples before time 0 stay empty.
    e.BeforeStart.assign(size, 0);
    if (!e.Stopped)
      for (std::int32_t q = 1; q <= ns; ++q) {
        const auto k = static_cast<std::size_t>(q);
        const double t0 = (q - 1) * dt + start;
        const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(std::llrint(t0 / dt), 0, steps));
        e.T0[k] = t0;
        e.Rms2[k] = velocities.Rms2[n];
        e.Mean2[k] = velocities.Mean2[n];
        // Time 0 keeps its sample.
        e.T0Squared[k] = t0 < 0 ? 0 : t0 * t0;
        e.BeforeStart[k] = t0 < 0 ? 1 : 0;
        e.InverseRms2[k] = t0 > 0 && e.Rms2[k] > 0 ? 1 / e.Rms2[k] : 0;
      }
  }
  if (m.StackConvertToDepth) e.DepthMap = DepthSampleMap(ns, dt, u);
  std::vector<float> skipped(size);
  // The traces read are those the file holds, whatever its header says.
  const std::int64_t held = std::min<std::int64_t>(e.Traces, in.SizeBytes() / std::max(1, e.Length));
  const std::int64_t first = std::max(m.AnalysisFirstTrace, 1), last = std::min<std::int64_t>(m.AnalysisLastTrace, held);
  if (last >= first) GrowTo(e.Input, static_cast<std::size_t>(last - first + 1) * size);
  for (std::int32_t j = 1; j <= e.Traces && !e.Stopped; ++j) {
    const bool used = j >= m.AnalysisFirstTrace && j <= m.AnalysisLastTrace;
    const std::size_t at = e.Count() * size;
    if (used) GrowTo(e.Input, at + size);
    ReadTraceRecord(in, used ? &e.Input[at] : skipped.data(), ns);
    if (TraceIo.TraceReadShort) break;
    if (!used) continue;
    e.Input[at] = 0;
    const double x = e.ProfileStart - m.AnalysisShotPosition + (j - 1) * static_cast<double>(Header.TraceIncrement);
    double h = (x >= 0 ? 1 : -1) * std::sqrt(x * x + static_cast<double>(Header.SRDistance) * Header.SRDistance);
    if (e.Vsp) {
      const TTraceHeaderRecord& th = TraceIo.TraceHeader();
      const double sz = th.ShotZ, rz = th.ReceiverZ;
      h = std::sqrt((th.ShotX - th.ReceiverX) * (th.ShotX - th.ReceiverX) +
                    (th.ShotY - th.ReceiverY) * (th.ShotY - th.ReceiverY) + (sz - rz) * (sz - rz));
    }
    h /= u.fd;
    if (e.Vsp) {
      const std::int32_t qd = DirectArrivalSample(h, ns, dt, u);
      if (qd < 0) {
        e.Stopped = true;
        break;
      }
      e.Direct.push_back(qd);
    }
    e.H.push_back(h);
    if (keepHeads) e.Heads.push_back(TRecordHead::Current());
  }
  e.Last = TRecordHead::Current();
  in.Close();
  GrowTo(e.Output, e.Count() * size);
  return TNmoRead::Read;
}

// A worker's own scratch: the time trace of the depth view, the input
// positions of the hyperbola.
struct TNmoWork {
  std::vector<float> Trace;
  std::vector<double> Positions;
};

// Adding and taking away 1.5 x 2^52 leaves the nearest whole number,
// halves to the even one (as Round), without a call.
constexpr double kRoundShift = 6755399441055744.0;

// The plain hyperbola of a trace at distance h: t^2 = t0^2 + h^2 / v_rms^2
// with the squares and reciprocals of every sample made once per ensemble.
// Position(q) is the input sample of output sample q before rounding; Take
// gives the input sample it falls on where that lies in the trace, 0
// elsewhere (input sample 0 of every read trace is 0).
struct THyperbolaTerms {
  std::int32_t Ns;
  double Hh, Shift, PerSample;
  const double *T0Squared, *InverseRms2;
  const unsigned char* BeforeStart;

  THyperbolaTerms(const TNmoEnsemble& e, double h)
      : Ns(e.Ns), Hh(h * h), Shift(1 - e.Start / e.Dt), PerSample(1 / e.Dt), T0Squared(e.T0Squared.data()),
        InverseRms2(e.InverseRms2.data()), BeforeStart(e.BeforeStart.data()) {}
  double Position(std::int32_t q) const { return std::sqrt(T0Squared[q] + Hh * InverseRms2[q]) * PerSample + Shift; }
  std::int32_t Take(std::int32_t q, double s) const {
    if (!(s < 1e6) || !(BeforeStart[q] == 0)) return 0;
    const auto k = static_cast<std::int32_t>((s + kRoundShift) - kRoundShift);
    return k >= 1 && k <= Ns ? k : 0;
  }
};

// The input sample of every output sample of the hyperbola at distance h
// into index[1..ns]: the positions in one pass, then taken over in a second.
void HyperbolaIndexPlain(const TNmoEnsemble& e, double h, std::int32_t* index, TNmoWork& work) {
  const THyperbolaTerms c(e, h);
  if (work.Positions.size() < e.Stride()) work.Positions.resize(e.Stride());
  double* at = work.Positions.data();
  for (std::int32_t q = 1; q <= c.Ns; ++q) at[q] = c.Position(q);
  for (std::int32_t q = 1; q <= c.Ns; ++q) index[q] = c.Take(q, at[q]);
}

#if KORVEX_VELOCITY_AVX2
// HyperbolaIndexPlain four samples at a time, with the same operations in
// the same order (no fused multiply-add): the same indexes.
__attribute__((target("avx2"))) void HyperbolaIndexAvx2(const TNmoEnsemble& e, double h, std::int32_t* index) {
  const THyperbolaTerms c(e, h);
  const std::int32_t ns = c.Ns;
  const __m256d vHh = _mm256_set1_pd(c.Hh), vPer = _mm256_set1_pd(c.PerSample), vShift = _mm256_set1_pd(c.Shift);
  const __m256d vRound = _mm256_set1_pd(kRoundShift), vLimit = _mm256_set1_pd(1e6);
  const __m256d vOne = _mm256_set1_pd(1.0), vNs = _mm256_set1_pd(static_cast<double>(ns)), vZero = _mm256_setzero_pd();
  std::int32_t q = 1;
  for (; q + 3 <= ns; q += 4) {
    const __m256d t2 = _mm256_add_pd(_mm256_loadu_pd(c.T0Squared + q), _mm256_mul_pd(vHh, _mm256_loadu_pd(c.InverseRms2 + q)));
    const __m256d s = _mm256_add_pd(_mm256_mul_pd(_mm256_sqrt_pd(t2), vPer), vShift);
    const __m256d k = _mm256_sub_pd(_mm256_add_pd(s, vRound), vRound);
    std::int32_t b4 = 0;
    std::memcpy(&b4, c.BeforeStart + q, sizeof b4);
    const __m256d after =
        _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(b4)), _mm256_setzero_si256()));
    const __m256d take = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(s, vLimit, _CMP_LT_OQ), after),
                                       _mm256_and_pd(_mm256_cmp_pd(k, vOne, _CMP_GE_OQ), _mm256_cmp_pd(k, vNs, _CMP_LE_OQ)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + q), _mm256_cvttpd_epi32(_mm256_blendv_pd(vZero, k, take)));
  }
  for (; q <= ns; ++q) index[q] = c.Take(q, c.Position(q));
}
#endif

// The hyperbola's input sample of every output sample per distinct
// distance: the neighbouring ensembles of a regular line share their
// offsets, and all ensembles of a redraw are corrected with one model, so
// the square roots of one ensemble's trace serve every later trace at its
// distance. Kept while the per-sample terms stay those the tables were
// made with (the model, the sample grid).
struct THyperbolaTables {
  std::int32_t Ns = 0;
  double Start = 0, Dt = 0;
  std::vector<double> T0Squared, InverseRms2;
  std::vector<unsigned char> BeforeStart;
  // Distance to its table; table s at s x stride of Index.
  std::unordered_map<double, std::int32_t> TableOf;
  std::vector<std::int32_t> Index;
  std::int32_t Tables = 0;
  // The running correction's plan: per trace its table and whether its
  // item makes it (a table made in this batch is not yet there for others).
  std::vector<std::int32_t> TraceTable;
  std::vector<unsigned char> Make;
};
// Released (and made anew) beyond this many indexes.
constexpr std::size_t kKeptIndexes = std::size_t{1} << 22;
constexpr std::size_t kSamplesOnThisThread = std::size_t{1} << 18;

THyperbolaTables& HyperbolaTables() {
  static THyperbolaTables tables;
  return tables;
}

// The tables of ensemble e's traces before its correction starts: on the
// thread that starts it, while no correction runs. The number of tables its
// correction makes.
std::size_t PlanHyperbolaTables(const TNmoEnsemble& e) {
  THyperbolaTables& b = HyperbolaTables();
  const std::size_t stride = e.Stride(), count = e.Count();
  const bool sameTerms = b.Ns == e.Ns && b.Start == e.Start && b.Dt == e.Dt && b.T0Squared == e.T0Squared &&
                         b.InverseRms2 == e.InverseRms2 && b.BeforeStart == e.BeforeStart;
  if (!sameTerms || (static_cast<std::size_t>(b.Tables) + count) * stride > kKeptIndexes) {
    if (!sameTerms) {
      b.Ns = e.Ns;
      b.Start = e.Start;
      b.Dt = e.Dt;
      b.T0Squared = e.T0Squared;
      b.InverseRms2 = e.InverseRms2;
      b.BeforeStart = e.BeforeStart;
    }
    b.TableOf.clear();
    b.Tables = 0;
    if (count * stride > kKeptIndexes || b.Index.capacity() > kKeptIndexes) b.Index = {};
  }
  const std::int32_t firstNew = b.Tables;
  b.TraceTable.resize(count);
  b.Make.resize(count);
  for (std::size_t t = 0; t < count; ++t) {
    const auto found = b.TableOf.find(e.H[t]);
    const bool made = found != b.TableOf.end() && found->second < firstNew;
    b.TraceTable[t] = made ? found->second : b.Tables++;
    b.Make[t] = made ? 0 : 1;
    if (found == b.TableOf.end()) b.TableOf.emplace(e.H[t], b.TraceTable[t]);
  }
  if (b.Index.size() < static_cast<std::size_t>(b.Tables) * stride) b.Index.resize(static_cast<std::size_t>(b.Tables) * stride);
  return static_cast<std::size_t>(b.Tables - firstNew);
}

// The hyperbola of trace t of e into to[1..ns] by its planned table (made
// first where the plan says so).
void HyperbolaSamples(const TNmoEnsemble& e, std::size_t t, const float* input, float* to, TNmoWork& work) {
  THyperbolaTables& b = HyperbolaTables();
  std::int32_t* const index = &b.Index[static_cast<std::size_t>(b.TraceTable[t]) * e.Stride()];
  if (b.Make[t]) {
#if KORVEX_VELOCITY_AVX2
    if (VelocityAvx2Loops())
      HyperbolaIndexAvx2(e, e.H[t], index);
    else
#endif
      HyperbolaIndexPlain(e, e.H[t], index, work);
  }
  for (std::int32_t q = 1; q <= e.Ns; ++q) to[q] = input[index[q]];
}

// Corrects trace t of a read ensemble into its place of Output. Touches
// nothing shared but trace t's input (the VSP corridor mutes it in place)
// and output.
void CorrectNmoTrace(TNmoEnsemble& e, std::size_t t, TNmoWork& work) {
  const std::int32_t ns = e.Ns;
  const std::size_t stride = e.Stride();
  float* input = &e.Input[t * stride];
  float* const result = &e.Output[t * stride];
  if (!e.DepthMap.empty() && work.Trace.size() < stride) work.Trace.resize(stride);
  float* to = e.DepthMap.empty() ? result : work.Trace.data();
  // The hyperbola writes every sample; the other moveouts only those they take.
  const bool hyperbola = !e.Vsp && !e.LongOffset;
  if (hyperbola)
    to[0] = 0;
  else
    std::fill(to, to + stride, 0.0f);
  const double dt = e.Dt, start = e.Start, h = e.H[t];
  if (e.Vsp) {
    // A receiver the walk never reaches has no direct arrival: it adds a
    // zero trace instead of the previous trace's corridor.
    const std::int32_t qd = e.Direct[t];
    if (qd > 0) {
      for (std::int32_t q = 1; q <= ns; ++q) {
        float& s = input[q];
        if (q <= qd)
          s = 0;
        else if (q <= qd + e.T)
          s *= static_cast<float>(0.5 - 0.5 * std::cos((q - qd) * e.TaperStep));
        else if (e.W > 0 && q >= qd + e.W)
          s = 0;
        const std::int32_t from = SampleIndex((q - qd) * dt, dt, ns);
        if (from > 0) to[q] = input[from];
      }
    }
  } else if (e.LongOffset) {
    const double hh = h * h;
    for (std::int32_t q = 1; q <= ns; ++q) {
      const auto k = static_cast<std::size_t>(q);
      const double t0 = e.T0[k];
      if (t0 <= 0) {
        if (t0 == 0) to[q] = input[q];
        continue;
      }
      const double rms2 = e.Rms2[k], mean2 = e.Mean2[k];
      double t2;
      if (mean2 > 0) {
        const double G = rms2 / mean2 - 1;
        t2 = (t0 * t0 + hh / mean2) / (hh * G / ((G + 1) * t0 * t0 * mean2) + 1);
      } else {
        t2 = rms2 > 0 ? t0 * t0 + hh / rms2 : t0 * t0;
      }
      const std::int32_t from = SampleIndex((t2 > 0 ? std::sqrt(t2) : 0) - start + dt, dt, ns);
      if (from > 0) to[q] = input[from];
    }
  } else {
    HyperbolaSamples(e, t, input, to, work);
  }
  if (!e.DepthMap.empty()) {
    result[0] = 0;
    for (std::int32_t i = 1; i <= ns; ++i) {
      const std::int32_t k = e.DepthMap[static_cast<std::size_t>(i)];
      result[i] = k > 0 ? to[k] : 0.0f;
    }
  }
}

// The stack trace of a corrected ensemble into its Stack, summed in the
// order of the traces: divided by half the trace count for more than one
// trace, the plain sum after a stop.
void StackCorrectedTraces(TNmoEnsemble& e) {
  const std::size_t stride = e.Stride();
  static thread_local std::vector<double> stack;
  stack.assign(stride, 0.0);
  for (std::size_t t = 0; t < e.Count(); ++t) {
    const float* trace = &e.Output[t * stride];
    for (std::size_t q = 1; q < stride; ++q) stack[q] += trace[q];
  }
  const auto count = static_cast<std::int32_t>(e.Count());
  e.Stack.assign(stride, 0.0f);
  for (std::size_t q = 1; q < stride; ++q)
    e.Stack[q] = static_cast<float>(count > 1 && !e.Stopped ? stack[q] / (count * 0.5) : stack[q]);
}

// The correction of one read ensemble, one trace an item, on the worker
// pool, and its stack trace by the item that finishes last: once started it
// runs while this thread reads the next ensemble, and
// Finish waits for it (taking the items left on this thread). Without a pool,
// or for a single trace, Start runs it on this thread. The pool is asked for
// once (its worker count asks the system for its cores). One at a time: the
// workers' scratch is shared.
class TRunningCorrection {
public:
  TRunningCorrection() : pool_(VelocityWorkers()) {}
  ~TRunningCorrection() { Finish(); }
  TRunningCorrection(const TRunningCorrection&) = delete;
  TRunningCorrection& operator=(const TRunningCorrection&) = delete;

  void Start(TNmoEnsemble& e) {
    Finish();
    const auto count = static_cast<std::int32_t>(e.Count());
    // An ensemble whose hyperbolas are all known takes a sample per output
    // sample: below this many, waking the pool costs more than it saves.
    const bool known = !e.Vsp && !e.LongOffset && PlanHyperbolaTables(e) == 0 &&
                       e.Count() * e.Stride() < kSamplesOnThisThread;
    TTraceLoopWorkers* workers = count > 1 && !known ? pool_ : nullptr;
    static std::vector<TNmoWork> work;
    const auto scratch = static_cast<std::size_t>(workers ? workers->Count() : 1);
    if (work.size() < scratch) work.resize(scratch);
    if (!workers) {
      for (std::size_t t = 0; t < e.Count(); ++t) CorrectNmoTrace(e, t, work[0]);
      StackCorrectedTraces(e);
      return;
    }
    remaining_.store(count);
    item_ = [this, &e](std::int32_t index, std::int32_t worker) {
      CorrectNmoTrace(e, static_cast<std::size_t>(index), work[static_cast<std::size_t>(worker)]);
      // The last trace done: every trace's output is there to be summed.
      if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) StackCorrectedTraces(e);
    };
    workers_ = workers;
    workers_->Start(count, item_);
  }
  void Finish() {
    if (!workers_) return;
    workers_->Finish();
    workers_ = nullptr;
  }

private:
  TTraceLoopWorkers* const pool_;
  TTraceLoopWorkers* workers_ = nullptr;
  TTraceLoopWorkers::TItem item_;
  std::atomic<std::int32_t> remaining_{0};
};

// The stack trace of a corrected ensemble into TraceSamples2. The processed
// traces.
std::int32_t StackNmoEnsemble(const TNmoEnsemble& e) {
  AnalysisNmo.TraceSamples2 = e.Stack;
  return static_cast<std::int32_t>(e.Count());
}

TNmoStackTrace& KeptStackTrace() {
  static TNmoStackTrace kept;
  return kept;
}

// The view's file as that of its window (10 the NMO view, 11 the stacks).
void NameView(const std::string& target, std::int32_t slot) {
  (slot == 10 ? AnalysisNmo.NmoCorrectedFileName : AnalysisNmo.AdjacentStackFileName) = target;
  Header.DataFileNames[static_cast<std::size_t>(slot)] = target;
}

// The records of the views' files as their last write made them (window 10
// the NMO view, 11 the stacks): the redraw plots the committed views from
// here instead of reading back what it has just written. Kept between
// redraws, so that a drag does not allocate them anew.
std::vector<unsigned char>& ViewRecords(std::int32_t slot) {
  static std::vector<unsigned char> records[2];
  return records[slot == 10 ? 0 : 1];
}
// Released beyond this many bytes.
constexpr std::size_t kKeptRecordBytes = std::size_t{1} << 26;

// The record of the current trace header with these samples into the view
// records of slot at trace index (0-based) and written to file as
// WriteTraceRecord writes it.
void WriteViewRecord(platform::TBinaryFile& file, std::int32_t slot, std::size_t index, const float* samples,
                     std::int32_t ns, const std::string& name, std::int32_t length, bool& failed) {
  std::vector<unsigned char>& records = ViewRecords(slot);
  const auto bytes = static_cast<std::size_t>(length);
  if (records.size() < (index + 1) * bytes) records.resize((index + 1) * bytes);
  unsigned char* record = &records[index * bytes];
  BuildTraceRecord(samples, TraceIo.TraceHeader(), TraceIo.TraceSamples16()[0], ns, record);
  WriteBuiltTraceRecord(file, record, name, length, failed);
}

// A finished view kept for the redraw's joint commit: its data under the
// scratch name, its parameter file as bytes.
struct TPendingView {
  std::string Scratch, Target, Parameters;
  std::int32_t Slot = 0;
};
// The views kept by each live TNmoViewsCommit, the innermost last: a
// redraw run inside another one's (an event loop of a message it shows)
// keeps its own views and leaves the outer one's list in place.
std::vector<std::pair<const TNmoViewsCommit*, std::vector<TPendingView>>> gPendingCommits;

std::vector<TPendingView>* PendingViewsOf(const TNmoViewsCommit* commit) {
  for (auto& c : gPendingCommits)
    if (c.first == commit) return &c.second;
  return nullptr;
}

// Puts the finished view written under scratch in place with the header
// globals as its parameter file, and names it as the file of window slot;
// inside a TNmoViewsCommit keeps it for the joint commit instead. The
// commit's result (Done for a kept view).
TPairCommit PlaceView(const std::string& scratch, const std::string& target, std::int32_t slot) {
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  if (!gPendingCommits.empty()) {
    TFileHeaderRecord record;
    EncodeFileHeaderRecord(record);
    gPendingCommits.back().second.push_back(
        {scratch, target, std::string(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size()), slot});
    return TPairCommit::Done;
  }
  const TPairCommit commit = CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName);
  if (commit == TPairCommit::Done) NameView(target, slot);
  return commit;
}

// Whether file holds exactly bytes: a view's parameter file that a redraw
// would only write again (its replacement costs a scratch file, a rename
// and freeing the old one's blocks).
bool HoldsBytes(const std::string& file, const std::string& bytes) {
  platform::TBinaryFile f(file);
  if (!f.OpenRead(1)) {
    f.IOResult();
    return false;
  }
  const auto size = static_cast<std::int64_t>(bytes.size());
  std::string held(bytes.size(), '\0');
  const bool same = f.SizeBytes() == size && f.ReadBytes(held.data(), size) == size && held == bytes;
  f.Close();
  f.IOResult();
  return same;
}

void RemoveProfile(const std::string& dataFile) {
  platform::DeleteFile(dataFile);
  platform::DeleteFile(ParameterFileNameOf(dataFile));
}

} // namespace

std::string NmoCorrectedEnsembleFile() { return ProjectFile("DUMMY.DAT"); }
std::string AdjacentStackFile() { return ProjectFile("DUMMYDA1.DAT"); }
std::string UpgoingEnsembleFile() { return ProjectFile("DUMMYUP.DAT"); }

bool FilterUpgoingWaves() {
  const std::string ensemble = Header.DataFileNames[8];
  if (ensemble.empty()) return false;
  Header.DataFileNames[1] = ensemble;
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(ensemble);
  ReadFileHeaderRecord(1, 0, 3);
  bool stop = false, done = false;
  {
    // The whole ensemble as one part, the negative wavenumbers kept.
    const TOuterFlowGuard flows;
    LoadInnerFlow({{.Name = "fk filter-lineparts", .Options = {1, Header.TraceCount, 0, 0, 2}}});
    done = RunInnerFlow(UpgoingEnsembleFile(), ProjectFile("DUMMYUP.PAR"), stop);
  }
  Header.DataFileNames[8] = ensemble;
  ReadHeaderOfDataFileKeepDisplay(8);
  return done;
}

bool ApplyNmoCorrection(const std::string& ensembleFile, bool write) {
  auto& m = M();
  auto& out = AnalysisNmo;
  const bool vsp = m.ReflectionType == TReflectionType::Vsp;
  const std::string input = vsp && m.UpgoingOnly ? UpgoingEnsembleFile() : ensembleFile;
  if (input.empty()) return false;
  TNmoStackTrace& kept = KeptStackTrace();
  kept.EnsembleFile.clear();
  TNmoEnsemble& e = KeptEnsemble(0);
  if (ReadNmoEnsemble(input, write, e) == TNmoRead::Failed) return false;
  // The traces are corrected while the output file is made.
  TRunningCorrection correction;
  correction.Start(e);
  const std::string target = NmoCorrectedEnsembleFile();
  const std::string scratch = write ? platform::UniqueScratchName(target) : std::string();
  platform::TBinaryFile dummy(scratch);
  if (write && !dummy.Create(e.Length)) {
    dummy.IOResult();
    platform::ShowError("error during opening outputfile " + target);
    return false;
  }
  if (write) dummy.UseBlockBuffer(kFileBlock);
  correction.Finish();
  const std::int32_t count = StackNmoEnsemble(e);
  const std::int32_t ns = e.Ns;
  if (!e.Stopped) {
    kept.EnsembleFile = ensembleFile;
    kept.Input = input;
    kept.Samples = out.TraceSamples2;
    kept.Count = count;
    kept.Ns = ns;
    kept.Length = e.Length;
    kept.Header = e.Header;
    kept.ProfileStart = e.ProfileStart;
    kept.Last = e.Last;
  }
  if (e.Stopped) {
    e.Last.MakeCurrent();
    ReleaseLargeEnsembleBuffers();
    platform::ShowError("velocity <= 0");
    if (write) {
      dummy.Close();
      platform::DeleteFile(scratch);
      RemoveProfile(target);
      out.NmoCorrectedFileName.clear();
    }
    return false;
  }
  out.ProcessedTraces = count;
  Header.TraceCount = count;
  bool failed = false;
  if (write) ViewRecords(10).resize(e.Count() * static_cast<std::size_t>(e.Length));
  if (write)
    for (std::size_t t = 0; t < e.Count() && !failed; ++t) {
      e.Heads[t].MakeCurrent();
      WriteViewRecord(dummy, 10, t, &e.Output[t * e.Stride()], ns, scratch, e.Length, failed);
    }
  e.Last.MakeCurrent();
  ReleaseLargeEnsembleBuffers();
  if (!write) return count > 0;
  dummy.Close();
  if (failed || dummy.IOResult() != 0 || count == 0) {
    platform::DeleteFile(scratch);
    RemoveProfile(target);
    out.NmoCorrectedFileName.clear();
    return false;
  }
  if (m.StackConvertToDepth && ns > 1) {
    Header.TimeIncrement = m.ModelMaxDepth / (ns - 1.0f);
    Header.TimeDimension = Header.DistanceDimension;
    Header.YAxisName = (Settings.AxisLanguage == 1 ? "TIEFE [" : "depth [") + Header.DistanceDimension + "]";
  }
  Header.TraceIncrement = 1;
  SetProfileCoordinateRange(1, count);
  Header.XAxisName = vsp ? "corridor timeshifted" : "normal moveout";
  const TPairCommit commit = PlaceView(scratch, target, 10);
  if (commit != TPairCommit::Done) {
    if (commit == TPairCommit::DataFailed) platform::ShowError("error during writing " + target);
    out.NmoCorrectedFileName.clear();
    return false;
  }
  return true;
}

const TNmoStackTrace& LastNmoStackTrace() { return KeptStackTrace(); }

bool StackAdjacentEnsembles(const std::vector<std::string>& files, const TNmoStackTrace* shown) {
  auto& m = M();
  auto& out = AnalysisNmo;
  const std::string target = AdjacentStackFile();
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile file(scratch);
  bool opened = false, failed = false;
  std::int32_t written = 0, ns = 0, length = 0;
  THeaderGlobals first;
  double start = 0;
  const std::string upgoing = m.ReflectionType == TReflectionType::Vsp && m.UpgoingOnly ? UpgoingEnsembleFile() : "";
  // The ensembles are read one after the other on this thread; each is
  // corrected on the pool while the next one is read, and its stack trace
  // written after it, in the listed order. The shown ensemble's stack trace,
  // when given, stands in its place. Two ensembles' buffers serve the list.
  KeptEnsemble(1);
  TNmoEnsemble* const slots[2] = {&KeptEnsemble(0), &KeptEnsemble(1)};
  const auto isShown = [&](const std::string& file, const std::string& input) {
    return shown && !shown->EnsembleFile.empty() && file == shown->EnsembleFile && input == shown->Input;
  };
  bool createFailed = false;
  // The stack trace of a corrected ensemble (shown's for none) into the file.
  const auto writeStack = [&](const TNmoEnsemble* e) {
    std::int32_t count = 0;
    const THeaderGlobals* header = nullptr;
    const TRecordHead* last = nullptr;
    std::int32_t eNs = 0, eLength = 0;
    double eStart = 0;
    if (!e) {
      out.TraceSamples2 = shown->Samples;
      out.ProcessedTraces = 0;
      count = shown->Count;
      header = &shown->Header;
      last = &shown->Last;
      eNs = shown->Ns;
      eLength = shown->Length;
      eStart = shown->ProfileStart;
    } else {
      count = StackNmoEnsemble(*e);
      if (e->Stopped) {
        platform::ShowError("velocity <= 0");
        return;
      }
      header = &e->Header;
      last = &e->Last;
      eNs = e->Ns;
      eLength = e->Length;
      eStart = e->ProfileStart;
    }
    if (count == 0) return;
    if (!opened) {
      ns = eNs;
      length = eLength;
      first = *header;
      first.TraceCount = count;
      start = eStart;
      if (!file.Create(length)) {
        file.IOResult();
        platform::ShowError("error during opening outputfile " + target);
        createFailed = true;
        return;
      }
      file.UseBlockBuffer(kFileBlock);
      opened = true;
    }
    if (eNs != ns) return;
    last->MakeCurrent();
    WriteViewRecord(file, 11, static_cast<std::size_t>(written), out.TraceSamples2.data(), ns, scratch, length, failed);
    if (!failed) ++written;
  };
  TRunningCorrection correction;
  const TNmoEnsemble* running = nullptr;
  const auto writeRunning = [&] {
    correction.Finish();
    if (running) writeStack(running);
    running = nullptr;
  };
  std::size_t slot = 0;
  for (std::size_t next = 0; next < files.size() && !failed && !createFailed; ++next) {
    const std::string input = upgoing.empty() ? files[next] : upgoing;
    if (input.empty()) continue;
    if (isShown(files[next], input)) {
      writeRunning();
      if (!failed && !createFailed) writeStack(nullptr);
      continue;
    }
    TNmoEnsemble& e = *slots[slot];
    if (ReadNmoEnsemble(input, false, e) == TNmoRead::Failed) continue;
    writeRunning();
    if (failed || createFailed) break;
    correction.Start(e);
    running = &e;
    slot ^= 1;
  }
  if (!failed && !createFailed) writeRunning();
  correction.Finish();
  if (createFailed) {
    ReleaseLargeEnsembleBuffers();
    return false;
  }
  ReleaseLargeEnsembleBuffers();
  if (!opened) return false;
  file.Close();
  if (failed || file.IOResult() != 0 || written == 0) {
    platform::DeleteFile(scratch);
    return false;
  }
  ViewRecords(11).resize(static_cast<std::size_t>(written) * static_cast<std::size_t>(length));
  Header = first;
  ProfileRange.ProfileStart = start;
  Header.TraceCount = written;
  Header.TraceIncrement = 1;
  SetProfileCoordinateRange(1, written);
  return PlaceView(scratch, target, 11) == TPairCommit::Done;
}

TNmoViewsCommit::TNmoViewsCommit() { gPendingCommits.emplace_back(this, std::vector<TPendingView>{}); }

TNmoViewsCommit::~TNmoViewsCommit() {
  const auto own = std::find_if(gPendingCommits.begin(), gPendingCommits.end(),
                                [this](const auto& c) { return c.first == this; });
  if (own != gPendingCommits.end()) {
    for (const TPendingView& v : own->second) platform::DeleteFile(v.Scratch);
    gPendingCommits.erase(own);
  }
  for (const std::int32_t slot : {10, 11})
    if (ViewRecords(slot).capacity() > kKeptRecordBytes) ViewRecords(slot) = {};
}

const std::vector<unsigned char>* TNmoViewsCommit::Records(std::int32_t slot) const {
  return (slot == 10 || slot == 11) && committed_[slot - 10] ? &ViewRecords(slot) : nullptr;
}

bool TNmoViewsCommit::Commit() {
  std::vector<TPendingView> views;
  if (std::vector<TPendingView>* pending = PendingViewsOf(this)) views.swap(*pending);
  if (views.empty()) return true;
  // The views are made anew by every redraw, also during a drag: work
  // files, not flushed.
  const platform::TWorkFileCommits workFiles;
  const platform::TBackgroundBackupRemoval replacedFiles;
  std::vector<platform::TCommitFile> files;
  bool parameters = true;
  for (const TPendingView& v : views) {
    files.push_back({v.Scratch, v.Target});
    const std::string name = ParameterFileNameOf(v.Target);
    // An unchanged parameter file belongs to the earlier and the new data
    // alike: it stays.
    if (parameters && HoldsBytes(name, v.Parameters)) continue;
    const std::string scratch = parameters ? platform::WriteScratchFile(name, v.Parameters) : std::string();
    if (parameters && scratch.empty()) platform::ShowError("error during writing parameterfile " + name);
    parameters = parameters && !scratch.empty();
    if (parameters) files.push_back({scratch, name});
  }
  if (!parameters)
    for (const platform::TCommitFile& f : files) platform::DeleteFile(f.Scratch);
  const bool ok = parameters && platform::CommitFiles(files);
  for (const TPendingView& v : views) {
    if (ok) {
      NameView(v.Target, v.Slot);
      committed_[v.Slot - 10] = true;
      continue;
    }
    (v.Slot == 10 ? AnalysisNmo.NmoCorrectedFileName : AnalysisNmo.AdjacentStackFileName).clear();
    if (parameters && v.Slot == 10) platform::ShowError("error during writing " + v.Target);
  }
  return ok;
}
