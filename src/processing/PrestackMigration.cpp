/*
 * Migrates recordings with separate shots and receivers: for each point of a migrated trace it
 * adds up the input samples found at the travel time from shot to point to receiver.
 * PrestackMigration plans the run, reads the input into memory, derives the geometry, the migrated
 * grid and the surface, and hands them to Summation. Straight rays take their times from a
 * TRayTable, curved rays from tables computed beforehand. The planning steps overwrite the shared
 * Header and ProfileRange with the output's values, so TPrestackPlan keeps the input's axis.
 * Sample, trace and grid numbers count from 1.
 */
#include "processing/PrestackMigration.h"

#include "datafile/KeptHeaderGlobals.h"
#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "datafile/GridRewrite.h"
#include "platform/SystemMemory.h"
#include "processing/MemoryQuestion.h"
#include "processing/MigrationVelocities.h"
#include "processing/PrestackCurvedRays.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceStatistics.h"
#include "processing/TwoDStepFrame.h"
#include "processing/VelocityFile2D.h"
#include "traveltimes/FDTraveltimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

namespace {

inline constexpr double kPi = 3.14159265358979323846;

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

// Settings and axes of one run, filled in stages: PlanRun copies the options and the input axis,
// PlanOutputAxis sets the vertical output axis, SetMigratedGrid the x grid. Later stages read what
// earlier ones left, so the order matters.
struct TPrestackPlan {
  std::int32_t Option1 = 0, Option2 = 0, Option4 = 0, Topography = 0;
  bool Depth = true, Kirchhoff = false, Smooth = false, Semblance = false, AdaptWidth = false;
  float MaxDepth = 0, Velocity = 0, MinOffset = 0, MaxOffset = 0;
  double MaxAngle = 0;
  // The input's time axis.
  std::int32_t InSamples = 0, InTraces = 0;
  double InDt = 0, InT0 = 0;
  float InDx = 0;
  // The output's vertical axis (depth or time) and the smoothing.
  std::int32_t Samples = 0, L = 0;
  double Dz = 0, Z0 = 0, Q = 1;
  // The migrated x grid.
  std::int32_t Nx = 0;
  double X0 = 0, Dx = 0;
  // Option1 0 takes one constant velocity and 1 a velocity model, both with straight rays; 2 is
  // curved ray fast and 3 curved ray slow.
  bool Curved() const { return Option1 == 2 || Option1 == 3; }
  double InputTime(std::int32_t n) const { return (n - 1) * InDt + InT0; }
  double Vertical(std::int32_t n) const { return (n - 1) * Dz + Z0; }
  double X(std::int32_t i) const { return (i - 1) * Dx + X0; }
};

void Refuse(bool& stop, const std::string& message) {
  platform::ShowErrorOk(message);
  stop = true;
}

// Fills the plan from the step arguments and the header. The input axis is taken here because
// PlanOutputAxis later replaces the header's TimeIncrement and StartTime by those of the depth
// section.
bool PlanRun(const TTwoDStepArgs& a, TPrestackPlan& p, bool& stop) {
  const TStepGlobals& g = StepGlobals;
  p.Option1 = a.Option1;
  p.Option2 = a.Option2;
  p.Option4 = a.Option4;
  // Curved rays give depth sections only.
  p.Depth = a.Option3 == 0 || p.Curved();
  p.Kirchhoff = GetBitOfWord(g.StepOption5, 0) != 0;
  p.Smooth = GetBitOfWord(g.StepOption5, 1) != 0;
  p.Semblance = GetBitOfWord(g.StepOption5, 2) != 0;
  p.AdaptWidth = g.StepOption6 == 1;
  p.MaxAngle = g.StepOption7 * kPi / 180.0;
  p.Topography = g.StepOption8;
  p.MaxDepth = a.FilterValue1;
  p.Velocity = a.FilterValue2;
  p.MinOffset = a.FilterValue3;
  p.MaxOffset = a.FilterValue4;
  p.InSamples = HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  p.InTraces = Header.TraceCount;
  p.InDt = Header.TimeIncrement;
  p.InT0 = Header.StartTime;
  p.InDx = Header.TraceIncrement;
  p.Samples = p.InSamples;
  // Everything that can be refused is refused before a file exists.
  if (p.Option1 == 0 && !(p.Velocity > 0)) {
    Refuse(stop, "velocity smaller/equal 0");
    return false;
  }
  if (p.Depth && !(p.MaxDepth > 0)) {
    Refuse(stop, "max. depth must be greater than 0");
    return false;
  }
  if (p.InTraces < 1 || p.InSamples < 1) {
    stop = true;
    return false;
  }
  return true;
}

// The velocity raster of sources 2 and 3 must reach as deep as the profile
// and be sampled in its time unit or in metres.
bool CheckVelocityRaster(const TPrestackPlan& p, bool& stop) {
  TVelocityRaster raster;
  const std::string& file = ProjectNameInputs.SecondDataFileName;
  if (!ReadVelocityRasterHeader(file, raster)) {
    Refuse(stop, "error during reading velocity rasterfile " + file);
    return false;
  }
  if (raster.Samples < p.InSamples) {
    Refuse(stop, "number of y-datapoints of rasterfile must be >= number of samples of the profile to be "
                 "timeconverted - please use 2D-filter expand in y-dir. for the velocity rasterfile");
    return false;
  }
  if (p.Option2 == 3 && raster.StartValue != 0)
    platform::ShowWarning(
        "calculation of vrms velocities from velocity file may lead to errors because zmin <> 0");
  if (raster.VerticalUnit != Header.TimeDimension && raster.VerticalUnit != "METER") {
    Refuse(stop, "timedimension of the velocity rasterfile wrong - must be equal to the timedimension of the "
                 "original profile or equal meter");
    return false;
  }
  return true;
}

// The smoothing length and the output's vertical axis.
void PlanOutputAxis(TPrestackPlan& p, float velocityFactor) {
  if (p.Smooth || p.Semblance) {
    float frequency = 0, maxAbs = 0, meanAbs = 0;
    std::int32_t perPeriod = 0;
    EstimateFileDominantFrequency(Header.DataFileNames[1], frequency, maxAbs, meanAbs, perPeriod);
    Header.NominalFrequency = frequency;
    // Smoothing covers one and a half periods: 20 samples per period give L = 30. Semblance
    // without smoothing leaves L at 0, a window of one sample.
    p.L = p.Smooth ? static_cast<std::int32_t>(
                         std::clamp<std::int64_t>(platform::Round(1.5 * perPeriod), 0, p.Samples))
                   : 0;
  }
  p.Dz = p.InDt;
  p.Z0 = p.InT0;
  if (!p.Depth) return;
  const double v = p.Velocity * velocityFactor;
  if (v > 0) {
    // zmax is the depth that the recorded time reaches at velocity v. L and Q convert between time
    // samples and depth samples: 100 time units at 0.1 give zmax 5; with MaxDepth 10, L = 30
    // becomes 15 and Q = 2, so 15 steps of 2 input samples span the same time.
    const double zmax = 0.5 * Header.TimeRange * v;
    if (zmax > 0) {
      p.L = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(platform::Round(p.L * zmax / p.MaxDepth), 0, kMaxSamples));
      p.Q = p.MaxDepth / zmax;
    }
  }
  p.L = std::clamp(p.L, 0, p.Samples);
  Header.TimeRange = p.MaxDepth;
  // The number of samples stays the same and MaxDepth is spread over them: 501 samples down to 10
  // give 0.02. With a single sample the division would be by zero, so the increment is left alone.
  if (Header.SamplesPerTrace > 1) Header.TimeIncrement = p.MaxDepth / (Header.SamplesPerTrace - 1);
  Header.StartTime = 0;
  p.Dz = Header.TimeIncrement;
  p.Z0 = 0;
}

