#include "processing/KirchhoffMigration.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/LargeBuffer.h"
#include "platform/Rounding.h"
#include "processing/MemoryQuestion.h"
#include "processing/MigrationVelocities.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceStatistics.h"
#include "processing/TraceLoopWorkers.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <span>
#include <vector>

namespace {

inline constexpr double kPi = 3.14159265358979323846;
// The travel-time and weight tables of a run may take this much; beyond it
// the per-point path computes them sample by sample.
inline constexpr std::uint64_t kTableBudgetBytes = std::uint64_t{512} << 20;
// The output traces of one batch between reading and writing, at most.
inline constexpr std::int64_t kBatchBytes = 2 << 20;

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

struct TKirchhoffPlan {
  bool Diffraction = false, TwoDVelocity = false, Topography = false;
  std::int32_t HalfWidth = 1;
  std::int32_t Samples = 0, Traces = 0;
  std::int32_t I1 = 1, I2 = 0;
  double Dt = 0, T0 = 0, Dx = 0, ProfileStart = 0;
  float ThetaMax = 0;
  bool AdaptWidth = false, HeaderDistances = false;
  bool LineParts = false;
};

// The input section in memory (differentiated for the Kirchhoff summation)
// with each trace's header distance, ensemble and, for the topography
// migration, its surface elevation.
struct TKirchhoffInput {
  // Trace k at (k - 1) x n: written whole by the reader, so a block fresh
  // from the system rather than a cleared vector.
  platform::TLargeBuffer Block{0};
  float* Samples = nullptr;
  std::vector<double> Distance, ReceiverX, ReceiverY, ReceiverZ, Elevation;
  std::vector<std::int32_t> Ensemble;
  // Samples 1..n of trace k at [0..n-1].
  const float* Trace(std::int32_t k, std::int32_t n) const { return Samples + U(k - 1) * U(n); }
};

// Traces as a time derivative (i omega in the frequency domain); 16-bit
// profiles keep the value range their records can hold.
void Differentiate(std::vector<float>& work, float* trace, std::int32_t n, bool clip16) {
  const std::int32_t length = NextPowerOfTwo(n);
  std::fill(work.begin(), work.end(), 0.0f);
  std::copy(trace, trace + n, work.begin() + 1);
  SpectralDerivativeTrace(work, length, 2, 0);
  for (std::int32_t i = 1; i <= n; ++i) {
    float v = work[U(i)];
    if (clip16)
      v = std::fabs(v) > 32000 ? std::copysign(32000.0f, v) : static_cast<float>(platform::Round(v));
    trace[i - 1] = v;
  }
}

// Runs item(index, worker) for 0..items-1 in chunks of `chunk`, calling
// after(done) on the run's thread after each chunk with the items done so
// far; stops early when after returns false.
template <typename TAfter>
void RunInChunks(TTraceLoopWorkers& workers, std::int32_t items, std::int32_t chunk,
                 const std::function<void(std::int32_t, std::int32_t)>& item, TAfter after) {
  for (std::int32_t from = 0; from < items; from += chunk) {
    const std::int32_t count = std::min(chunk, items - from);
    const TTraceLoopWorkers::TItem part = [&](std::int32_t index, std::int32_t w) { item(from + index, w); };
    { const TTraceLoopWorkers::TStarted running(workers, count, part); }
    if (!after(from + count)) return;
  }
}

bool ReadInput(TTwoDStepFiles& files, const TKirchhoffPlan& plan, TKirchhoffInput& in, TStatusMemo& memo,
               TTraceLoopWorkers& workers, bool& stop) {
  const std::int32_t n = plan.Samples, traces = plan.Traces;
  const std::uint64_t bytes = static_cast<std::uint64_t>(traces) * U(n) * 4;
  if (!ConfirmMemoryNeed(bytes, stop)) return false;
  try {
    in.Block = platform::TLargeBuffer(U(traces) * U(n) * sizeof(float));
    in.Samples = static_cast<float*>(in.Block.data());
    in.Distance.assign(U(traces) + 1, 0);
    in.ReceiverX = in.ReceiverY = in.ReceiverZ = in.Elevation = in.Distance;
    in.Ensemble.assign(U(traces) + 1, 0);
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough RAM");
    stop = true;
    return false;
  }
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    std::copy_n(TraceIo.TraceSamples.begin() + 1, n, in.Samples + U(k - 1) * U(n));
    const TTraceHeaderRecord h = TraceIo.TraceHeader();
    in.Distance[U(k)] = h.Distance;
    in.ReceiverX[U(k)] = h.ReceiverX;
    in.ReceiverY[U(k)] = h.ReceiverY;
    in.ReceiverZ[U(k)] = h.ReceiverZ;
    in.Ensemble[U(k)] = h.EnsembleNumber;
  }
  if (plan.Diffraction) return true;
  // Each trace alone, so the workers share nothing but the transform's
  // tables; the memo counts in fifties as the traces are done.
  const bool clip16 = HeaderState.SavedDataFormatCode == 0 || HeaderState.SavedDataFormatCode == 2;
  std::vector<std::vector<float>> work(U(workers.Count()));
  for (std::vector<float>& w : work)
    w.assign(U(std::max(kMaxSamples, NextPowerOfTwo(n))) + 3, 0.0f);
  const auto item = [&](std::int32_t index, std::int32_t w) {
    Differentiate(work[U(w)], in.Samples + U(index) * U(n), n, clip16);
  };
  std::int32_t reported = 0;
  RunInChunks(workers, traces, 50 * workers.Count(), item, [&](std::int32_t done) {
    for (std::int32_t k = reported / 50 * 50 + 50; k <= done; k += 50)
      memo.ReplaceLastLine("differentiating trace no: " + std::to_string(k) + " of " +
                           std::to_string(traces) + " traces");
    reported = done;
    return true;
  });
  return true;
}

