// An output line needs the lines L - Wy .. L + Wy only, so those are held
// (a ring of 2 Wy + 2 line planes: the plane after the last one is read
// while the workers sum the current line), each read and differentiated
// once. The volume may so be larger than the memory; holding it whole
// (the ring as long as the volume) gives the same bytes. The travel times
// and weights depend on the lateral offset only through |m_y| and |m_x|:
// for a constant velocity they are tabled once per run, for a velocity
// that follows the output trace once per output trace.
#include "processing/Migration3D.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"
#include "processing/KirchhoffMigration.h"
#include "processing/MigrationVelocities.h"
#include "processing/SectionWork.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceLoopWorkers.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kMaxHalfWidth = 128;

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

struct TPlan {
  bool Diffraction = false, Cross = false, TwoDVelocity = false, PerTraceVelocity = false;
  std::int32_t Wx = 0, Wy = 0, Samples = 0, I1 = 1, I2 = 0;
  double Dt = 0, T0 = 0, Dx = 0, Dy = 0, ProfileStart = 0;
  bool Clip16 = false;
};

// The lines of the file: first trace (from 1) of each, and the longest.
struct TLines {
  std::vector<std::int32_t> Start; // lines + 1 entries
  std::int32_t Count() const { return static_cast<std::int32_t>(Start.size()) - 1; }
  std::int32_t Length(std::int32_t line) const { return Start[U(line)] - Start[U(line - 1)]; }
  std::int32_t Longest = 0;
};

// Travel-time sample indexes and weights for |m_y| = 0..Wy, |m_x| = 0..Wx,
// each a row over samples 0..n.
struct TTables {
  std::int32_t Wx = 0, Wy = 0, N = 0;
  std::vector<std::int16_t> Index;
  std::vector<float> Weight;
  void Size(std::int32_t wx, std::int32_t wy, std::int32_t n) {
    Wx = wx, Wy = wy, N = n;
    Index.assign(U(wy + 1) * U(wx + 1) * U(n + 1), 0);
    Weight.assign(Index.size(), 0.0f);
  }
  std::size_t At(std::int32_t my, std::int32_t mx) const { return (U(my) * U(Wx + 1) + U(mx)) * U(N + 1); }
};

std::uint64_t TableBytes(const TPlan& p) {
  return static_cast<std::uint64_t>(p.Wy + 1) * U(p.Wx + 1) * U(p.Samples + 1) * 6;
}

// One row of the tables with the velocities v[1..n].
void BuildRow(const TPlan& p, const float* v, TTables& t, std::int32_t my, std::int32_t mx) {
  const double r = std::sqrt(std::pow(mx * p.Dx, 2) + std::pow(my * p.Dy, 2));
  std::int16_t* index = t.Index.data() + t.At(my, mx);
  float* weight = t.Weight.data() + t.At(my, mx);
  for (std::int32_t i = 1; i <= p.Samples; ++i) {
    const double ti = (i - 1) * p.Dt + p.T0;
    const std::int32_t k = DiffractionTimeIndex(ti, r, v[i], 0, p.T0, p.Dt);
    index[i] = static_cast<std::int16_t>(k <= p.Samples ? k : 0);
    if (p.Diffraction) {
      weight[i] = 1;
      continue;
    }
    // The emergence angle is measured from the vertical: straight below
    // the output trace the weight is 1, and 1 / sqrt(N) of one trace gives
    // its derivative back.
    const double z = ti * v[i] / 2;
    const double theta = z > 0 ? VectorAngle(r, z) : 0.0;
    weight[i] = std::clamp(static_cast<float>(std::cos(theta)), 0.0f, 1.0f);
  }
}

void BuildTables(const TPlan& p, const float* v, TTables& t) {
  for (std::int32_t my = 0; my <= p.Wy; ++my)
    for (std::int32_t mx = 0; mx <= p.Wx; ++mx) BuildRow(p, v, t, my, mx);
}

