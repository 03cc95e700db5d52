#include "processing/StoltMapping.h"

#include "datafile/UnitFactors.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"
#include "processing/FkWorkArray.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Signed FFT index of position p (from 1) of n.
std::int32_t SignedIndex(std::int32_t p, std::int32_t n) { return p <= n / 2 + 1 ? p - 1 : p - 1 - n; }

} // namespace

double StoltVelocity() {
  const float entered = StepGlobals.StepFilterValue2;
  if (!(entered > 0)) return 0;
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  return static_cast<double>(entered) * factor;
}

namespace {

// Where each |j| (0..nt/2) of a column mapped for the lateral wavenumber
// k² takes its value: between source rows Row and Row + 1 (of the sign of
// j), weighted Low and High (the obliquity factor times the linear
// interpolation weights); Row is -1 where the source lies beyond the
// Nyquist row. The same for j and -j: a square root and two divisions per
// pair of rows instead of per row.
struct TStoltTable {
  std::vector<std::int64_t> SourceRow;
  std::vector<float> Low, High;
};

// The source frequency falls between two frequency samples; taking the
// nearest one shifts every dipping event by up to half a sample in
// frequency, which smears the focus of steep limbs. The value is taken
// between the two neighbours instead.
//
// The roots and divisions are correctly rounded in every instruction set:
// the AVX copy gives the bytes of the plain one.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx", "default")))
#endif
void FillStoltTable(TStoltTable& table, std::int32_t nt, double lateralSquared, double v, double df) {
  const double dkz = 2 * df / v;
  const std::int32_t half = nt / 2;
  table.SourceRow.resize(static_cast<std::size_t>(half) + 1);
  table.Low.resize(static_cast<std::size_t>(half) + 1);
  table.High.resize(static_cast<std::size_t>(half) + 1);
  // At zero lateral wavenumber the source is the row itself, exactly.
  const bool vertical = lateralSquared == 0;
  // The rows go by runs: the roots and divisions of a run side by side
  // (in vector lanes), then the split into row and weights.
  constexpr std::int32_t kRun = 32;
  double source[kRun], scale[kRun];
  for (std::int32_t from = 0; from <= half; from += kRun) {
    const std::int32_t count = std::min(kRun, half + 1 - from);
    for (std::int32_t i = 0; i < count; ++i) {
      const double kz = (from + i) * dkz;
      const double K = std::sqrt(lateralSquared + kz * kz);
      source[i] = vertical ? from + i : v / 2 * K / df;
      // Divided unconditionally (0/0 where K is 0, then not taken), so that
      // the loop runs in vector lanes.
      const double obliquity = kz / K;
      scale[i] = K > 0 ? obliquity : 0.0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      const double q = source[i];
      const std::size_t at = static_cast<std::size_t>(from + i);
      // The source row never falls as |j| rises (every step of it is a
      // monotone rounded operation): from the first row beyond the Nyquist
      // row on, all are beyond it and map to 0.
      if (!(q <= half)) {
        std::fill(table.SourceRow.begin() + static_cast<std::ptrdiff_t>(at), table.SourceRow.end(),
                  std::int64_t{-1});
        std::fill(table.Low.begin() + static_cast<std::ptrdiff_t>(at), table.Low.end(), 0.0f);
        std::fill(table.High.begin() + static_cast<std::ptrdiff_t>(at), table.High.end(), 0.0f);
        return;
      }
      // Below frequency index 1 lies only the zero-frequency row, which
      // carries nothing after the forward transform.
      if (q < 1) {
        table.SourceRow[at] = -1;
        table.Low[at] = table.High[at] = 0.0f;
        continue;
      }
      // The Nyquist row itself is the upper neighbour of the row below it.
      const std::int64_t m = std::min<std::int64_t>(static_cast<std::int64_t>(q), half - 1);
      const double w = q - static_cast<double>(m);
      table.SourceRow[at] = m;
      table.Low[at] = static_cast<float>(scale[i] * (1 - w));
      table.High[at] = static_cast<float>(scale[i] * w);
    }
  }
}

// Positions (from 0) of the two source rows of a row of signed index j
// whose lower source index is m: the same sign as j.
inline std::size_t LowerSourceAt(std::int64_t m, std::int32_t nt, std::int32_t j) {
  return static_cast<std::size_t>(j >= 0 ? m : nt - m);
}
inline std::size_t UpperSourceAt(std::int64_t m, std::int32_t nt, std::int32_t j) {
  return static_cast<std::size_t>(j >= 0 ? m + 1 : nt - m - 1);
}

// The mapped value of row r (from 1, signed index j) of a column whose
// values before the mapping are source[0..nt-1].
std::complex<float> MappedValue(const TStoltTable& table, const std::complex<float>* source, std::int32_t nt,
                                std::int32_t j) {
  const std::size_t a = static_cast<std::size_t>(std::abs(j));
  const std::int64_t m = table.SourceRow[a];
  if (m < 0) return {};
  return table.Low[a] * source[LowerSourceAt(m, nt, j)] + table.High[a] * source[UpperSourceAt(m, nt, j)];
}

} // namespace