float VelocityUnitFactor() {
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  return factor;
}

// The input in memory: samples (differentiated for the Kirchhoff weighting)
// and the coordinates of every trace.
struct TPrestackInput {
  std::vector<float> Samples; // trace k at (k - 1) x n, sample i at [i - 1]
  std::vector<TPrestackTrace> Traces;
  std::vector<TTraceHeaderRecord> Headers;
  const float* Trace(std::int32_t k, std::int32_t n) const { return Samples.data() + U(k - 1) * U(n); }
};

bool ReadInput(TTwoDStepFiles& files, const TPrestackPlan& p, TPrestackInput& in, TStatusMemo& memo,
               bool& stop) {
  const std::int32_t n = p.InSamples, traces = p.InTraces;
  const std::uint64_t bytes = static_cast<std::uint64_t>(traces) * (U(n) * 4 + sizeof(TTraceHeaderRecord));
  if (!ConfirmMemoryNeed(bytes, stop)) return false;
  try {
    in.Samples.assign(U(traces) * U(n), 0.0f);
    in.Traces.assign(U(traces) + 1, TPrestackTrace{});
    in.Headers.assign(U(traces) + 1, TTraceHeaderRecord{});
  } catch (const std::bad_alloc&) {
    Refuse(stop, "not enough RAM");
    return false;
  }
  const std::int32_t nfft = NextPowerOfTwo(n);
  std::vector<float> work(U(std::max(kMaxSamples, nfft)) + 3, 0.0f);
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    float* trace = in.Samples.data() + U(k - 1) * U(n);
    if (p.Kirchhoff) {
      // Clears what the previous trace left, so that samples n + 1 to nfft enter the derivative as
      // zeros.
      std::fill(work.begin(), work.end(), 0.0f);
      std::copy_n(TraceIo.TraceSamples.begin() + 1, n, work.begin() + 1);
      SpectralDerivativeTrace(work, nfft, 2, 0);
      std::copy_n(work.begin() + 1, n, trace);
    } else {
      std::copy_n(TraceIo.TraceSamples.begin() + 1, n, trace);
    }
    in.Headers[U(k)] = TraceIo.TraceHeader();
    const TTraceHeaderRecord& h = in.Headers[U(k)];
    in.Traces[U(k)] = {h.EnsembleNumber, h.ShotX, h.ShotY, h.ShotZ, h.ReceiverX, h.ReceiverY, h.ReceiverZ};
    if (k % 50 == 0)
      memo.ReplaceLastLine("reading trace no: " + std::to_string(k) + " of " + std::to_string(traces) +
                           " traces");
  }
  return true;
}

// Shots and receivers both down boreholes: only curved rays reach between
// them, and the migrated section needs a trace increment of its own.
bool PrepareCrosshole(TTwoDStepArgs& a, TPrestackPlan& p, bool& stop) {
  if (p.Option1 != 3) {
    Refuse(stop, "the calculation of traveltimes must be based on curved ray slow for this shot/receiver "
                 "geometry");
    return false;
  }
  auto answer = platform::Dialogs::InputQuery(
      "trace increment",
      "enter the traceincrement in x-direction of the migrated section (shots and receivers are located "
      "along y(z) coordinates)",
      platform::FloatToText(p.InDx));
  // A cancelled, empty, unreadable or zero answer keeps the input's increment; the sign of a
  // negative one is dropped in SetMigratedGrid.
  if (answer && !answer->empty()) {
    long double v = 0;
    if (platform::ParseFloat(*answer, v) && v != 0) p.InDx = static_cast<float>(v);
  }
  // Smoothing and topography are switched off for this geometry; BuildSurface, which runs later,
  // then leaves the surface empty.
  p.L = 0;
  p.Topography = 0;
  StepGlobals.StepOption8 = 0;
  p.Option1 = a.Option1 = 3;
  return true;
}

