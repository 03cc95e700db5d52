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
#include "platform/Rounding.h"
#include "processing/MemoryQuestion.h"
#include "processing/MigrationVelocities.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceStatistics.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

inline constexpr std::int32_t kMaxTableHalfWidth = 127;
inline constexpr double kPi = 3.14159265358979323846;

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

struct TKirchhoffPlan {
  bool Diffraction = false, TwoDVelocity = false, Topography = false;
  std::int32_t HalfWidth = 1, First = 1, Last = 1;
  std::int32_t Samples = 0, Traces = 0;
  double Dt = 0, T0 = 0, Dx = 0;
  float ThetaMax = 0;
  bool AdaptWidth = false, HeaderDistances = false, Tables = false;
  bool LineParts = false;
};

// The input section in memory (differentiated for the Kirchhoff summation)
// with each trace's header distance, receiver coordinates and elevation.
struct TKirchhoffInput {
  std::vector<float> Samples; // trace k at (k - 1) x n
  std::vector<double> Distance, ReceiverX, ReceiverY, ReceiverZ;
  std::vector<std::int32_t> Ensemble;
  // Samples 1..n of trace k at [0..n-1].
  const float* Trace(std::int32_t k, std::int32_t n) const { return Samples.data() + U(k - 1) * U(n); }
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

bool ReadInput(TTwoDStepFiles& files, const TKirchhoffPlan& plan, TKirchhoffInput& in, TStatusMemo& memo,
               bool& stop) {
  const std::int32_t n = plan.Samples, traces = plan.Traces;
  const std::uint64_t bytes = static_cast<std::uint64_t>(traces) * U(n) * 4;
  if (!ConfirmMemoryNeed(bytes, stop)) return false;
  try {
    in.Samples.assign(U(traces) * U(n), 0.0f);
    in.Distance.assign(U(traces) + 1, 0);
    in.ReceiverX = in.ReceiverY = in.ReceiverZ = in.Distance;
    in.Ensemble.assign(U(traces) + 1, 0);
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough RAM");
    stop = true;
    return false;
  }
  const bool clip16 = HeaderState.SavedDataFormatCode == 0 || HeaderState.SavedDataFormatCode == 2;
  std::vector<float> work(U(std::max(kMaxSamples, NextPowerOfTwo(n))) + 3, 0.0f);
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    float* trace = in.Samples.data() + U(k - 1) * U(n);
    std::copy_n(TraceIo.TraceSamples.begin() + 1, n, trace);
    const TTraceHeaderRecord h = TraceIo.TraceHeader();
    in.Distance[U(k)] = h.Distance;
    in.ReceiverX[U(k)] = h.ReceiverX;
    in.ReceiverY[U(k)] = h.ReceiverY;
    in.ReceiverZ[U(k)] = h.ReceiverZ;
    in.Ensemble[U(k)] = h.EnsembleNumber;
    if (!plan.Diffraction) {
      Differentiate(work, trace, n, clip16);
      if (k % 50 == 0)
        memo.ReplaceLastLine("differentiating trace no: " + std::to_string(k) + " of " +
                             std::to_string(traces) + " traces");
    }
  }
  return true;
}

// Index and weight tables of the constant-velocity steps, one row per
// lateral offset m = -W..W.
struct TTravelTables {
  std::vector<std::int32_t> Index;
  std::vector<float> Weight;
  std::int32_t W = 0, N = 0;
  std::size_t At(std::int32_t m, std::int32_t i) const { return U(m + W) * U(N + 1) + U(i); }
};

float ObliquityAngle(double depth, double dx) {
  return depth > 0 ? static_cast<float>(VectorAngle(dx, depth)) : 0.0f;
}

void BuildTables(const TKirchhoffPlan& p, double v, TTravelTables& t) {
  t.W = p.HalfWidth;
  t.N = p.Samples;
  t.Index.assign(U(2 * t.W + 1) * U(t.N + 1), 0);
  t.Weight.assign(t.Index.size(), 0.0f);
  for (std::int32_t m = -t.W; m <= t.W; ++m) {
    const double dx = std::abs(m) * p.Dx;
    for (std::int32_t i = 1; i <= t.N; ++i) {
      const double ti = (i - 1) * p.Dt + p.T0;
      t.Index[t.At(m, i)] = DiffractionTimeIndex(ti, dx, v, 0, p.T0, p.Dt);
      const float theta = ObliquityAngle(ti * v / 2, dx);
      float w = p.Diffraction ? 1.0f : static_cast<float>(std::cos(theta));
      if (p.AdaptWidth && std::fabs(theta) > std::fabs(p.ThetaMax)) w = 0;
      t.Weight[t.At(m, i)] = w;
    }
  }
}