float ObliquityAngle(double depth, double dx) {
  return depth > 0 ? static_cast<float>(VectorAngle(dx, depth)) : 0.0f;
}

// The tables of a constant velocity, one row per lateral distance |m| =
// 0..W (the hyperbola is the same on both sides): the weight of every
// sample, and, where the travel time depends on the lateral distance alone
// (no header distances, no topography), its sample index with the window
// samples whose index lies on the trace. The index grows with the sample,
// so those samples are one run [From, To].
struct TTravelTables {
  bool Weights = false, Indexes = false;
  std::int32_t W = 0, N = 0;
  std::vector<std::int32_t> Index;
  std::vector<float> Weight;
  std::vector<std::int32_t> From, To;
  // A row whose valid samples are not one run is summed with the checks.
  std::vector<char> Checked;
  std::size_t At(std::int32_t m, std::int32_t i) const { return U(m) * U(N + 1) + U(i); }
};

void BuildTableRow(const TKirchhoffPlan& p, double v, TTravelTables& t, std::int32_t m) {
  const double dx = m * p.Dx;
  float* weight = t.Weight.data() + t.At(m, 0);
  for (std::int32_t i = 1; i <= t.N; ++i) {
    const double ti = (i - 1) * p.Dt + p.T0;
    const float theta = ObliquityAngle(ti * v / 2, dx);
    float w = p.Diffraction ? 1.0f : static_cast<float>(std::cos(theta));
    if (p.AdaptWidth && std::fabs(theta) > std::fabs(p.ThetaMax)) w = 0;
    weight[i] = w;
  }
  if (!t.Indexes) return;
  std::int32_t* index = t.Index.data() + t.At(m, 0);
  std::int32_t from = 0, to = -1;
  bool gap = false;
  for (std::int32_t i = 1; i <= t.N; ++i) {
    const double ti = (i - 1) * p.Dt + p.T0;
    index[i] = DiffractionTimeIndex(ti, dx, v, 0, p.T0, p.Dt);
    if (i < p.I1 || i > p.I2) continue;
    if (index[i] >= 1 && index[i] <= p.Samples) {
      if (to >= from && to != i - 1) gap = true;
      if (to < from) from = i;
      to = i;
    }
  }
  t.From[U(m)] = from;
  t.To[U(m)] = to;
  t.Checked[U(m)] = gap ? 1 : 0;
}

void BuildTables(const TKirchhoffPlan& p, double v, bool indexes, TTravelTables& t,
                 TTraceLoopWorkers& workers) {
  t.Weights = true;
  t.Indexes = indexes;
  t.W = p.HalfWidth;
  t.N = p.Samples;
  t.Weight.assign(U(t.W + 1) * U(t.N + 1), 0.0f);
  if (indexes) {
    t.Index.assign(t.Weight.size(), 0);
    t.From.assign(U(t.W) + 1, 0);
    t.To.assign(U(t.W) + 1, -1);
    t.Checked.assign(U(t.W) + 1, 0);
  }
  const TTraceLoopWorkers::TItem row = [&](std::int32_t m, std::int32_t) { BuildTableRow(p, v, t, m); };
  const TTraceLoopWorkers::TStarted building(workers, t.W + 1, row);
}