void SetMigratedGrid(TPrestackPlan& p, const TPrestackGeometry& g) {
  // A zero increment could not divide the line into traces, so 1 takes its place. From 0 to 10 at
  // 0.25 the grid has 40 + 1 = 41 traces.
  p.Dx = std::fabs(p.InDx) > 0 ? std::fabs(p.InDx) : 1.0;
  p.X0 = g.XMin;
  p.Nx = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(platform::Round((g.XMax - g.XMin) / p.Dx) + 1, 1, 1 << 24));
  // From here the shared globals describe the migrated section; the input's trace count lives on
  // in p.InTraces.
  Header.TraceIncrement = static_cast<float>(p.Dx);
  Header.TraceCount = p.Nx;
  ProfileRange.ProfileStart = p.X0;
  ProfileRange.ProfileEnd = p.X(p.Nx);
}

// The ground surface under every migrated trace, with its slope for the
// angle limit.
struct TSurface {
  std::vector<double> Height, Slope; // [1..Nx]
};

// Topography 1 and 2 read a table from file, 3 and 4 take the receiver positions, 4 with the sign
// of Z reversed. Any other value leaves Height empty, which the later steps read as a flat
// surface.
bool BuildSurface(const TPrestackPlan& p, const TPrestackInput& in, TSurface& s, bool& stop) {
  if (p.Topography < 1 || p.Topography > 4) return true;
  TTopographyTable table;
  if (p.Topography <= 2) {
    if (!ReadTopographyTable(ProjectNameInputs.TopographyFileName, p.Topography == 2, table, stop))
      return false;
  } else {
    for (std::int32_t k = 1; k <= p.InTraces && k <= kMaxTopographyPoints; ++k) {
      const TPrestackTrace& t = in.Traces[U(k)];
      table.X.push_back(static_cast<float>(t.ReceiverX));
      table.Y.push_back(static_cast<float>(t.ReceiverY));
      table.Z.push_back(static_cast<float>(p.Topography == 4 ? -t.ReceiverZ : t.ReceiverZ));
    }
  }
  s.Height.assign(U(p.Nx) + 1, 0);
  s.Slope.assign(U(p.Nx) + 1, 0);
  // With the same trace count and spacing, receiver k stands for migrated trace k and its height
  // needs no interpolation. Traces past kMaxTopographyPoints have no table entry and are
  // interpolated.
  const bool sameGrid = p.Nx == p.InTraces && static_cast<float>(p.Dx) == std::fabs(p.InDx);
  const std::int32_t points = static_cast<std::int32_t>(table.X.size());
  for (std::int32_t i = 1; i <= p.Nx; ++i) {
    if (p.Topography >= 3 && sameGrid && i <= points) {
      s.Height[U(i)] = table.Z[U(i - 1)];
      if (p.AdaptWidth && points >= 2) {
        const std::int32_t m = i == 1 ? 1 : i - 1, j = i == 1 ? 2 : i;
        s.Slope[U(i)] =
            VectorAngle(table.Z[U(j - 1)] - table.Z[U(m - 1)], table.X[U(j - 1)] - table.X[U(m - 1)]);
      }
    } else {
      s.Height[U(i)] = InterpolateSurfaceElevation(table, p.X(i), 0, false);
      if (p.AdaptWidth) {
        const double a = InterpolateSurfaceElevation(table, p.X(i) - p.Dx, 0, false);
        const double b = InterpolateSurfaceElevation(table, p.X(i) + p.Dx, 0, false);
        s.Slope[U(i)] = VectorAngle(b - a, 2 * p.Dx);
      }
    }
  }
  return true;
}

// The velocity file of the migrated grid, for the user to see; Cancel
// pressed while it is made stops the step here.
bool MakeVelocityFile(const TPrestackPlan& p, TStatusMemo& memo, bool& stop) {
  // Sources 2 and 3 already have a raster, and curved rays get their own file in
  // MakeCurvedRayVelocityFile.
  if (p.Option1 != 1 || (p.Option2 != 0 && p.Option2 != 1)) return true;
  // Both globals are copied and put back so that making this file cannot change the description of
  // the output set by SetMigratedGrid.
  const THeaderGlobals keptHeader = Header;
  const TProfileRangeGlobals keptRange = ProfileRange;
  const std::string velocityFile = DefaultVelocityFile2DName();
  memo.Clear();
  ProcessingStatus.StatusMemoLine = 0;
  memo.Add("generate 2D-velocity file");
  memo.Add("from input file: " + Header.DataFileNames[1]);
  memo.Add("velocity file: " + velocityFile);
  ProcessingStatus.StatusMemoLine += 3;
  GenerateVelocityFile2D(velocityFile, p.Option2, memo, false, 0, false, !p.Depth, true);
  Header = keptHeader;
  ProfileRange = keptRange;
  memo.Add("");
  if (ProcessingStatus.CancelRequested) stop = true;
  return !stop;
}