// Line planes of Longest traces by n samples (trace-major), the traces a
// short line lacks left zero.
class TLineRing {
public:
  TLineRing(std::int32_t slots, std::int32_t traces, std::int32_t samples)
      : slots_(std::max(slots, 1)), m_(traces), n_(samples) {}
  std::uint64_t Bytes() const { return static_cast<std::uint64_t>(slots_) * U(m_) * U(n_) * sizeof(float); }
  void Allocate() { data_.assign(U(slots_) * U(m_) * U(n_), 0.0f); }
  // Samples 1..n of trace t (from 1) of line l at [0..n-1].
  float* Trace(std::int32_t line, std::int32_t t) {
    return data_.data() + (U((line - 1) % slots_) * U(m_) + U(t - 1)) * U(n_);
  }
  const float* Trace(std::int32_t line, std::int32_t t) const {
    return data_.data() + (U((line - 1) % slots_) * U(m_) + U(t - 1)) * U(n_);
  }

private:
  std::int32_t slots_, m_, n_;
  std::vector<float> data_;
};

// Reads line l into its plane, differentiated for the Kirchhoff summation;
// false (message shown) when a record is missing.
bool ReadLine(TTwoDStepFiles& files, const TPlan& p, const TLines& lines, std::int32_t l, TLineRing& ring,
              std::vector<float>& work) {
  const std::int32_t n = p.Samples, fft = NextPowerOfTwo(std::max(HeaderState.SavedSamples, n));
  for (std::int32_t t = 1; t <= lines.Longest; ++t) std::fill_n(ring.Trace(l, t), n, 0.0f);
  for (std::int32_t t = 1; t <= lines.Length(l); ++t) {
    const std::int32_t k = lines.Start[U(l - 1)] + t - 1;
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      return false;
    }
    float* trace = ring.Trace(l, t);
    if (p.Diffraction) {
      std::copy_n(TraceIo.TraceSamples.begin() + 1, n, trace);
    } else {
      std::fill(work.begin(), work.end(), 0.0f);
      std::copy_n(TraceIo.TraceSamples.begin() + 1, n, work.begin() + 1);
      SpectralDerivativeTrace(work, fft, 2, 0);
      std::copy_n(work.begin() + 1, n, trace);
    }
    if (p.Clip16)
      for (std::int32_t i = 0; i < n; ++i)
        if (std::fabs(trace[i]) >= 32760) trace[i] = std::copysign(32760.0f, trace[i]);
  }
  return true;
}

// The counting pass: lines by the low 16 bits of the ensemble number, with
// the progress from 0 to 50 %.
bool CountLines(TTwoDStepFiles& files, std::int32_t traces, TLines& lines, TStatusMemo& memo, bool& stop) {
  lines.Start.clear();
  std::int32_t last = 0, shown = 0;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    const std::int32_t number = TraceIo.TraceHeader().EnsembleNumber & 0xFFFF;
    if (k == 1 || number != last) lines.Start.push_back(k);
    last = number;
    const std::int32_t percent =
        static_cast<std::int32_t>(platform::Round(k * 100.0 / (2.0 * traces))) / 10 * 10;
    if (percent != shown) {
      shown = percent;
      memo.ReplaceLastLine(std::to_string(percent) + " % finished");
    }
  }
  lines.Start.push_back(traces + 1);
  lines.Longest = 0;
  for (std::int32_t l = 1; l <= lines.Count(); ++l) lines.Longest = std::max(lines.Longest, lines.Length(l));
  return true;
}