void StoltMapColumn(std::vector<std::complex<float>>& column, double lateralSquared, double v, double df) {
  const std::int32_t nt = static_cast<std::int32_t>(column.size());
  static thread_local std::vector<std::complex<float>> source;
  source.assign(column.begin(), column.end());
  static thread_local TStoltTable table;
  FillStoltTable(table, nt, lateralSquared, v, df);
  for (std::int32_t r = 1; r <= nt; ++r)
    column[static_cast<std::size_t>(r - 1)] = MappedValue(table, source.data(), nt, SignedIndex(r, nt));
}

bool StoltMapFkArray(std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, float& TimeIncrementOut,
                     float& WavenumberIncrement, float& /*FrequencyIncrement*/) {
  const double v = StoltVelocity();
  const std::int32_t nt = PaddedSamples, nx = PaddedTraces;
  if (!(v > 0) || nt < 1 || !(TimeIncrementOut > 0)) return false;
  const double df = 1.0 / (nt * static_cast<double>(TimeIncrementOut));
  TFkArray& a = FkWork.FkWorkArray;
  // A block of columns is taken out row by row and mapped back into the
  // rows: the values of a row lie side by side, so each pass over the
  // array reads whole cache lines instead of one value per line and row.
  // The blocks are independent and each is mapped by the same operations
  // wherever it runs, so the workers give the bytes of one thread.
  constexpr std::int32_t kBlock = 16;
  const TTraceLoopWorkers::TItem block = [&](std::int32_t index, std::int32_t) {
    thread_local std::vector<std::complex<float>> columns[kBlock];
    thread_local TStoltTable tables[kBlock];
    const std::int32_t first = 1 + index * kBlock;
    const std::int32_t count = std::min(kBlock, nx - first + 1);
    for (std::int32_t k = 0; k < count; ++k) {
      columns[k].resize(static_cast<std::size_t>(nt));
      const double kx = std::abs(SignedIndex(first + k, nx)) * static_cast<double>(WavenumberIncrement);
      FillStoltTable(tables[k], nt, kx * kx, v, df);
    }
    for (std::int32_t r = 1; r <= nt; ++r) {
      PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
      const float* row = a.Row(r) + 2 * (first - 1);
      for (std::int32_t k = 0; k < count; ++k)
        columns[k][static_cast<std::size_t>(r - 1)] = {row[2 * k], row[2 * k + 1]};
    }
    for (std::int32_t r = 1; r <= nt; ++r) {
      const std::int32_t j = SignedIndex(r, nt);
      PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
      float* row = a.Row(r) + 2 * (first - 1);
      for (std::int32_t k = 0; k < count; ++k) {
        const std::complex<float> value = MappedValue(tables[k], columns[k].data(), nt, j);
        row[2 * k] = value.real();
        row[2 * k + 1] = value.imag();
      }
    }
  };
  TTraceLoopWorkers workers(FkPassWorkerCount(nx, nt));
  { const TTraceLoopWorkers::TStarted running(workers, (nx + kBlock - 1) / kBlock, block); }
  return true;
}