// Velocities (distance per data time unit) at the output samples of the
// migrated trace at x. A depth sample takes the mean velocity of the input
// time whose vertical depth v t / 2 first reaches it.
void VelocityColumn(const TPrestackPlan& p, TMigrationVelocity& velocity, double x, std::vector<float>& v) {
  // A raster trace is read through the trace record.
  const TTraceHeaderRecord header = TraceIo.TraceHeader();
  velocity.BeginTrace(x);
  TraceIo.TraceHeader() = header;
  if (!p.Depth) {
    for (std::int32_t n = 1; n <= p.Samples; ++n)
      v[U(n)] = velocity.At(n);
    return;
  }
  // z grows with n, so m moves on from where it stood: with velocity 0.1 and input samples 1 time
  // unit apart from 0, the depths are 0, 0.05, 0.10, 0.15, and z = 0.12 takes m = 4. Below the
  // last input depth the last velocity is used.
  std::int32_t m = 1;
  for (std::int32_t n = 1; n <= p.Samples; ++n) {
    const double z = p.Vertical(n);
    while (m < p.InSamples && velocity.At(m) * p.InputTime(m) / 2 < z)
      ++m;
    v[U(n)] = velocity.At(m);
  }
}

// One-way straight-ray times from the image points of migrated trace i to
// the surface positions of the grid; 0 where a position takes no part.
struct TRayTable {
  bool ByOffset = true; // no topography: the time depends on |i - j| only
  std::int32_t Stride = 0, I = 0;
  // The farthest row holding a time: positions beyond it take no part.
  std::int32_t LastRow = 0;
  std::vector<float> Times;
  // ByOffset: the Kirchhoff weight of a trace with shot and receiver at
  // the surface position of each row.
  std::vector<float> ZeroOffsetWeights;
  // With ByOffset a row stands for a distance in traces: for I = 5 position 8 uses row 3, as does
  // position 2.
  std::size_t RowStart(std::int32_t j) const { return U(ByOffset ? std::abs(I - j) : j) * U(Stride); }
  const float* Row(std::int32_t j) const { return Times.data() + RowStart(j); }
  float At(std::int32_t j, std::int32_t n) const { return Row(j)[n]; }
};

// Option4 chooses what the offset limits apply to: 0 the shot-receiver distance, 1 the distances
// from the migrated trace to shot and to receiver, 2 both. This function tests the second kind;
// SumInputTrace and SumCurvedTrace test the first.
bool OffsetAllowed(const TPrestackPlan& p, double distance) {
  return p.Option4 == 0 || (distance >= p.MinOffset && distance <= p.MaxOffset);
}

// The table has one row per distance or per surface position and one entry per output sample.
// depth[n] is the image depth below the surface of trace i, needed again for the weights; it is 0
// where the velocity is not positive, and such a sample gets no times.
void BuildRayTable(const TPrestackPlan& p, const TSurface& s, std::int32_t i, const std::vector<float>& v,
                   std::vector<double>& depth, TRayTable& t) {
  t.I = i;
  t.ByOffset = s.Height.empty();
  t.Stride = p.Samples + 1;
  t.LastRow = t.ByOffset ? 0 : p.Nx;
  t.Times.assign(U(p.Nx + 1) * U(t.Stride), 0.0f);
  t.ZeroOffsetWeights.assign(t.ByOffset && p.Kirchhoff ? t.Times.size() : 0, 1.0f);
  const double xi = p.X(i);
  for (std::int32_t n = 1; n <= p.Samples; ++n) {
    const double vn = v[U(n)];
    depth[U(n)] = 0;
    if (!(vn > 0)) continue;
    // For a time section half the two-way time multiplied by the velocity gives the depth, so with
    // shot and receiver right above the point the two one-way times add up to the output time
    // again.
    const double z = p.Depth ? p.Vertical(n) : 0.5 * p.InputTime(n) * vn;
    depth[U(n)] = z;
    const std::int32_t rows = t.ByOffset ? p.Nx - 1 : p.Nx;
    for (std::int32_t row = t.ByOffset ? 0 : 1; row <= rows; ++row) {
      const std::int32_t j = t.ByOffset ? i + row : row;
      const double dx = t.ByOffset ? row * p.Dx : xi - p.X(j);
      if (!OffsetAllowed(p, std::fabs(dx))) continue;
      double dz = 0, normal = kPi / 2;
      if (!t.ByOffset) {
        // z counts from the surface of trace i, while the ray ends at the surface of j: z - dz is
        // the height of j above the image point. Heights 2 at i and 5 at j give dz = -3, and z = 4
        // becomes 7.
        dz = s.Height[U(i)] - s.Height[U(j)];
        // A quarter turn stands for straight down; a sloping surface turns it by its slope angle.
        // The sum is brought back under a full turn so that it compares with the angle of the ray.
        normal = s.Slope[U(j)] + kPi / 2;
        if (normal > 2 * kPi) normal -= 2 * kPi;
      }
      if (p.AdaptWidth && std::fabs(normal - VectorAngle(z - dz, -dx)) > p.MaxAngle) continue;
      // For z = 3, dx = 4 and velocity 0.1 the ray is 5 long and takes 50. An image point that
      // coincides with the surface position gets 0 and therefore takes no part.
      t.Times[U(row) * U(t.Stride) + U(n)] =
          static_cast<float>(std::sqrt((z - dz) * (z - dz) + dx * dx) / vn);
      if (t.ByOffset) t.LastRow = std::max(t.LastRow, row);
      if (!t.ZeroOffsetWeights.empty() && z > 0) {
        // Shot and receiver coincide, so both horizontal distances are dx: z = 3 and dx = 4 give 6
        // / 10 = 0.6, the cosine of the ray's angle to the vertical.
        const double c = 2 * z, e = 2 * dx;
        t.ZeroOffsetWeights[U(row) * U(t.Stride) + U(n)] = static_cast<float>(c / std::sqrt(c * c + e * e));
      }
    }
  }
}

