// The volumes are held as traces (samples of one position and line in a
// row), so the energy of a cell's trace and an envelope are runs of memory;
// the sums across positions and lines walk the cell's traces once per mask.
#include "processing/Projection3D.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"
#include "processing/SectionWork.h"
#include "processing/SpectraFilters.h"
#include "processing/TwoDStepFrame.h"
#include "processing/Volume3DLines.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

// A progress point: the counter line rewritten, messages pumped; false on Cancel.
bool Progress(TStatusMemo& memo, const std::string& text, bool& stop) {
  // Replaces the counter line instead of adding one, so StatusMemoLine must point at it. A stop
  // that is already set stays set.
  memo.Delete(ProcessingStatus.StatusMemoLine);
  memo.Add(text);
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  if (ProcessingStatus.CancelRequested) stop = true;
  return !stop;
}

// Cell edge in samples, at least 10: a length of 3 at increment 0.25 gives 12, a length of 1 gives
// 10 instead of 4. Without a positive increment it is 10, and the upper limit keeps the result
// within 32 bits.
std::int32_t CellEdge(double length, double increment) {
  const std::int64_t c = increment > 0 ? platform::Round(length / increment) : 10;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(c, 10, 1 << 30));
}

bool RefusedFrequency(const TProjectionSettings& s, bool& stop) {
  // Written as a test for "greater than 0" so that NaN is refused as well.
  if (s.Frequency > 0) return false;
  platform::ShowErrorOk("nominal frequency <= 0");
  stop = true;
  return true;
}

} // namespace

TProjectionCells ProjectionCellSizes(const TProjectionSettings& s, std::int32_t nx, std::int32_t ny,
                                     std::int32_t ns) {
  // Wavelength and period scale the cell. Without a positive frequency both are 0, and CellEdge
  // then returns its minimum of 10.
  const double lambda =
      s.Frequency > 0 ? s.Velocity / s.Frequency * GetFrequencyUnitFactor() * GetDistanceUnitsPerBaseUnit() : 0;
  const double period = s.Frequency > 0 ? GetFrequencyScaleFactor() / s.Frequency : 0;
  TProjectionCells c;
  c.Cx = CellEdge(s.CellSize * lambda, Header.TraceIncrement);
  c.Cy = CellEdge(s.CellSize * lambda, Header.LineIncrement);
  c.Ct = CellEdge(s.CellSize * period, Header.TimeIncrement);
  if (s.Directions == 1) c.Ct = 1;
  if (s.Directions == 2) c.Cy = 1;
  if (s.Directions == 3) c.Cx = 1;
  // No edge may exceed its axis, since ProjectionBlockStarts would otherwise return a start below
  // 1. The outer maximum keeps the edge at 1 for an empty axis.
  c.Cx = std::max(1, std::min(c.Cx, nx));
  c.Cy = std::max(1, std::min(c.Cy, ny));
  c.Ct = std::max(1, std::min(c.Ct, ns));
  return c;
}

// Starts count from 1. A remainder gets a full-sized block moved back to the end, which overlaps
// its neighbour: n = 25 and c = 10 give 1, 11, 16.
std::vector<std::int32_t> ProjectionBlockStarts(std::int32_t n, std::int32_t c) {
  std::vector<std::int32_t> starts;
  if (n < 1 || c < 1) return starts;
  const std::int32_t k = n / c;
  for (std::int32_t b = 0; b < k; ++b) starts.push_back(1 + b * c);
  if (k * c < n) starts.push_back(n - c + 1);
  return starts;
}

