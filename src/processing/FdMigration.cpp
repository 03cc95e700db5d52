#include "processing/FdMigration.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/MemoryQuestion.h"
#include "processing/MigrationVelocities.h"
#include "processing/TwoDStepFrame.h"
#include "processing/VelocityFile2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

// [x][t], both from 1, as one block stored time row by time row: the
// continuation sweeps whole rows.
struct TSection {
  std::int32_t Nx = 0, Nt = 0;
  std::vector<float> Values;
  float& At(std::int32_t x, std::int32_t t) { return Values[U(t - 1) * U(Nx) + U(x - 1)]; }
  float At(std::int32_t x, std::int32_t t) const { return Values[U(t - 1) * U(Nx) + U(x - 1)]; }
};

bool ReadInputSection(TTwoDStepFiles& files, TSection& p, bool& stop) {
  for (std::int32_t x = 1; x <= p.Nx; ++x) {
    if (!ReadStepInputTrace(files, x)) {
      TraceReadCutShort(Header.DataFileNames[1], x);
      stop = true;
      return false;
    }
    for (std::int32_t t = 1; t <= p.Nt; ++t)
      p.At(x, t) = TraceIo.TraceSamples[U(t)];
  }
  return true;
}

// The velocity file in its own record layout, in base units.
bool ReadVelocitySection(const TVelocityRaster& r, TSection& v, double toBase) {
  platform::TBinaryFile file(r.DataFile);
  if (!file.OpenRead(r.RecordLength)) {
    file.IOResult();
    return false;
  }
  const auto format = Header.DataFormatCode;
  const auto samples = Header.SamplesPerTrace;
  Header.DataFormatCode = static_cast<decltype(Header.DataFormatCode)>(r.FormatCode);
  Header.SamplesPerTrace = static_cast<decltype(Header.SamplesPerTrace)>(r.Samples);
  const TTraceRecord16 header = TraceIo.TraceHeaderRecord;
  std::vector<float> trace(U(kMaxSamples) + 1, 0.0f);
  bool ok = true;
  for (std::int32_t x = 1; x <= v.Nx && ok; ++x) {
    ReadTraceRecord(file, trace.data(), r.Samples);
    ok = !TraceIo.TraceReadShort;
    for (std::int32_t t = 1; t <= v.Nt; ++t)
      v.At(x, t) = static_cast<float>(trace[U(t)] * toBase);
  }
  TraceIo.TraceHeaderRecord = header;
  Header.DataFormatCode = format;
  Header.SamplesPerTrace = samples;
  file.Close();
  return ok;
}

struct TLevelSteps {
  std::vector<std::int32_t> Step; // at level t (1..nt-1)
  std::vector<double> S;
};

// The extrapolation step and s of every level from the velocities, all
// checked before the continuation starts.
bool ComputeLevelSteps(const TSection& v, double dt, double f, std::int32_t option1, TLevelSteps& steps) {
  if (!(f > 0)) {
    platform::ShowErrorOk("main frequency must be greater than 0");
    return false;
  }
  steps.Step.assign(U(v.Nt) + 1, 2);
  steps.S.assign(U(v.Nt) + 1, 0);
  for (std::int32_t t = 1; t < v.Nt; ++t) {
    double vmin = 1e30, sum = 0;
    for (std::int32_t x = 1; x <= v.Nx; ++x) {
      vmin = std::min<double>(vmin, v.At(x, t));
      sum += v.At(x, t);
    }
    if (!(vmin > 0)) {
      platform::ShowErrorOk("velocity smaller/equal 0");
      return false;
    }
    const double mean = sum / v.Nx;
    const double L = vmin / (15 * f), D = dt * mean;
    std::int64_t step = platform::Round(L / D);
    if (step <= 0) {
      platform::ShowErrorOk("the timeincrement must be decreased by a factor of " +
                            std::to_string(platform::Round(D / L)));
      return false;
    }
    if (step < 2) step = 2;
    steps.Step[U(t)] = option1 == 0 ? 2 : static_cast<std::int32_t>(std::min<std::int64_t>(step, 1 << 30));
    steps.S[U(t)] = dt * mean / 2;
  }
  return true;
}

struct TRows {
  std::vector<double> a, b, c, X, Y, Z, W, d;
  // 1 - 2a of each x, the weight of the sample and the one below it.
  std::vector<double> Centre;
  // The elimination of the level's system, the same for every row of it:
  // the pivot, the lower and the scaled upper element of each x.
  std::vector<double> Pivot, Lower, Upper;
  explicit TRows(std::int32_t nx)
      : a(U(nx) + 2), b(U(nx) + 2), c(U(nx) + 2), X(U(nx) + 2), Y(U(nx) + 2), Z(U(nx) + 2), W(U(nx) + 2),
        d(U(nx) + 2), Centre(U(nx) + 2), Pivot(U(nx) + 2), Lower(U(nx) + 2), Upper(U(nx) + 2) {}
};