// The limits of the volume, each with its message.
bool VolumeFits(const TPlan& p, const TLines& lines) {
  const std::string limit = std::to_string(kMigration3DMaxPoints);
  if (p.Samples > kMigration3DMaxPoints) {
    platform::ShowError("max. sample points of " + limit + " reached in time direction - use 2D-filter compress");
    return false;
  }
  if (lines.Longest > kMigration3DMaxPoints) {
    platform::ShowError("max. traces of " + limit + " reached in line drection - use 2D-filter compress");
    return false;
  }
  if (lines.Count() > kMigration3DMaxPoints) {
    platform::ShowError("max. lines of " + limit + " reached perpendicular to line drection - too many lines choosen");
    return false;
  }
  if (lines.Count() < 1 || lines.Longest < 1 || p.Samples < 1) {
    platform::ShowError("error");
    return false;
  }
  return true;
}

// What the workers share while they sum one output line.
struct TLineSum {
  const TPlan& Plan;
  const TLines& Lines;
  const TLineRing& Ring;
  const TTables* Shared; // constant velocity; nullptr: each trace its own
  std::int32_t Line = 0;
  std::vector<float>* Out = nullptr;       // Longest x (n + 1)
  const std::vector<float>* Velocity = nullptr; // Longest x (n + 1)
};

// One worker's buffers.
struct TWorkerSums {
  std::vector<double> Sum;
  TTables Tables;
};

void AddTrace(const TPlan& p, const TTables& t, const float* trace, std::int32_t my, std::int32_t mx, double* sum) {
  const std::int16_t* index = t.Index.data() + t.At(my, mx);
  const float* weight = t.Weight.data() + t.At(my, mx);
  const float* sample = trace - 1; // from 1
  for (std::int32_t i = p.I1; i <= p.I2; ++i) {
    const std::int32_t k = index[i];
    if (k >= 1) sum[i] += static_cast<double>(sample[k]) * weight[i];
  }
}

// Output trace T of the line into its row of Out (samples I1..I2).
void SumTrace(const TLineSum& s, std::int32_t T, TWorkerSums& w) {
  const TPlan& p = s.Plan;
  const std::int32_t L = s.Line, n = p.Samples;
  const TTables* tables = s.Shared;
  if (!tables) {
    BuildTables(p, s.Velocity->data() + U(T - 1) * U(n + 1), w.Tables);
    tables = &w.Tables;
  }
  const std::int32_t y1 = std::max(L - p.Wy, 1), y2 = std::min(L + p.Wy, s.Lines.Count());
  const std::int32_t x1 = std::max(T - p.Wx, 1), x2 = std::min(T + p.Wx, s.Lines.Longest);
  std::int32_t fold = p.Cross ? (x2 - x1 + 1) + (y2 - y1 + 1) : (x2 - x1 + 1) * (y2 - y1 + 1);
  fold = std::max(fold, 1);
  const double g = p.Diffraction ? 2.0 / fold : 1.0 / std::sqrt(static_cast<double>(fold));
  std::fill(w.Sum.begin(), w.Sum.end(), 0.0);
  double* sum = w.Sum.data();
  if (p.Cross) {
    for (std::int32_t y = y1; y <= y2; ++y) AddTrace(p, *tables, s.Ring.Trace(y, T), std::abs(y - L), 0, sum);
    for (std::int32_t x = x1; x <= x2; ++x) AddTrace(p, *tables, s.Ring.Trace(L, x), 0, std::abs(x - T), sum);
  } else {
    for (std::int32_t y = y1; y <= y2; ++y)
      for (std::int32_t x = x1; x <= x2; ++x)
        AddTrace(p, *tables, s.Ring.Trace(y, x), std::abs(y - L), std::abs(x - T), sum);
  }
  float* out = s.Out->data() + U(T - 1) * U(n + 1);
  for (std::int32_t i = p.I1; i <= p.I2; ++i) out[i] = static_cast<float>(sum[i] * g);
}