// Whether the tables of a run fit the budget: indexes and weights, or the
// weights alone.
bool TablesFit(const TKirchhoffPlan& p, bool indexes) {
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(p.HalfWidth + 1) * U(p.Samples + 1) * (indexes ? 8 : 4);
  return bytes <= kTableBudgetBytes;
}

struct TTopography {
  TTopographyTable Table;
  std::int32_t Source = 0;
  bool Squared = false, HeaderCoordinates = false;
};

double Elevation(const TTopography& topo, const TKirchhoffInput& in, std::int32_t k) {
  if (topo.Source == 2) return in.ReceiverZ[U(k)];
  if (topo.Source == 3) return -in.ReceiverZ[U(k)];
  const double x = topo.HeaderCoordinates
                       ? in.ReceiverX[U(k)]
                       : ProfileRange.ProfileStart + (k - 1) * static_cast<double>(Header.TraceIncrement);
  const double y = topo.HeaderCoordinates ? in.ReceiverY[U(k)] : ProfileRange.ProfileCrossStart;
  return InterpolateSurfaceElevation(topo.Table, x, y, topo.Squared);
}

double Position(const TKirchhoffPlan& p, const TKirchhoffInput& in, std::int32_t k) {
  return p.HeaderDistances ? in.Distance[U(k)] : (k - 1) * p.Dx + p.ProfileStart;
}

// One worker's sums over the samples of an output trace.
struct TSums {
  // Fold: the counts of the samples summed one by one; Steps: +1 where a
  // run of the tabled offsets begins, -1 after it ends.
  std::vector<double> Sum, Fold, Steps;
};

// What an output trace needs besides the shared input: its record as
// stored, its aperture and, for the 2D-velocity steps, its velocities.
struct TOutputTrace {
  std::span<float> Raw, Out, Velocity; // [1..n]
  TTraceHeaderRecord Header{};
  std::int32_t First = 1, Last = 1;
};

struct TSumRun {
  const TKirchhoffPlan& Plan;
  const TKirchhoffInput& In;
  const TTravelTables& Tables;
  float Constant = 0;
};

// Input trace k's contribution along the tabled hyperbola of offset m:
// every sample of the run [from, to] has its index on the trace.
void AddTabled(const TTravelTables& t, std::int32_t m, const float* trace, double* sum, double* fold,
               double* steps, std::int32_t i1, std::int32_t i2, std::int32_t n) {
  const std::int32_t* index = t.Index.data() + t.At(m, 0);
  const float* weight = t.Weight.data() + t.At(m, 0);
  const float* sample = trace - 1; // samples from 1
  if (t.Checked[U(m)]) {
    for (std::int32_t i = i1; i <= i2; ++i)
      if (index[i] >= 1 && index[i] <= n) {
        sum[i] += static_cast<double>(sample[index[i]]) * weight[i];
        fold[i] += 1;
      }
    return;
  }
  const std::int32_t from = t.From[U(m)], to = t.To[U(m)];
  for (std::int32_t i = from; i <= to; ++i)
    sum[i] += static_cast<double>(sample[index[i]]) * weight[i];
  if (from <= to) {
    steps[from] += 1;
    steps[to + 1] -= 1;
  }
}

// The same with the travel time of each sample computed: the 2D-velocity
// steps (weights too), the topography migration and header distances.
void AddComputed(const TSumRun& r, std::int32_t m, const float* trace, double travel, double de,
                 const float* velocity, double* sum, double* fold) {
  const TKirchhoffPlan& p = r.Plan;
  const std::int32_t n = p.Samples;
  const double lateral = m * p.Dx;
  const float* sample = trace - 1;
  const float* tabled = r.Tables.Weights ? r.Tables.Weight.data() + r.Tables.At(m, 0) : nullptr;
  for (std::int32_t i = p.I1; i <= p.I2; ++i) {
    const double v = velocity ? velocity[i] : r.Constant;
    if (!(v > 0)) continue;
    const double ti = (i - 1) * p.Dt + p.T0;
    const std::int32_t index = DiffractionTimeIndex(ti, travel, v, de, p.T0, p.Dt);
    if (index < 1 || index > n) continue;
    float w = 1;
    if (tabled) {
      w = tabled[i];
    } else if (p.AdaptWidth) {
      const float theta = ObliquityAngle(ti * v / 2, lateral);
      if (!p.Diffraction) w = static_cast<float>(std::cos(theta));
      if (std::fabs(theta) > std::fabs(p.ThetaMax)) w = 0;
    } else if (!p.Diffraction) {
      // cos(atan(d / z)) without the angle.
      const double z = ti * v / 2;
      w = z > 0 ? static_cast<float>(z / std::sqrt(z * z + lateral * lateral)) : 1.0f;
    }
    sum[i] += static_cast<double>(sample[index]) * w;
    fold[i] += 1;
  }
}