// Replaces v by a volume that holds 0 or one constant value. After a return of false v may be
// unchanged or only partly filled, so the callers do not use it.
bool ReconstructProjection(std::vector<float>& v, std::int32_t nx, std::int32_t ny, std::int32_t ns,
                           const TProjectionSettings& s, TStatusMemo& memo, bool& stop) {
  const std::size_t traces = U(nx) * U(ny), n = U(ns);
  const TProjectionCells cells = ProjectionCellSizes(s, nx, ny, ns);
  // The peak has to be taken now, because v is cleared before the output value is written.
  float amax = 0;
  for (float x : v) amax = std::max(amax, std::fabs(x));
  std::vector<float> e, h, envelope;
  std::vector<double> t1(n), t2(n);
  std::vector<char> a, b, c;
  e.resize(v.size());
  h.assign(v.size(), 0.0f);
  const std::int32_t nfft = NextPowerOfTwo(ns);
  // The samples start at index 1, hence the extra element; the length covers both the transform
  // and the trace.
  envelope.assign(U(std::max(nfft, ns)) + 1, 0.0f);
  a.resize(U(ny) * U(nx));
  b.resize(U(ny) * n);
  c.resize(U(nx) * n);
  // Attributes: energy, then envelope, trace by trace.
  const std::int32_t total = 2 * nx * ny;
  ProcessingStatus.ProgressBar1.SetMax(total);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(50);
  const auto tick = [&](std::int32_t k) {
    // Reports every 50th trace, but a stop that is already set goes straight to Progress, which
    // then returns false.
    if (k % 50 != 0 && !stop) return true;
    return Progress(memo, "generating attribute-trace no: " + std::to_string(k) + " of " + std::to_string(total) +
                              " traces",
                    stop);
  };
  for (std::size_t k = 0; k < traces; ++k) {
    for (std::size_t t = 0; t < n; ++t) e[k * n + t] = v[k * n + t] * v[k * n + t];
    if (!tick(static_cast<std::int32_t>(k) + 1)) return false;
  }
  for (std::size_t k = 0; k < traces; ++k) {
    // The buffer is used for input and output, so the previous result has to be cleared or it
    // would remain in the padding behind sample ns.
    std::fill(envelope.begin(), envelope.end(), 0.0f);
    std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(k * n), n, envelope.begin() + 1);
    bool failed = false;
    ComputeInstantaneousAttribute(std::span<float>(envelope), std::span<float>(envelope), nfft, failed, "envelope",
                                  Header.TimeIncrement * 1000);
    std::copy_n(envelope.begin() + 1, n, h.begin() + static_cast<std::ptrdiff_t>(k * n));
    if (!tick(nx * ny + static_cast<std::int32_t>(k) + 1)) return false;
  }
  const double traceCount = static_cast<double>(traces);
  for (std::size_t t = 0; t < n; ++t) {
    double sum = 0;
    for (std::size_t k = 0; k < traces; ++k) sum += h[k * n + t];
    // The mean envelope of all traces at this time, scaled to the number of traces a cell sums
    // along x. With a mean of 2, Cx = 10 and K2 = 1.5, a cell row has to exceed 30. The next line
    // does the same for the sums along y.
    t1[t] = sum * cells.Cx * s.K2 / traceCount;
    t2[t] = sum * cells.Cy * s.K2 / traceCount;
  }
  // Tiling.
  const float value = 0.8f * amax;
  // From here on v is the output. Energy and envelope are already held in e and h, and samples
  // that no cell marks stay 0.
  std::fill(v.begin(), v.end(), 0.0f);
  const std::vector<std::int32_t> ts = ProjectionBlockStarts(ns, cells.Ct), xs = ProjectionBlockStarts(nx, cells.Cx),
                                   ys = ProjectionBlockStarts(ny, cells.Cy);
  const std::int32_t regular = (ns / cells.Ct) * (ny / cells.Cy);
  ProcessingStatus.ProgressBar1.SetMax(regular);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  std::int32_t cellNumber = 0;
  // Position is the slowest index, then line, and the samples of a trace lie next to each other.
  const auto at = [&](std::int32_t x, std::int32_t y) { return (U(x) * U(ny) + U(y)) * n; }; // from 0
  for (std::size_t tb = 0; tb < ts.size(); ++tb) {
    // The starts count from 1; t0 counts from 0 and t9 is the first sample behind the block.
    const std::int32_t t0 = ts[tb] - 1, t9 = t0 + cells.Ct;
    double block = 0;
    for (std::size_t k = 0; k < traces; ++k)
      for (std::int32_t t = t0; t < t9; ++t) block += e[k * n + U(t)];
    // The mean energy per trace within this time block, times K1. It is taken over the whole
    // volume, so all cells of the block share one threshold.
    const double threshold0 = s.K1 * block / traceCount;
    for (const std::int32_t yStart : ys) {
      if (static_cast<std::int32_t>(tb) < ns / cells.Ct &&
          !Progress(memo, "processing cell no: " + std::to_string(++cellNumber) + " of " + std::to_string(regular) +
                              " cells",
                    stop))
        return false;
      const std::int32_t y0 = yStart - 1, y9 = y0 + cells.Cy;
      for (const std::int32_t xStart : xs) {
        const std::int32_t x0 = xStart - 1, x9 = x0 + cells.Cx;
        // Mask a marks the traces of the cell whose energy over the time block exceeds the
        // threshold. The masks cover the full axes, but a cell rewrites its own part before
        // reading it, so they need no clearing in between.
        for (std::int32_t y = y0; y < y9; ++y)
          for (std::int32_t x = x0; x < x9; ++x) {
            double sum = 0;
            for (std::int32_t t = t0; t < t9; ++t) sum += e[at(x, y) + U(t)];
            a[U(y) * U(nx) + U(x)] = sum > threshold0;
          }
        // Mask b marks line and time where the envelope summed along x exceeds t1.
        for (std::int32_t y = y0; y < y9; ++y)
          for (std::int32_t t = t0; t < t9; ++t) {
            double sum = 0;
            for (std::int32_t x = x0; x < x9; ++x) sum += h[at(x, y) + U(t)];
            b[U(y) * n + U(t)] = sum > t1[U(t)];
          }
        // Mask c marks position and time where the envelope summed along y exceeds t2.
        for (std::int32_t x = x0; x < x9; ++x)
          for (std::int32_t t = t0; t < t9; ++t) {
            double sum = 0;
            for (std::int32_t y = y0; y < y9; ++y) sum += h[at(x, y) + U(t)];
            c[U(x) * n + U(t)] = sum > t2[U(t)];
          }
        // A sample is set only if all three masks agree, with the one selected by Directions
        // waived. Cells only set values and never clear them, so where blocks overlap one passing
        // cell is enough.
        for (std::int32_t y = y0; y < y9; ++y)
          for (std::int32_t x = x0; x < x9; ++x) {
            const bool passA = a[U(y) * U(nx) + U(x)] || s.Directions == 1;
            if (!passA) continue;
            for (std::int32_t t = t0; t < t9; ++t)
              if ((b[U(y) * n + U(t)] || s.Directions == 2) && (c[U(x) * n + U(t)] || s.Directions == 3))
                v[at(x, y) + U(t)] = value;
          }
      }
    }
  }
  return true;
}