// Writes line l's output traces: the input record gives the header and the
// samples outside the window.
bool WriteLine(TTwoDStepFiles& files, TTwoDStepArgs& args, const TPlan& p, const TLines& lines, std::int32_t l,
               std::vector<float>& out) {
  bool& stop = args.Cancel;
  const std::int32_t n = p.Samples;
  for (std::int32_t t = 1; t <= lines.Length(l); ++t) {
    const std::int32_t k = lines.Start[U(l - 1)] + t - 1;
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    float* o = out.data() + U(t - 1) * U(n + 1);
    for (std::int32_t i = 1; i <= n; ++i)
      if (i < p.I1 || i > p.I2) o[i] = TraceIo.TraceSamples[U(i)];
    WriteStepOutputTrace(files, o, stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, n,
                        Header.SamplesPerTrace, o);
    if (stop) return false;
  }
  return true;
}

bool PlanRun(TTwoDStepArgs& a, TPlan& p) {
  p.Diffraction = a.Mode == 1;
  p.TwoDVelocity = a.StepName == "3D-Kirchh. 2D-vel.";
  p.Cross = a.Option1 == 1;
  p.PerTraceVelocity = p.TwoDVelocity && (a.Option2 == 0 || a.Option2 == 1);
  p.Samples = HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  p.Dt = Header.TimeIncrement;
  p.T0 = Header.StartTime;
  p.Dx = Header.TraceIncrement;
  p.Dy = Header.LineIncrement;
  p.ProfileStart = ProfileRange.ProfileStart;
  p.Clip16 = HeaderState.SavedDataFormatCode == 0 || HeaderState.SavedDataFormatCode == 2;
  if (!(p.Dx > 0)) {
    platform::ShowErrorOk("traceincrement smaller/equal 0");
    return false;
  }
  if (!(p.Dy > 0)) {
    platform::ShowErrorOk("profileincrement smaller/equal 0");
    return false;
  }
  const auto half = [&](double increment) {
    const std::int64_t w = platform::Round(a.FilterValue1 / increment);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(w < 1 ? 0 : w, 0, 1 << 20) / 2);
  };
  p.Wx = half(p.Dx);
  p.Wy = half(p.Dy);
  p.I1 = static_cast<std::int32_t>(std::max<std::int64_t>(platform::Round((a.FilterValue3 - p.T0) / p.Dt), 1));
  p.I2 = static_cast<std::int32_t>(std::min<std::int64_t>(platform::Round((a.FilterValue4 - p.T0) / p.Dt), p.Samples));
  return true;
}

} // namespace