// Output trace j into o.Out from its aperture.
void MigrateTrace(const TSumRun& r, std::int32_t j, TOutputTrace& o, TSums& s) {
  const TKirchhoffPlan& p = r.Plan;
  const std::int32_t n = p.Samples;
  std::fill(s.Sum.begin(), s.Sum.end(), 0.0);
  std::fill(s.Fold.begin(), s.Fold.end(), 0.0);
  std::fill(s.Steps.begin(), s.Steps.end(), 0.0);
  double* sum = s.Sum.data();
  double* fold = s.Fold.data();
  double* steps = s.Steps.data();
  const double xj = Position(p, r.In, j);
  const double ej = p.Topography ? r.In.Elevation[U(j)] : 0;
  const float* velocity = p.TwoDVelocity ? o.Velocity.data() : nullptr;
  const std::int32_t k1 = std::max(j - p.HalfWidth, o.First), k2 = std::min(j + p.HalfWidth, o.Last);
  const bool tabled = r.Tables.Indexes;
  for (std::int32_t k = k1; k <= k2; ++k) {
    const float* trace = r.In.Trace(k, n);
    const std::int32_t m = std::abs(j - k);
    if (tabled) {
      AddTabled(r.Tables, m, trace, sum, fold, steps, p.I1, p.I2, n);
      continue;
    }
    const double travel = p.HeaderDistances ? std::fabs(r.In.Distance[U(k)] - xj) : m * p.Dx;
    const double de = p.Topography ? ej - r.In.Elevation[U(k)] : 0;
    AddComputed(r, m, trace, travel, de, velocity, sum, fold);
  }
  if (tabled) {
    double running = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      running += steps[i];
      fold[i] += running;
    }
  }
  float* out = o.Out.data();
  const float* raw = o.Raw.data();
  std::copy(raw + 1, raw + n + 1, out + 1);
  for (std::int32_t i = p.I1; i <= p.I2; ++i) {
    double c = p.Diffraction ? fold[i] : std::sqrt(2 * fold[i]);
    if (c <= 2) c = 2;
    out[i] = static_cast<float>(2 * sum[i] / c);
  }
}

bool PlanRun(TTwoDStepArgs& a, TKirchhoffPlan& p, float& v) {
  p.Diffraction = a.Mode == 1;
  p.TwoDVelocity = a.StepName == "Kirchhoff 2D-veloc" || a.StepName == "diffraction 2D-veloc";
  p.Topography = a.StepName == "topography migration";
  std::int32_t w = static_cast<std::int32_t>(platform::Round(a.FilterValue1));
  if (w <= 1) w = 2;
  p.HalfWidth = w / 2;
  p.Samples = HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  p.Traces = Header.TraceCount;
  p.Dt = Header.TimeIncrement;
  p.T0 = Header.StartTime;
  p.Dx = Header.TraceIncrement;
  p.ProfileStart = ProfileRange.ProfileStart;
  p.ThetaMax = static_cast<float>(a.Option2 * kPi / 180.0);
  p.HeaderDistances = PlotSettings.UseTraceHeaderDistances;
  p.LineParts = a.Option1 == 1;
  if (p.TwoDVelocity) StepGlobals.StepOption5 = 0;
  p.AdaptWidth = StepGlobals.StepOption5 == 1;
  p.I1 =
      static_cast<std::int32_t>(std::max<std::int64_t>(platform::Round((a.FilterValue3 - p.T0) / p.Dt), 1));
  p.I2 = static_cast<std::int32_t>(
      std::min<std::int64_t>(platform::Round((a.FilterValue4 - p.T0) / p.Dt), p.Samples));
  // A half-width beyond the profile reaches no further trace.
  p.HalfWidth = std::min(p.HalfWidth, std::max(p.Traces - 1, 1));
  v = a.FilterValue2;
  if (!p.TwoDVelocity && !(v > 0)) {
    platform::ShowErrorOk("velocity smaller/equal 0");
    a.Cancel = true;
    return false;
  }
  return true;
}