// Running totals of one migrated trace, entry 0 unused. Out holds weighted amplitudes, Sum and
// Squares the unweighted ones for the semblance, and Hits how many input traces reached each
// sample.
struct TSummation {
  std::vector<double> Out, Sum, Squares, Numerator, Denominator;
  std::vector<std::int32_t> Hits;
  explicit TSummation(std::int32_t n)
      : Out(U(n) + 1), Sum(U(n) + 1), Squares(U(n) + 1), Numerator(U(n) + 1), Denominator(U(n) + 1),
        Hits(U(n) + 1) {}
  void Clear() {
    for (auto* a : {&Out, &Sum, &Squares, &Numerator, &Denominator})
      std::fill(a->begin(), a->end(), 0.0);
    std::fill(Hits.begin(), Hits.end(), 0);
  }
};

// Rounding of the summation's inner loop: halves to even, as platform::Round,
// in double precision.
std::int64_t RoundIndex(double x) {
  // Written as a negated comparison so that NaN ends here too: it gives -1e15, which the callers'
  // test for at < 1 drops.
  if (!(std::fabs(x) < 1e15))
    return x > 0 ? static_cast<std::int64_t>(1e15) : static_cast<std::int64_t>(-1e15);
  return static_cast<std::int64_t>(std::lrint(x));
}

// The grid index (from 1) of a shot or receiver position; 0 when it lies
// off the migrated grid, where the surface table has no entry.
std::int32_t GridIndex(const TPrestackPlan& p, double position, double start) {
  const std::int64_t k = platform::Round((position - start) / p.Dx) + 1;
  return k >= 1 && k <= p.Nx ? static_cast<std::int32_t>(k) : 0;
}

void SumInputTrace(const TPrestackPlan& p, const TPrestackGeometry& g, const TPrestackInput& in,
                   const TRayTable& t, const std::vector<double>& depth, std::int32_t i, std::int32_t k,
                   TSummation& r) {
  const std::int32_t s = GridIndex(p, g.Shot[U(k)], g.ShotStart);
  const std::int32_t q = GridIndex(p, g.Receiver[U(k)], g.ReceiverStart);
  if (s == 0 || q == 0) return;
  if (t.ByOffset && (std::abs(s - i) > t.LastRow || std::abs(q - i) > t.LastRow)) return;
  const double xs = (s - 1) * p.Dx + g.ShotStart, xr = (q - 1) * p.Dx + g.ReceiverStart;
  if (p.Option4 != 1 && !(std::fabs(xs - xr) >= p.MinOffset && std::fabs(xs - xr) <= p.MaxOffset)) return;
  const double xi = p.X(i);
  const double e = std::fabs(xi - xs) + std::fabs(xi - xr);
  const float* trace = in.Trace(k, p.InSamples);
  const float* shotTimes = t.Row(s);
  const float* receiverTimes = t.Row(q);
  // The stored weights were made for e = 2 * dx, thus for shot and receiver at the same position.
  // For other pairs the weight is worked out per sample from e.
  const float* weights = p.Kirchhoff && !t.ZeroOffsetWeights.empty() && s == q
                             ? t.ZeroOffsetWeights.data() + t.RowStart(s)
                             : nullptr;
  const double perSample = 1 / p.InDt;
  for (std::int32_t n = 1; n <= p.Samples; ++n) {
    const float ts = shotTimes[n], tr = receiverTimes[n];
    if (!(ts > 0 && tr > 0)) continue;
    // A summed time of 50 with InT0 = 2 and InDt = 0.5 gives 96, so input sample 97, stored at
    // [96].
    const std::int64_t at = RoundIndex((ts + tr - p.InT0) * perSample) + 1;
    if (at < 1 || at > p.InSamples) continue;
    double w = 1;
    if (weights) {
      w = weights[n];
    } else if (p.Kirchhoff) {
      const double c = 2 * depth[U(n)];
      if (c > 0) w = c / std::sqrt(c * c + e * e);
    }
    ++r.Hits[U(n)];
    r.Out[U(n)] += trace[at - 1] * w;
    for (std::int32_t m = 1; m <= p.L; ++m) {
      // Following output samples take following input samples, Q apart, with this hit's weight: Q
      // = 2 and m = 3 read 6 samples later. Once either limit is passed it stays passed as m
      // grows, so the loop can end. These additions are not counted in Hits.
      const std::int64_t from = at + RoundIndex(m * p.Q);
      if (n + m > p.Samples || from > p.InSamples) break;
      r.Out[U(n + m)] += trace[from - 1] * w;
    }
    if (p.Semblance) {
      r.Sum[U(n)] += trace[at - 1];
      r.Squares[U(n)] += static_cast<double>(trace[at - 1]) * trace[at - 1];
    }
  }
}

void FinishTrace(const TPrestackPlan& p, TSummation& r, float* out) {
  const std::int32_t ns = p.Samples;
  if (p.Semblance)
    for (std::int32_t n = 1; n <= ns; ++n)
      for (std::int32_t m = 0; m <= p.L && n + m <= ns; ++m) {
        r.Numerator[U(n)] += r.Sum[U(n + m)] * r.Sum[U(n + m)];
        r.Denominator[U(n)] += r.Squares[U(n + m)];
      }
  for (std::int32_t n = 1; n <= ns; ++n)
    if (r.Hits[U(n)] >= 2) r.Out[U(n)] /= r.Hits[U(n)];
  if (p.Semblance) {
    std::vector<double> S(U(ns) + 1, 0.0);
    double largest = 0;
    for (std::int32_t n = 1; n <= ns; ++n) {
      // Two hits of 3 and 3 give (6 * 6) / (2 * 18) = 1; 3 and -3 give 0. A single hit would reach
      // 1 with no second trace to agree with, so it gets 0 instead.
      if (r.Denominator[U(n)] > 0 && r.Hits[U(n)] >= 2)
        S[U(n)] = std::fabs(r.Numerator[U(n)] / (r.Hits[U(n)] * r.Denominator[U(n)]));
      largest = std::max(largest, S[U(n)]);
    }
    // Scaling by the largest value keeps the most coherent sample at its full amplitude. If none
    // is coherent the amplitudes stay as they are.
    if (largest > 0)
      for (std::int32_t n = 1; n <= ns; ++n)
        r.Out[U(n)] *= S[U(n)] / largest;
  }
  for (std::int32_t n = 1; n <= ns; ++n)
    out[n] = static_cast<float>(r.Out[U(n)]);
}