void Migration3D(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  TPlan plan;
  if (!PlanRun(args, plan)) {
    stop = true;
    return;
  }
  TMigrationVelocity velocity;
  const std::int32_t source = !plan.TwoDVelocity ? 4 : (args.Option2 == 1 || args.Option2 == 3) ? 1 : 0;
  if (!velocity.Prepare(source, args.FilterValue2, plan.Samples, plan.T0, plan.Dt, "")) {
    stop = true;
    return;
  }
  if (!plan.TwoDVelocity && !(velocity.At(1) > 0)) {
    platform::ShowErrorOk("velocity smaller/equal 0");
    stop = true;
    return;
  }
  if (plan.Wx >= kMaxHalfWidth || plan.Wy >= kMaxHalfWidth || PlotSettings.UseTraceHeaderDistances) {
    platform::ShowErrorOk("summation width too large - please decrease");
    stop = true;
    return;
  }
  if (Header.DataFileNames[1].empty()) {
    platform::ShowError("no file loaded");
    stop = true;
    return;
  }
  // The velocities at the profile start serve every trace unless they
  // follow the output trace.
  velocity.BeginTrace(plan.ProfileStart);
  std::vector<float> startVelocity(U(plan.Samples) + 1, 0.0f);
  for (std::int32_t i = 1; i <= plan.Samples; ++i) startVelocity[U(i)] = velocity.At(i);

  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  files.Input.UseBlockBuffer(1 << 20);
  files.Output.UseBlockBuffer(1 << 20);
  TStatusMemo& memo = args.Memo;
  memo.Add("reading 3D-data");
  memo.Add("0 % finished");
  ProcessingStatus.StatusMemoLine += 2;
  TLines lines;
  const bool counted = CountLines(files, std::max(Header.TraceCount, 0), lines, memo, stop);
  for (int k = 0; k < 2 && ProcessingStatus.StatusMemoLine >= 1; ++k) {
    memo.Delete(memo.Count() - 1);
    --ProcessingStatus.StatusMemoLine;
  }
  if (!counted || !VolumeFits(plan, lines)) {
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  const std::int32_t count = lines.Count(), n = plan.Samples;
  const std::int32_t slots = Migration3DHooks.WholeVolume ? count : std::min(count, 2 * plan.Wy + 2);
  TLineRing ring(slots, lines.Longest, n);
  TTraceLoopWorkers workers(TraceLoopWorkerCount());
  const std::uint64_t lineBytes = static_cast<std::uint64_t>(lines.Longest) * U(n + 1) * sizeof(float);
  const std::uint64_t bytes = ring.Bytes() + TableBytes(plan) * (plan.PerTraceVelocity ? workers.Count() : 1) +
                              lineBytes * (plan.PerTraceVelocity ? 3 : 2);
  if (!ConfirmFkArrayMemory(bytes / 1024)) {
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  TTables shared;
  std::vector<TWorkerSums> sums(U(workers.Count()));
  std::vector<float> outs[2], lineVelocity, work;
  try {
    ring.Allocate();
    for (std::vector<float>& o : outs) o.assign(U(lines.Longest) * U(n + 1), 0.0f);
    for (TWorkerSums& w : sums) {
      w.Sum.assign(U(n) + 1, 0.0);
      if (plan.PerTraceVelocity) w.Tables.Size(plan.Wx, plan.Wy, n);
    }
    if (plan.PerTraceVelocity) lineVelocity.assign(U(lines.Longest) * U(n + 1), 0.0f);
    else shared.Size(plan.Wx, plan.Wy, n);
    work.assign(U(std::max(kMaxSamples, NextPowerOfTwo(n))) + 3, 0.0f);
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("out of memory");
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  if (!plan.PerTraceVelocity) BuildTables(plan, startVelocity.data(), shared);
  ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(50);

  std::int32_t read = 0;
  const auto readUpTo = [&](std::int32_t last) {
    for (; read < std::min(last, count);)
      if (!ReadLine(files, plan, lines, ++read, ring, work)) return false;
    return true;
  };
  bool going = readUpTo(1 + plan.Wy);
  std::int32_t pending = 0; // the summed line not yet written
  for (std::int32_t L = 1; going && L <= count; ++L) {
    std::vector<float>& out = outs[L % 2];
    if (plan.PerTraceVelocity)
      for (std::int32_t T = 1; T <= lines.Longest; ++T) {
        // The trace's place in the file as one long profile.
        velocity.BeginTrace(((L - 1) * static_cast<double>(lines.Longest) + T - 1) * plan.Dx + plan.ProfileStart);
        float* v = lineVelocity.data() + U(T - 1) * U(n + 1);
        for (std::int32_t i = 1; i <= n; ++i) v[i] = velocity.At(i);
      }
    const TLineSum s{plan, lines, ring, plan.PerTraceVelocity ? nullptr : &shared, L, &out, &lineVelocity};
    const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t w) {
      SumTrace(s, index + 1, sums[U(w)]);
    };
    {
      const TTraceLoopWorkers::TStarted summing(workers, lines.Length(L), item);
      // Meanwhile the line before is written and the next plane read: its
      // slot belonged to line L - Wy - 1, which no output line needs now.
      if (pending > 0) going = WriteLine(files, args, plan, lines, pending, outs[pending % 2]);
      if (going && !readUpTo(L + plan.Wy + 1)) going = false, stop = true;
    }
    pending = L;
  }
  if (going && pending > 0) WriteLine(files, args, plan, lines, pending, outs[pending % 2]);
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddMigration3DRoutines(TTwoDRoutineTable& table) { table.Routines["Migration3D"] = Migration3D; }