void Project3DReconstruct(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  const TProjectionSettings s{args.Option1, args.Option2, args.FilterValue1, args.FilterValue2, args.FilterValue3,
                              args.FilterValue4};
  if (RefusedFrequency(s, stop)) return;
  // Ends quietly, without setting Cancel and before any file is opened; NaN is caught too.
  if (!(Header.TimeIncrement > 0)) return;
  if (RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  const std::int32_t traces = std::max(Header.TraceCount, 0), ns = std::max(files.InputSamples, 0);
  TVolume3DLines lines;
  // Once the files are open, an early end here has to discard the started output.
  if (!ReadVolume3DLines(files, traces, lines, stop)) {
    DiscardStepOutput(files);
    return;
  }
  // The longest line sets nx; the missing positions of shorter lines stay 0 from the initial fill.
  const std::int32_t nx = lines.MaxLength(), ny = lines.Lines();
  const std::uint64_t bytes = static_cast<std::uint64_t>(ns) * U(nx) * U(ny) * 24;
  args.Memo.Add("needed memory: " + std::to_string(bytes / 1024) + " kybte");
  // The memory text took up a line, so the counter line moves down by one; otherwise the first
  // progress text would delete it.
  ++ProcessingStatus.StatusMemoLine;
  if (!ConfirmFkArrayMemory(bytes / 1024)) {
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  std::vector<float> v;
  // Also covers the work arrays that ReconstructProjection allocates, which are larger together
  // than v.
  try {
    v.assign(U(ns) * U(nx) * U(ny), 0.0f);
    for (std::int32_t k = 1; k <= traces; ++k) {
      if (!ReadTraceOrDiscard(files, k, stop)) return;
      const std::size_t at = (U(lines.PositionOf[U(k - 1)] - 1) * U(ny) + U(lines.LineOf[U(k - 1)] - 1)) * U(ns);
      // The samples in TraceSamples start at index 1, those in v at 0.
      std::copy_n(TraceIo.TraceSamples.begin() + 1, ns, v.begin() + static_cast<std::ptrdiff_t>(at));
      if (k % 50 == 0) {
        args.Memo.Delete(ProcessingStatus.StatusMemoLine);
        args.Memo.Add("read trace no: " + std::to_string(k) + " of " + std::to_string(traces) + " traces");
      }
    }
    if (!ReconstructProjection(v, nx, ny, ns, s, args.Memo, stop)) {
      stop = true;
      DiscardStepOutput(files);
      return;
    }
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("out of memory");
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  // Picks each output trace from the cell its position and line point to, again shifting from
  // index 0 to index 1.
  WriteVolume3DTraces(args, files, lines, ns, [&](std::int32_t x, std::int32_t y, float* out) {
    const std::size_t at = (U(x - 1) * U(ny) + U(y - 1)) * U(ns);
    std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(at), ns, out + 1);
  });
}

bool Project3DReconstructInMemory(const std::function<std::int16_t*(std::int32_t, std::int32_t)>& trace,
                                  std::int32_t nx, std::int32_t ny, std::int32_t ns, bool flip,
                                  const TProjectionSettings& s, TStatusMemo& memo, bool& stop) {
  // The flag is cleared on entry. Afterwards a refused frequency returns false with stop set,
  // while an empty volume returns false without it.
  stop = false;
  if (RefusedFrequency(s, stop) || nx < 1 || ny < 1 || ns < 1) return false;
  // With flip the accessor expects the line first. nx and ny still count positions and lines as
  // used here, so only the arguments are swapped.
  const auto source = [&](std::int32_t x, std::int32_t y) { return flip ? trace(y, x) : trace(x, y); };
  std::vector<float> v;
  try {
    v.assign(U(ns) * U(nx) * U(ny), 0.0f);
    for (std::int32_t x = 1; x <= nx; ++x)
      for (std::int32_t y = 1; y <= ny; ++y) {
        const std::int16_t* samples = source(x, y);
        float* row = v.data() + (U(x - 1) * U(ny) + U(y - 1)) * U(ns);
        for (std::int32_t t = 1; t <= ns; ++t) row[t - 1] = samples[t];
      }
    if (!ReconstructProjection(v, nx, ny, ns, s, memo, stop)) return false;
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("out of memory");
    stop = true;
    return false;
  }
  // The caller's samples are overwritten only after the whole reconstruction succeeded, so a
  // cancel or a lack of memory leaves them as they were.
  for (std::int32_t x = 1; x <= nx; ++x)
    for (std::int32_t y = 1; y <= ny; ++y) {
      std::int16_t* samples = source(x, y);
      const float* row = v.data() + (U(x - 1) * U(ny) + U(y - 1)) * U(ns);
      // Rounds to 16 bits; a volume with a peak of 1000 returns samples of 0 or 800.
      for (std::int32_t t = 1; t <= ns; ++t)
        samples[t] = static_cast<std::int16_t>(std::clamp<std::int64_t>(platform::Round(row[t - 1]), -32768, 32767));
    }
  return true;
}

void AddProjection3DRoutines(TTwoDRoutineTable& table) {
  table.Routines["Project3DReconstruct"] = Project3DReconstruct;
}