// For dataType 0 the migrated trace keeps the header of the input trace with its number. Past the
// last one, or for other types, the last header serves, with its x positions set to x and its y
// and z positions to 0.
void SetOutputHeader(const TPrestackInput& in, std::int32_t i, double x, std::int32_t dataType) {
  if (dataType == 0 && i <= static_cast<std::int32_t>(in.Headers.size()) - 1) {
    TraceIo.TraceHeader() = in.Headers[U(i)];
    return;
  }
  TraceIo.TraceHeader() = in.Headers.back();
  TTraceHeaderRecord& h = TraceIo.TraceHeader();
  h.Distance = h.ShotX = h.ReceiverX = h.CmpX = x;
  h.ShotY = h.ReceiverY = h.CmpY = h.ShotZ = h.ReceiverZ = 0;
}

void Abandon(TTwoDStepFiles& files, bool& stop) {
  files.Input.Close();
  files.Input.IOResult();
  files.Output.Close();
  files.Output.IOResult();
  std::remove(files.OutputScratchName.c_str());
  stop = true;
}

void FinishRun(TTwoDStepArgs& args, const TPrestackPlan& p, TTwoDStepFiles& files, std::int32_t dataType) {
  RecordAppliedStep(args);
  if (p.Depth) {
    Header.TimeDimension = Header.DistanceDimension;
    if (Settings.AxisLanguage == 0) Header.YAxisName = "DEPTH[" + Header.DistanceDimension + "]";
    if (Settings.AxisLanguage == 1) Header.YAxisName = "TIEFE[" + Header.DistanceDimension + "]";
  }
  if (dataType != 0) {
    Header.ProfileDirection = "X";
    Header.DataType = 0;
    Header.YStart = Header.YEnd = 0;
  }
  // The end is counted from the traces written, which can be fewer than Nx after a cancel in the
  // summation; with none written the profile ends at its first trace.
  ProfileRange.ProfileEnd = p.X(std::max(files.Written, 1));
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  if (!CommitStepOutput(files)) args.Cancel = true;
}

// The travel-time grid of the curved rays: the migrated traces as columns,
// rows of the trace increment from the surface to the maximum depth, and
// with topography the rows up to the highest point of the surface.
TCurvedRayGrid CurvedRayGrid(const TPrestackPlan& p, const TPrestackGeometry& g, const TSurface& surface) {
  TCurvedRayGrid grid;
  grid.Nx = p.Nx;
  grid.Dx = p.Dx;
  grid.X0 = p.X0;
  // MaxDepth 10 at Dx 0.25 gives 41 rows, the first at depth 0.
  grid.Nz =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(platform::Round(p.MaxDepth / p.Dx) + 1, 1, 100000));
  grid.Slow = p.Option1 == 3;
  grid.ShotsAlongDepth = g.ShotsAlongDepth;
  grid.ReceiversAlongDepth = g.ReceiversAlongDepth;
  grid.FirstShotX = g.FirstShotX;
  grid.FirstReceiverX = g.FirstReceiverX;
  grid.UnitCode = Header.TimeDimension == "ns" || Header.TimeDimension == "ps" ? 5 : 10;
  if (!surface.Height.empty()) {
    const auto [low, high] = std::minmax_element(surface.Height.begin() + 1, surface.Height.end());
    grid.ExtraRows = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(platform::Round((*high - *low) / p.Dx), 0, 100000));
    grid.SurfaceRows.assign(U(p.Nx) + 1, 1);
    // Highest point 105, height 103.4 and Dx 0.5 give 3.2, cut to 3: surface row 4.
    for (std::int32_t i = 1; i <= p.Nx; ++i)
      grid.SurfaceRows[U(i)] =
          static_cast<std::int32_t>(std::trunc((*high - surface.Height[U(i)]) / p.Dx)) + 1;
  }
  return grid;
}

// The velocities of the curved rays on the travel-time grid: interval
// velocities from the model list or the adaptations, or the velocity
// raster resampled; moved under the surface with topography. The header
// globals are left as they were.
bool MakeCurvedRayVelocityFile(const TPrestackPlan& p, const TCurvedRayGrid& grid, TStatusMemo& memo,
                               bool& stop) {
  TKeptHeaderGlobals kept;
  const std::string file = FDVelocityFileName();
  const std::int32_t rows = grid.Nz + grid.ExtraRows;
  bool ok = true;
  if (p.Option2 == 0 || p.Option2 == 1) {
    // For this call the header describes the travel-time grid: rows spaced like the columns, from
    // depth 0 down to the last extra row.
    Header.SamplesPerTrace = rows;
    Header.TimeIncrement = static_cast<float>(grid.Dx);
    Header.StartTime = 0;
    memo.Clear();
    ProcessingStatus.StatusMemoLine = 0;
    memo.Add("generate 2D-velocity file");
    memo.Add("from input file: " + Header.DataFileNames[1]);
    memo.Add("velocity file: " + file);
    ProcessingStatus.StatusMemoLine += 3;
    GenerateVelocityFile2D(file, p.Option2, memo, false, 0, false, false, false);
    ok = !ProcessingStatus.CancelRequested;
  } else {
    ok = rows <= kMaxSamples &&
         ResampleProfileToGrid(ProjectNameInputs.SecondDataFileName, file, grid.Nx,
                               static_cast<float>(grid.X0), 0, static_cast<float>(grid.Dx),
                               static_cast<float>(grid.Dx), static_cast<std::int16_t>(std::min(rows, 32767)));
  }
  kept.Restore();
  if (ok && !grid.SurfaceRows.empty()) ok = ShiftVelocityFileByTopography(file, grid.SurfaceRows);
  if (!ok) stop = true;
  return ok;
}

