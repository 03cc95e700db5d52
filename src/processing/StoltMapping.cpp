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

// platform::Round of a double without its long-double call: a double and
// its long-double copy round to the same integer, halves to even.
std::int64_t RoundOfDouble(double x) {
  const double r = std::nearbyint(x);
  if (!(r == r)) return 0;
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

// RoundOfDouble of a source row: halves to even by adding and taking off
// 2^52 (exact below it, the mode nearbyint rounds in), without a call per
// row; negative, large and invalid values go the long way.
std::int64_t RoundOfSourceRow(double x) {
  constexpr double kTwoTo52 = 4503599627370496.0;
  if (x >= 0 && x < kTwoTo52) {
    const double shifted = x + kTwoTo52;
    return static_cast<std::int64_t>(shifted - kTwoTo52);
  }
  return RoundOfDouble(x);
}

} // namespace

double StoltVelocity() {
  const float entered = StepGlobals.StepFilterValue2;
  if (!(entered > 0)) return 0;
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  return static_cast<double>(entered) * factor;
}

namespace {

// The source row and the scale of each |j| (0..nt/2) of a column mapped
// for the lateral wavenumber k²: the same for j and -j, a square root and
// two divisions per pair of rows instead of per row.
struct TStoltTable {
  std::vector<std::int64_t> SourceRow;
  std::vector<float> Scale;
};

// The roots and divisions are correctly rounded in every instruction set:
// the AVX copy gives the bytes of the plain one.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx", "default")))
#endif
void FillStoltTable(TStoltTable& table, std::int32_t nt, double lateralSquared, double v, double df) {
  const double dkz = 2 * df / v;
  const std::int32_t half = nt / 2;
  table.SourceRow.resize(static_cast<std::size_t>(half) + 1);
  table.Scale.resize(static_cast<std::size_t>(half) + 1);
  // The rows go by runs: the roots and divisions of a run side by side
  // (in vector lanes), then its rounding.
  constexpr std::int32_t kRun = 32;
  double source[kRun];
  for (std::int32_t from = 0; from <= half; from += kRun) {
    const std::int32_t count = std::min(kRun, half + 1 - from);
    float* scale = table.Scale.data() + from;
    for (std::int32_t i = 0; i < count; ++i) {
      const double kz = (from + i) * dkz;
      const double K = std::sqrt(lateralSquared + kz * kz);
      source[i] = v / 2 * K / df;
      // Divided unconditionally (0/0 where K is 0, then not taken), so that
      // the loop runs in vector lanes.
      const double obliquity = kz / K;
      scale[i] = K > 0 ? static_cast<float>(obliquity) : 0.0f;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int64_t m = RoundOfSourceRow(source[i]);
      // The source row never falls as |j| rises (every step of it is a
      // monotone rounded operation): from the first row beyond the Nyquist
      // row on, all are beyond it and map to 0.
      if (m > half) {
        std::fill(table.SourceRow.begin() + from + i, table.SourceRow.end(), std::int64_t{half} + 1);
        std::fill(table.Scale.begin() + from + i, table.Scale.end(), 0.0f);
        return;
      }
      table.SourceRow[static_cast<std::size_t>(from + i)] = m;
    }
  }
}

// The mapped value of row r (from 1, signed index j) of a column whose
// values before the mapping are source[0..nt-1].
std::complex<float> MappedValue(const TStoltTable& table, const std::complex<float>* source, std::int32_t nt,
                                std::int32_t j) {
  const std::int64_t m = table.SourceRow[static_cast<std::size_t>(std::abs(j))];
  if (m < 1 || m > nt / 2) return {};
  const float S = table.Scale[static_cast<std::size_t>(std::abs(j))];
  const std::int64_t row = j >= 0 ? m + 1 : nt - m + 1;
  return S * source[static_cast<std::size_t>(row - 1)];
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
    for (std::int32_t r = 1; r <= nt; ++r) {
      const std::int32_t j = SignedIndex(r, nt);
      const std::size_t a = static_cast<std::size_t>(std::abs(j));
      float* re = b.Re + 8 * static_cast<std::size_t>(r - 1);
      float* im = b.Im + 8 * static_cast<std::size_t>(r - 1);
      for (std::int32_t k = 0; k < b.Count; ++k) {
        // MappedValue, lane by lane: the scale times the source value, 0
        // beyond the Nyquist row.
        const std::int64_t m = tables[k].SourceRow[a];
        if (m < 1 || m > nt / 2) {
          re[k] = im[k] = 0.0f;
          continue;
        }
        const float S = tables[k].Scale[a];
        const std::int64_t row = j >= 0 ? m + 1 : nt - m + 1;
        const std::size_t at = 8 * static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(k);
        re[k] = sourceRe[at] * S;
        im[k] = sourceIm[at] * S;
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