// The output traces of one batch, from First, and the trace whose record
// was missing (0: none).
struct TBatch {
  platform::TLargeBuffer Samples{0}; // raw, out and velocity of each trace
  std::vector<TOutputTrace> Traces;
  std::int32_t First = 0, Count = 0, CutAt = 0;
};

TBatch EmptyBatch(std::int32_t size, std::int32_t n, bool velocities) {
  TBatch b;
  const std::size_t length = U(n) + 1, per = length * (velocities ? 3 : 2);
  b.Samples = platform::TLargeBuffer(per * U(size) * sizeof(float));
  b.Traces.resize(U(size));
  float* at = static_cast<float*>(b.Samples.data());
  for (TOutputTrace& t : b.Traces) {
    t.Raw = {at, length};
    t.Out = {at + length, length};
    if (velocities) t.Velocity = {at + 2 * length, length};
    at += per;
  }
  return b;
}

// The aperture bounds of line parts: the ensemble of trace j once j has
// left the last one.
struct TApertureRange {
  std::int32_t First = 1, Last = 1;
};

// Reads the records first..last (as stored: the output's samples outside the
// window and its header) with each trace's aperture and velocities, in
// trace order, on the run's thread: the velocity sources read files and
// the header globals.
void ReadBatch(TTwoDStepFiles& files, const TKirchhoffPlan& p, const TKirchhoffInput& in,
               TMigrationVelocity& velocity, TApertureRange& range, TBatch& b, std::int32_t first,
               std::int32_t last) {
  b.First = first;
  b.Count = 0;
  b.CutAt = 0;
  for (std::int32_t j = first; j <= last; ++j) {
    if (p.LineParts && j > range.Last) {
      range.First = range.Last = j;
      while (range.First > 1 && in.Ensemble[U(range.First - 1)] == in.Ensemble[U(j)])
        --range.First;
      while (range.Last < p.Traces && in.Ensemble[U(range.Last + 1)] == in.Ensemble[U(j)])
        ++range.Last;
    }
    if (!ReadStepInputTrace(files, j)) {
      b.CutAt = j;
      return;
    }
    TOutputTrace& t = b.Traces[U(b.Count++)];
    std::copy_n(TraceIo.TraceSamples.begin() + 1, p.Samples, t.Raw.begin() + 1);
    t.Header = TraceIo.TraceHeader();
    t.First = range.First;
    t.Last = range.Last;
    if (p.TwoDVelocity) {
      velocity.BeginTrace(Position(p, in, j));
      for (std::int32_t i = 1; i <= p.Samples; ++i)
        t.Velocity[U(i)] = velocity.At(i);
    }
  }
}

// Writes the batch in order with the progress tick; false when the run
// stops (Cancel, a write error, or the record after the batch missing).
bool WriteBatch(TTwoDStepFiles& files, TTwoDStepArgs& args, const TKirchhoffPlan& p, TBatch& b) {
  bool& stop = args.Cancel;
  for (std::int32_t k = 0; k < b.Count; ++k) {
    TOutputTrace& t = b.Traces[U(k)];
    TraceIo.TraceHeader() = t.Header;
    std::copy_n(t.Raw.begin() + 1, p.Samples, TraceIo.TraceSamples.begin() + 1);
    WriteStepOutputTrace(files, t.Out.data(), stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, p.Samples,
                        Header.SamplesPerTrace, t.Out.data());
    if (stop) return false;
  }
  if (b.CutAt == 0) return true;
  TraceReadCutShort(Header.DataFileNames[1], b.CutAt);
  stop = true;
  return false;
}