void Mirror(std::vector<double>& u, std::int32_t nx) {
  u[0] = u[1];
  u[U(nx) + 1] = u[U(nx)];
}

// The forward elimination of SolveTridiagonalMirrored that depends on the
// coefficients alone, once per level instead of once per row.
void FactorLevel(TRows& r, std::int32_t nx) {
  for (std::int32_t x = 1; x <= nx; ++x) {
    const std::size_t k = U(x);
    double diag = r.c[k];
    if (x == 1) diag -= r.b[k];
    if (x == nx) diag -= r.b[k];
    const double lower = x > 1 ? -r.b[k] : 0, upper = x < nx ? -r.b[k] : 0;
    const double m = diag - (x > 1 ? lower * r.Upper[k - 1] : 0);
    r.Pivot[k] = m;
    r.Lower[k] = lower;
    r.Upper[k] = m != 0 ? upper / m : 0;
  }
}

// One row of a level: the right-hand side from the current row Y and the
// row below (Z solved, W read), eliminated as it is formed, then the back
// substitution into X and the section's row out. The operations and their
// order are those of forming d whole and solving it by
// SolveTridiagonalMirrored, so the values are the same; fused, the
// right-hand side is worked out while the elimination waits for its
// division.
void SolveRow(TRows& r, std::int32_t nx, float* out) {
  const double *a = r.a.data(), *b = r.b.data(), *c = r.c.data(), *centre = r.Centre.data();
  const double *Y = r.Y.data(), *Z = r.Z.data(), *W = r.W.data();
  const double *pivot = r.Pivot.data(), *lower = r.Lower.data(), *upper = r.Upper.data();
  double* dp = r.d.data();
  double* X = r.X.data();
  const auto rhs = [&](std::size_t k) {
    return centre[k] * (Y[k] + Z[k]) + a[k] * (Y[k - 1] + Z[k - 1] + Y[k + 1] + Z[k + 1]) - c[k] * W[k] +
           b[k] * (W[k - 1] + W[k + 1]);
  };
  double previous = 0;
  {
    const double m = pivot[1];
    previous = m != 0 ? (rhs(1) - 0) / m : 0;
    dp[1] = previous;
  }
  for (std::size_t k = 2; k <= U(nx); ++k) {
    const double m = pivot[k];
    previous = m != 0 ? (rhs(k) - lower[k] * previous) / m : 0;
    dp[k] = previous;
  }
  double next = dp[U(nx)];
  X[U(nx)] = next;
  out[nx - 1] = static_cast<float>(next);
  for (std::size_t k = U(nx) - 1; k >= 1; --k) {
    next = dp[k] - upper[k] * next;
    X[k] = next;
    out[k - 1] = static_cast<float>(next);
  }
  X[0] = X[1];
  X[U(nx) + 1] = X[U(nx)];
}

void ExtrapolateLevel(TSection& p, const TSection& v, std::int32_t tau, double C, double s, TRows& r) {
  const std::int32_t nx = p.Nx;
  if (nx < 1) return;
  for (std::int32_t x = 1; x <= nx; ++x) {
    r.X[U(x)] = r.Y[U(x)] = p.At(x, tau - 1);
    const double alpha = C * s * v.At(x, tau - 1);
    r.a[U(x)] = alpha + 0.167;
    r.b[U(x)] = r.a[U(x)] - 0.334;
    r.c[U(x)] = 2 * r.b[U(x)] + 1;
    r.Centre[U(x)] = 1 - 2 * r.a[U(x)];
  }
  FactorLevel(r, nx);
  for (std::int32_t t = p.Nt; t >= tau; --t) {
    // The row below is the one just solved and the one just read: handed
    // over, not copied.
    std::swap(r.Z, r.X);
    std::swap(r.W, r.Y);
    float* row = &p.At(1, t);
    for (std::int32_t x = 1; x <= nx; ++x)
      r.Y[U(x)] = row[x - 1];
    Mirror(r.Y, nx);
    Mirror(r.Z, nx);
    Mirror(r.W, nx);
    SolveRow(r, nx, row);
    if (nx >= 2) {
      row[0] = row[1];
      row[nx - 1] = row[nx - 2];
    }
  }
}