// Linear resampling of a table column (rows at the trace increment from
// depth 0) onto the output depths; 0 where a time is missing.
void ResampleColumn(const TPrestackPlan& p, const std::vector<float>& column, std::vector<float>& out) {
  const std::int32_t rows = static_cast<std::int32_t>(column.size()) - 1;
  for (std::int32_t n = 1; n <= p.Samples; ++n) {
    // With Dx 0.5, depth 1.3 falls at 3.6, which is 0.6 of the way from row 3 to row 4; times 20
    // and 24 give 22.4.
    const double at = p.Vertical(n) / p.Dx + 1;
    const std::int32_t a = static_cast<std::int32_t>(std::floor(at));
    out[U(n)] = 0;
    if (a < 1 || a > rows) continue;
    const float ta = column[U(a)], tb = a < rows ? column[U(a + 1)] : ta;
    // The last row has no neighbour below it, so it serves a depth that falls on it, within
    // rounding.
    if (a == rows) {
      if (at - a < 1e-9) out[U(n)] = ta;
      continue;
    }
    // A missing neighbour is stored as 0 and would pull the time too low, so both must be present.
    if (ta > 0 && tb > 0) out[U(n)] = static_cast<float>(ta + (at - a) * (tb - ta));
  }
}

// The contribution of input trace k to migrated trace i along the curved
// rays of the tables.
struct TCurvedColumns {
  std::vector<float> Table, Shot, Receiver;
};

void SumCurvedTrace(const TPrestackPlan& p, const TPrestackGeometry& g, const TPrestackInput& in,
                    TCurvedRayTables& tables, std::int32_t i, std::int32_t k, TCurvedColumns& c,
                    TSummation& r) {
  // A line along depth counts its sources in grid rows, which may be more
  // than the migrated traces: the tables say which sources they hold.
  const auto index = [&p](double position, double start) {
    // Positions before the start become 0 and are dropped below; numbers past the tables are let
    // through, and Column answers them with zeros.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(platform::Round((position - start) / p.Dx) + 1, 0, 1 << 24));
  };
  // The tables' sources of a line along depth stand in the grid rows, row k
  // at (k - 1) * Dx below the surface: such a line is counted from the
  // surface, so a borehole line that starts below it keeps its depths.
  const double shotStart = g.ShotsAlongDepth ? 0.0 : g.ShotStart;
  const double receiverStart = g.ReceiversAlongDepth ? 0.0 : g.ReceiverStart;
  const std::int32_t s = index(g.Shot[U(k)], shotStart);
  const std::int32_t q = index(g.Receiver[U(k)], receiverStart);
  if (s == 0 || q == 0) return;
  const double xs = (s - 1) * p.Dx + shotStart, xr = (q - 1) * p.Dx + receiverStart;
  if (p.Option4 != 1 && !(std::fabs(xs - xr) >= p.MinOffset && std::fabs(xs - xr) <= p.MaxOffset)) return;
  const double xi = p.X(i);
  const auto outside = [&](double x) {
    return (p.Option4 == 1 || p.Option4 == 2) &&
           (std::fabs(xi - x) < p.MinOffset || std::fabs(xi - x) > p.MaxOffset);
  };
  if (outside(xs) || outside(xr)) return;
  c.Shot.resize(U(p.Samples) + 1);
  c.Receiver.resize(U(p.Samples) + 1);
  // Table is shared by both lookups, so the shot column has to be resampled before the receiver
  // column is fetched.
  tables.Column(false, s, i, c.Table);
  ResampleColumn(p, c.Table, c.Shot);
  tables.Column(true, q, i, c.Table);
  ResampleColumn(p, c.Table, c.Receiver);
  const bool crosshole = g.ShotsAlongDepth && g.ReceiversAlongDepth;
  // For two boreholes xs and xr are depths, so the horizontal distances come from where the
  // boreholes stand.
  const double e = crosshole ? std::fabs(xi - g.FirstShotX) + std::fabs(xi - g.FirstReceiverX)
                             : std::fabs(xi - xs) + std::fabs(xi - xr);
  const float* trace = in.Trace(k, p.InSamples);
  const double perSample = 1 / p.InDt;
  for (std::int32_t n = 1; n <= p.Samples; ++n) {
    const float ts = c.Shot[U(n)], tr = c.Receiver[U(n)];
    if (!(ts > 0 && tr > 0)) continue;
    const std::int64_t at = RoundIndex((ts + tr - p.InT0) * perSample) + 1;
    if (at < 1 || at > p.InSamples) continue;
    double w = 1;
    if (p.Kirchhoff) {
      const double depth = p.Vertical(n);
      // Between boreholes the vertical part is the sum of depth - xs and depth - xr: depth 5 with
      // the shot at 3 and the receiver at 4 gives 3.
      const double cz = crosshole ? std::fabs(2 * depth - xs - xr) : 2 * depth;
      if (cz > 0) w = cz / std::sqrt(cz * cz + e * e);
    }
    ++r.Hits[U(n)];
    r.Out[U(n)] += trace[at - 1] * w;
    for (std::int32_t m = 1; m <= p.L; ++m) {
      const std::int64_t from = at + RoundIndex(m * p.Q);
      if (n + m > p.Samples || from > p.InSamples) break;
      r.Out[U(n + m)] += trace[from - 1] * w;
    }
    if (p.Semblance) {
      r.Sum[U(n)] += trace[at - 1];
      r.Squares[U(n)] += static_cast<double>(trace[at - 1]) * trace[at - 1];
    }
  }
}