TFkColumnMap StoltColumnMap() {
  const double v = StoltVelocity();
  return [v](const TFkColumnLanes& b) {
    if (!(v > 0) || b.Nt < 1 || !(b.TimeIncrement > 0)) return;
    const std::int32_t nt = b.Nt;
    const double df = 1.0 / (nt * static_cast<double>(b.TimeIncrement));
    thread_local TStoltTable tables[8];
    thread_local std::vector<float> sourceRe, sourceIm;
    for (std::int32_t k = 0; k < b.Count; ++k) {
      const double kx = std::abs(SignedIndex(b.First + k, b.Nx)) * static_cast<double>(b.WavenumberIncrement);
      FillStoltTable(tables[k], nt, kx * kx, v, df);
    }
    const std::size_t values = 8 * static_cast<std::size_t>(nt);
    sourceRe.assign(b.Re, b.Re + values);
    sourceIm.assign(b.Im, b.Im + values);
    // MappedValue, lane by lane and row by row within the lane: the two
    // weighted source values, 0 beyond the Nyquist row; the rows of
    // non-negative and of negative frequency apart, so that neither asks
    // for the sign.
    for (std::int32_t k = 0; k < b.Count; ++k) {
      const std::int64_t* rowOf = tables[k].SourceRow.data();
      const float* low = tables[k].Low.data();
      const float* high = tables[k].High.data();
      const float* sourceReLane = sourceRe.data() + k;
      const float* sourceImLane = sourceIm.data() + k;
      float* re = b.Re + k;
      float* im = b.Im + k;
      const auto put = [&](std::size_t at, std::size_t a, std::size_t lower, std::size_t upper) {
        re[at] = low[a] * sourceReLane[lower] + high[a] * sourceReLane[upper];
        im[at] = low[a] * sourceImLane[lower] + high[a] * sourceImLane[upper];
      };
      // Positions p = 0..nt/2: frequency index p, sources m and m + 1.
      for (std::int32_t p = 0; p <= nt / 2; ++p) {
        const std::size_t at = 8 * static_cast<std::size_t>(p);
        const std::int64_t m = rowOf[p];
        if (m < 0) {
          re[at] = im[at] = 0.0f;
          continue;
        }
        put(at, static_cast<std::size_t>(p), 8 * static_cast<std::size_t>(m), 8 * static_cast<std::size_t>(m + 1));
      }
      // Positions p = nt/2 + 1..nt - 1: index -(nt - p), sources at
      // positions nt - m and nt - m - 1.
      for (std::int32_t p = nt / 2 + 1; p < nt; ++p) {
        const std::size_t at = 8 * static_cast<std::size_t>(p), a = static_cast<std::size_t>(nt - p);
        const std::int64_t m = rowOf[a];
        if (m < 0) {
          re[at] = im[at] = 0.0f;
          continue;
        }
        put(at, a, 8 * static_cast<std::size_t>(nt - m), 8 * static_cast<std::size_t>(nt - m - 1));
      }
    }
  };
}

bool MigrateStolt3DPerKy(std::int32_t& PaddedSamples, std::int32_t& PaddedX, std::int32_t& PaddedY,
                         float& TimeIncrementOut, float& XWavenumberIncrement, float& YWavenumberIncrement,
                         float& /*FrequencyIncrement*/, TStatusMemo& Memo) {
  ProcessingStatus.CancelRequested = false;
  const std::int32_t nt = PaddedSamples, nx = PaddedX, ny = PaddedY;
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(ny / 2);
  bar.SetPosition(0);
  bar.SetStep(10);
  const double v = StoltVelocity();
  if (!(v > 0) || nt < 1 || !(TimeIncrementOut > 0)) return false;
  const double df = 1.0 / (nt * static_cast<double>(TimeIncrementOut));
  TFk3DArray& a = Fk3D.FK3DArray;
  std::vector<std::complex<float>> column(static_cast<std::size_t>(nt));
  const auto mapLine = [&](std::int32_t y, double ky) {
    for (std::int32_t x = 1; x <= nx; ++x) {
      const double kx = std::abs(SignedIndex(x, nx)) * static_cast<double>(XWavenumberIncrement);
      for (std::int32_t r = 1; r <= nt; ++r)
        column[static_cast<std::size_t>(r - 1)] = {a(r, x, 2 * y - 1), a(r, x, 2 * y)};
      StoltMapColumn(column, kx * kx + ky * ky, v, df);
      for (std::int32_t r = 1; r <= nt; ++r) {
        a(r, x, 2 * y - 1) = column[static_cast<std::size_t>(r - 1)].real();
        a(r, x, 2 * y) = column[static_cast<std::size_t>(r - 1)].imag();
      }
    }
  };
  for (std::int32_t e = 1; e <= ny / 2 + 1; ++e) {
    const double ky = (e - 1) * static_cast<double>(YWavenumberIncrement);
    // The columns of index +(e - 1) and -(e - 1); one when they coincide.
    const std::int32_t plus = e, minus = e == 1 ? 1 : ny - e + 2;
    mapLine(plus, ky);
    if (minus != plus) mapLine(minus, ky);
    if (e % 10 == 0) {
      Memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine,
                              "perform migration for ky: " + std::to_string(e) + " of " +
                                  std::to_string(ny / 2) + " data points");
      bar.StepIt();
      ProcessingStatus.ProcessMessages();
      if (ProcessingStatus.CancelRequested) break;
    }
  }
  return true;
}