// The ensemble (run of equal ensemble numbers) around trace j.
void EnsembleRange(const TKirchhoffInput& in, std::int32_t traces, std::int32_t j, std::int32_t& first,
                   std::int32_t& last) {
  first = last = j;
  while (first > 1 && in.Ensemble[U(first - 1)] == in.Ensemble[U(j)])
    --first;
  while (last < traces && in.Ensemble[U(last + 1)] == in.Ensemble[U(j)])
    ++last;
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

struct TSumRun {
  const TKirchhoffPlan& Plan;
  const TKirchhoffInput& In;
  const TTravelTables& Tables;
  TMigrationVelocity& Velocity;
  const TTopography& Topo;
  std::vector<double> Sum, Fold;
};

double Position(const TKirchhoffPlan& p, const TKirchhoffInput& in, std::int32_t k) {
  return p.HeaderDistances ? in.Distance[U(k)] : (k - 1) * p.Dx + ProfileRange.ProfileStart;
}

// Output trace j into out[1..n] (inside the window) from the aperture
// first..last; raw is trace j as recorded.
void MigrateTrace(TSumRun& r, std::int32_t j, std::int32_t first, std::int32_t last, std::int32_t i1,
                  std::int32_t i2, const float* raw, float* out) {
  const TKirchhoffPlan& p = r.Plan;
  const std::int32_t n = p.Samples;
  std::fill(r.Sum.begin(), r.Sum.end(), 0.0);
  std::fill(r.Fold.begin(), r.Fold.end(), 0.0);
  const double xj = Position(p, r.In, j);
  r.Velocity.BeginTrace(xj);
  const double ej = p.Topography ? Elevation(r.Topo, r.In, j) : 0;
  const std::int32_t k1 = std::max(j - p.HalfWidth, first), k2 = std::min(j + p.HalfWidth, last);
  for (std::int32_t k = k1; k <= k2; ++k) {
    const float* trace = r.In.Trace(k, n);
    const double lateral = std::abs(j - k) * p.Dx;
    const double travel = p.HeaderDistances ? std::fabs(r.In.Distance[U(k)] - xj) : lateral;
    const double de = p.Topography ? ej - Elevation(r.Topo, r.In, k) : 0;
    for (std::int32_t i = i1; i <= i2; ++i) {
      std::int32_t index = 0;
      float w = 1;
      if (p.Tables) {
        index = r.Tables.Index[r.Tables.At(k - j, i)];
        w = r.Tables.Weight[r.Tables.At(k - j, i)];
      } else {
        const double ti = (i - 1) * p.Dt + p.T0;
        const double v = r.Velocity.At(i);
        if (!(v > 0)) continue;
        index = DiffractionTimeIndex(ti, travel, v, de, p.T0, p.Dt);
        const float theta = ObliquityAngle(ti * v / 2, lateral);
        if (!p.Diffraction) w = static_cast<float>(std::cos(theta));
        if (p.AdaptWidth && std::fabs(theta) > std::fabs(p.ThetaMax)) w = 0;
      }
      if (index >= 1 && index <= n) {
        r.Sum[U(i)] += static_cast<double>(trace[index - 1]) * w;
        r.Fold[U(i)] += 1;
      }
    }
  }
  for (std::int32_t i = 1; i <= n; ++i)
    out[i] = raw[i];
  for (std::int32_t i = i1; i <= i2; ++i) {
    double c = p.Diffraction ? r.Fold[U(i)] : std::sqrt(2 * r.Fold[U(i)]);
    if (c <= 2) c = 2;
    out[i] = static_cast<float>(2 * r.Sum[U(i)] / c);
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
  p.ThetaMax = static_cast<float>(a.Option2 * kPi / 180.0);
  p.HeaderDistances = PlotSettings.UseTraceHeaderDistances;
  p.LineParts = a.Option1 == 1;
  if (p.TwoDVelocity) StepGlobals.StepOption5 = 0;
  p.AdaptWidth = StepGlobals.StepOption5 == 1;
  v = a.FilterValue2;
  if (!p.TwoDVelocity && !(v > 0)) {
    platform::ShowErrorOk("velocity smaller/equal 0");
    a.Cancel = true;
    return false;
  }
  return true;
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
  plan.Tables = velocity.Constant() && !plan.Topography && plan.HalfWidth <= kMaxTableHalfWidth &&
                !plan.HeaderDistances;
  const std::int32_t n = plan.Samples;
  const std::int32_t i1 = static_cast<std::int32_t>(
      std::max<std::int64_t>(platform::Round((args.FilterValue3 - plan.T0) / plan.Dt), 1));
  const std::int32_t i2 = static_cast<std::int32_t>(
      std::min<std::int64_t>(platform::Round((args.FilterValue4 - plan.T0) / plan.Dt), n));
  TTravelTables tables;
  if (plan.Tables) BuildTables(plan, f, tables);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TKirchhoffInput in;
  if (!ReadInput(files, plan, in, args.Memo, stop)) {
    files.Input.Close();
    files.Output.Close();
    std::remove(files.OutputScratchName.c_str());
    return;
  }
  TSumRun run{plan, in, tables, velocity, topo, std::vector<double>(U(n) + 1), std::vector<double>(U(n) + 1)};
  std::vector<float> out(U(kMaxSamples) + 1, 0.0f);
  std::int32_t first = 1, last = plan.Traces;
  if (plan.LineParts) last = 0;
  for (std::int32_t j = 1; j <= plan.Traces; ++j) {
    if (plan.LineParts && j > last) EnsembleRange(in, plan.Traces, j, first, last);
    if (!ReadStepInputTrace(files, j)) {
      TraceReadCutShort(Header.DataFileNames[1], j);
      stop = true;
      break;
    }
    MigrateTrace(run, j, first, last, i1, i2, TraceIo.TraceSamples.data(), out.data());
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, n,
                        Header.SamplesPerTrace, out.data());
    if (stop) break;
  }
  args.Option1 = plan.LineParts ? 1 : 0;
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddKirchhoffMigrationRoutines(TTwoDRoutineTable& table) {
  table.Routines["KirchhoffMigration"] = KirchhoffMigration;
}