void Summation(TTwoDStepArgs& args, const TPrestackPlan& p, const TPrestackGeometry& g,
               const TPrestackInput& in, const TSurface& surface, TMigrationVelocity& velocity,
               TCurvedRayTables& tables, TTwoDStepFiles& files, std::int32_t dataType) {
  bool& stop = args.Cancel;
  std::vector<float> v(U(p.Samples) + 1, 0.0f), out(U(kMaxSamples) + 1, 0.0f);
  std::vector<double> depth(U(p.Samples) + 1, 0.0);
  TRayTable table;
  TSummation sums(p.Samples);
  std::vector<float> previous;
  TCurvedColumns columns;
  for (std::int32_t i = 1; i <= p.Nx; ++i) {
    if (p.Curved()) {
      sums.Clear();
      for (std::int32_t k = 1; k <= p.InTraces; ++k)
        SumCurvedTrace(p, g, in, tables, i, k, columns, sums);
    } else {
      VelocityColumn(p, velocity, p.X(i), v);
      // Without topography the table depends on the velocities alone: a
      // constant or laterally unchanged model builds it once.
      if (!surface.Height.empty() || v != previous) {
        BuildRayTable(p, surface, i, v, depth, table);
        previous = v;
      }
      table.I = i;
      sums.Clear();
      for (std::int32_t k = 1; k <= p.InTraces; ++k)
        SumInputTrace(p, g, in, table, depth, i, k, sums);
    }
    std::fill(out.begin(), out.end(), 0.0f);
    FinishTrace(p, sums, out.data());
    SetOutputHeader(in, i, p.X(i), dataType);
    // The section can have more traces than the input; past the last one, the last input trace is
    // used again.
    std::copy_n(in.Trace(std::min(i, p.InTraces), p.InSamples), p.InSamples,
                TraceIo.TraceSamples.begin() + 1);
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, p.InSamples,
                        p.Samples, out.data(), 2);
    if (stop) break;
  }
}

} // namespace

void PrestackMigration(TTwoDStepArgs& args) {
  // Later steps divide by this increment. Without one the step ends before anything is touched,
  // and Cancel stays as it was.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  TPrestackPlan p;
  if (!PlanRun(args, p, stop)) return;
  if (RefuseOutputOverInput(stop)) return;
  if (p.Option1 == 1 && (p.Option2 == 2 || p.Option2 == 3) && !CheckVelocityRaster(p, stop)) return;
  TMigrationVelocity velocity;
  // A constant velocity goes to Prepare as source 4. Curved rays skip Prepare because their
  // velocities come from the file made further down.
  const std::int32_t source = p.Option1 == 0 ? 4 : std::clamp(p.Option2, 0, 3);
  if (!p.Curved() && !velocity.Prepare(source, p.Velocity, p.InSamples, p.InT0, p.InDt,
                                       ProjectNameInputs.SecondDataFileName)) {
    stop = true;
    return;
  }
  PlanOutputAxis(p, VelocityUnitFactor());
  const std::int32_t dataType = Header.DataType;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TPrestackInput in;
  if (!ReadInput(files, p, in, args.Memo, stop)) return Abandon(files, stop);
  const TPrestackGeometry g =
      ClassifyPrestackGeometry(in.Traces, dataType, ProfileRange.ProfileStart, p.InDx, Header.SRDistance);
  if (!g.Identified) {
    Refuse(stop, "the identification of the shot/receiver lines was not possible because both y- and "
                 "z-coordinates of the shots/receivers vary - please check");
    return Abandon(files, stop);
  }
  // PrepareCrosshole may change InDx and Topography, so it has to run before the grid and the
  // surface are made.
  if (g.ShotsAlongDepth && g.ReceiversAlongDepth && !PrepareCrosshole(args, p, stop))
    return Abandon(files, stop);
  SetMigratedGrid(p, g);
  TSurface surface;
  if (!BuildSurface(p, in, surface, stop)) return Abandon(files, stop);
  if (!MakeVelocityFile(p, args.Memo, stop)) return Abandon(files, stop);
  TCurvedRayTables tables;
  if (p.Curved()) {
    TCurvedRayGrid grid = CurvedRayGrid(p, g, surface);
    // The velocity file comes first because the travel times are computed from it. The free memory
    // is asked for after the input has been read, so the space the input takes is already off the
    // figure.
    if (!MakeCurvedRayVelocityFile(p, grid, args.Memo, stop) ||
        !BuildCurvedRayTables(grid, platform::MemoryStatus().AvailableVirtual, tables, args.Memo, stop)) {
      return Abandon(files, stop);
    }
  }
  Summation(args, p, g, in, surface, velocity, tables, files, dataType);
  // The times are not needed after the summation; releasing them here deletes the travel-time file
  // before the output is committed.
  tables.Release();
  FinishRun(args, p, files, dataType);
}

// Enters the step under the name by which the table's users find it.
void AddPrestackMigrationRoutines(TTwoDRoutineTable& table) {
  table.Routines["PrestackMigration"] = PrestackMigration;
}