void Continue(TTwoDStepArgs& args, TSection& p, const TSection& v, const TLevelSteps& steps, double C) {
  const std::int32_t interval = p.Nx > 10000 ? 5 : p.Nx > 1000 ? 12 : 50;
  TRows rows(p.Nx);
  std::int32_t counter = -1;
  for (std::int32_t tau = 2; tau <= p.Nt; ++tau) {
    ++counter;
    const std::int32_t step = steps.Step[U(tau - 1)];
    if (counter % step == 0) {
      counter = 0;
      ExtrapolateLevel(p, v, tau, C, steps.S[U(tau - 1)], rows);
    }
    if (tau % interval == 0) {
      args.Memo.ReplaceLastLine("processing step no: " + std::to_string(tau) + " of " + std::to_string(p.Nt) +
                                " steps");
      ProcessingStatus.ProgressBar1.StepIt();
      ProcessingStatus.ProcessMessages();
      if (args.Cancel) return;
    }
  }
}

void Abandon(TTwoDStepFiles& files) {
  files.Input.Close();
  files.Input.IOResult();
  files.Output.Close();
  files.Output.IOResult();
  std::remove(files.OutputScratchName.c_str());
}

} // namespace

void SolveTridiagonalMirrored(std::int32_t nx, const std::vector<double>& b, const std::vector<double>& c,
                              std::vector<double>& X, const std::vector<double>& d) {
  if (nx < 1) return;
  // One scratch pair for the many rows of a run.
  static thread_local std::vector<double> cp, dp;
  if (cp.size() < U(nx) + 1) {
    cp.resize(U(nx) + 1);
    dp.resize(U(nx) + 1);
  }
  for (std::int32_t x = 1; x <= nx; ++x) {
    const std::size_t k = U(x);
    double diag = c[k];
    if (x == 1) diag -= b[k];
    if (x == nx) diag -= b[k];
    const double lower = x > 1 ? -b[k] : 0, upper = x < nx ? -b[k] : 0;
    const double m = diag - (x > 1 ? lower * cp[k - 1] : 0);
    cp[k] = m != 0 ? upper / m : 0;
    dp[k] = m != 0 ? (d[k] - (x > 1 ? lower * dp[k - 1] : 0)) / m : 0;
  }
  X[U(nx)] = dp[U(nx)];
  for (std::int32_t x = nx - 1; x >= 1; --x)
    X[U(x)] = dp[U(x)] - cp[U(x)] * X[U(x) + 1];
  X[0] = X[1];
  X[U(nx) + 1] = X[U(nx)];
}

void FdMigration(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  const std::int32_t nx = Header.TraceCount;
  const std::int32_t nt = HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  TVelocityRaster raster;
  const std::string velocityFile = DefaultVelocityFile2DName();
  if (!ReadVelocityRasterHeader(velocityFile, raster) || raster.Samples != nt || raster.Traces != nx) {
    platform::ShowErrorOk(
        "number of points in x- and time-direction for data and velocity file not identical");
    stop = true;
    return;
  }
  const double distancePerBase = GetDistanceUnitsPerBaseUnit(), timePerBase = GetTimeUnitsPerBaseUnit();
  const double dx = Header.TraceIncrement / distancePerBase, dt = Header.TimeIncrement / timePerBase;
  const double f = args.FilterValue1 / GetFrequencyUnitFactor();
  TSection p{nx, nt, {}}, v{nx, nt, {}};
  if (!ConfirmMemoryNeed(2ull * U(nx) * U(nt) * 4, stop)) return;
  try {
    p.Values.assign(U(nx) * U(nt), 0.0f);
    v.Values.assign(p.Values.size(), 0.0f);
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough RAM");
    stop = true;
    return;
  }
  if (!ReadVelocitySection(raster, v, timePerBase / distancePerBase)) {
    platform::ShowErrorOk("error during reading velocity file " + velocityFile);
    stop = true;
    return;
  }
  TLevelSteps steps;
  if (!(dx > 0) || !ComputeLevelSteps(v, dt, f, args.Option1, steps)) {
    stop = true;
    return;
  }
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  if (!ReadInputSection(files, p, stop)) {
    Abandon(files);
    return;
  }
  if (nx >= 2)
    for (std::int32_t t = 1; t <= nt; ++t) {
      p.At(1, t) = p.At(2, t);
      p.At(nx, t) = p.At(nx - 1, t);
    }
  Continue(args, p, v, steps, dt / (8 * dx * dx));
  // Every trace of the section as far as it was continued is written, also
  // after a Cancel; only a failed write ends the writing.
  const bool cancelled = stop;
  bool failed = false;
  std::vector<float> out(U(kMaxSamples) + 1, 0.0f);
  for (std::int32_t x = 1; x <= nx; ++x) {
    if (!ReadStepInputTrace(files, x)) break;
    for (std::int32_t t = 1; t <= nt; ++t)
      out[U(t)] = p.At(x, t);
    WriteStepOutputTrace(files, out.data(), failed);
    if (failed) break;
  }
  stop = cancelled || failed;
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddFdMigrationRoutines(TTwoDRoutineTable& table) { table.Routines["FdMigration"] = FdMigration; }