// The output traces in batches: read in order on the run's thread, summed
// on the workers, written in order; while the workers sum one batch, the
// run's thread writes the one before and reads the one after. A batch is
// read only when the one before was written without a stop, so the file
// and the progress are those of one trace after the other.
void MigrateAll(TTwoDStepFiles& files, TTwoDStepArgs& args, const TSumRun& run, TMigrationVelocity& velocity,
                TTraceLoopWorkers& workers) {
  const TKirchhoffPlan& p = run.Plan;
  const std::int32_t n = p.Samples;
  std::vector<TSums> sums(U(workers.Count()));
  for (TSums& s : sums) {
    s.Sum.assign(U(n) + 2, 0.0);
    s.Fold = s.Steps = s.Sum;
  }
  const std::int64_t traceBytes = 4 * (static_cast<std::int64_t>(n) + 1) * (p.TwoDVelocity ? 3 : 2);
  const std::int32_t size = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(kBatchBytes / traceBytes, 4 * workers.Count(), 1024));
  TBatch batches[3] = {EmptyBatch(size, n, p.TwoDVelocity), EmptyBatch(size, n, p.TwoDVelocity),
                       EmptyBatch(size, n, p.TwoDVelocity)};
  TBatch* summed = &batches[0];
  TBatch* written = &batches[1];
  TBatch* read = &batches[2];
  TApertureRange range{1, p.LineParts ? 0 : p.Traces};
  ReadBatch(files, p, run.In, velocity, range, *summed, 1, std::min(p.Traces, size));
  for (;;) {
    TBatch& current = *summed;
    const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t w) {
      MigrateTrace(run, current.First + index, current.Traces[U(index)], sums[U(w)]);
    };
    bool going = true, more = false;
    {
      const TTraceLoopWorkers::TStarted summing(workers, current.Count, item);
      going = WriteBatch(files, args, p, *written);
      const std::int32_t next = current.First + current.Count;
      more = going && current.CutAt == 0 && next <= p.Traces;
      if (more)
        ReadBatch(files, p, run.In, velocity, range, *read, next, std::min(p.Traces, next + size - 1));
    }
    if (!going) return;
    if (!more) {
      WriteBatch(files, args, p, current);
      return;
    }
    std::swap(written, summed);
    std::swap(summed, read);
  }
}

} // namespace

std::int32_t DiffractionTimeIndex(double t, double dx, double v, double de, double startTime, double dt) {
  if (!(v > 0) || !(dt > 0)) return 0;
  const double tau = t / 2 - de / v;
  if (tau < 0) return 0;
  const double T = 2 * std::sqrt(tau * tau + dx * dx / (v * v));
  const std::int64_t index = platform::Round((T - startTime) / dt) + 1;
  return index < 0 || index > kMaxSamples ? 0 : static_cast<std::int32_t>(index);
}

void KirchhoffMigration(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  TKirchhoffPlan plan;
  float constant = 0;
  if (!PlanRun(args, plan, constant)) return;
  TMigrationVelocity velocity;
  const std::int32_t source = plan.TwoDVelocity ? args.Option2 : 4;
  if (!velocity.Prepare(source, constant, plan.Samples, plan.T0, plan.Dt,
                        ProjectNameInputs.SecondDataFileName)) {
    stop = true;
    return;
  }
  TTopography topo;
  topo.Source = args.Option4;
  topo.Squared = args.Option3 == 1;
  topo.HeaderCoordinates = StepGlobals.StepOption6 == 1;
  if (plan.Topography && (topo.Source == 0 || topo.Source == 1) &&
      !ReadTopographyTable(ProjectNameInputs.TopographyFileName, topo.Source == 1, topo.Table, stop))
    return;
  const float f = velocity.Constant() ? velocity.At(1) : 0;
  TTraceLoopWorkers workers(TraceLoopWorkerCount());
  // A constant velocity tables the weights of every offset, and the travel
  // times too where they depend on the offset alone.
  TTravelTables tables;
  const bool indexes = !plan.Topography && !plan.HeaderDistances;
  if (velocity.Constant()) {
    if (indexes && TablesFit(plan, true))
      BuildTables(plan, f, true, tables, workers);
    else if (TablesFit(plan, false))
      BuildTables(plan, f, false, tables, workers);
  }
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TKirchhoffInput in;
  if (!ReadInput(files, plan, in, args.Memo, workers, stop)) {
    files.Input.Close();
    files.Output.Close();
    std::remove(files.OutputScratchName.c_str());
    return;
  }
  if (plan.Topography)
    for (std::int32_t k = 1; k <= plan.Traces; ++k)
      in.Elevation[U(k)] = Elevation(topo, in, k);
  const TSumRun run{plan, in, tables, f};
  if (plan.Traces > 0) MigrateAll(files, args, run, velocity, workers);
  args.Option1 = plan.LineParts ? 1 : 0;
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddKirchhoffMigrationRoutines(TTwoDRoutineTable& table) {
  table.Routines["KirchhoffMigration"] = KirchhoffMigration;
}
