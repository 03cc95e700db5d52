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

} // namespace

double StoltVelocity() {
  const float entered = StepGlobals.StepFilterValue2;
  if (!(entered > 0)) return 0;
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  return static_cast<double>(entered) * factor;
}

void StoltMapColumn(std::vector<std::complex<float>>& column, double lateralSquared, double v, double df) {
  const std::int32_t nt = static_cast<std::int32_t>(column.size());
  static thread_local std::vector<std::complex<float>> source;
  source.assign(column.begin(), column.end());
  const double dkz = 2 * df / v;
  // The source row and the scale of each |j|, the same for j and -j: a
  // square root and two divisions per pair of rows instead of per row.
  static thread_local std::vector<std::int64_t> sourceRow;
  static thread_local std::vector<float> scale;
  const std::int32_t half = nt / 2;
  sourceRow.resize(static_cast<std::size_t>(half) + 1);
  scale.resize(static_cast<std::size_t>(half) + 1);
  for (std::int32_t a = 0; a <= half; ++a) {
    const double kz = a * dkz;
    const double K = std::sqrt(lateralSquared + kz * kz);
    sourceRow[static_cast<std::size_t>(a)] = RoundOfDouble(v / 2 * K / df);
    scale[static_cast<std::size_t>(a)] = K > 0 ? static_cast<float>(kz / K) : 0.0f;
  }
  for (std::int32_t r = 1; r <= nt; ++r) {
    const std::int32_t j = SignedIndex(r, nt);
    const std::int64_t m = sourceRow[static_cast<std::size_t>(std::abs(j))];
    const float S = scale[static_cast<std::size_t>(std::abs(j))];
    std::complex<float> value{};
    if (m >= 1 && m <= nt / 2) {
      const std::int64_t row = j >= 0 ? m + 1 : nt - m + 1;
      value = S * source[static_cast<std::size_t>(row - 1)];
    }
    column[static_cast<std::size_t>(r - 1)] = value;
  }
}

bool StoltMapFkArray(std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, float& TimeIncrementOut,
                     float& WavenumberIncrement, float& /*FrequencyIncrement*/) {
  const double v = StoltVelocity();
  const std::int32_t nt = PaddedSamples, nx = PaddedTraces;
  if (!(v > 0) || nt < 1 || !(TimeIncrementOut > 0)) return false;
  const double df = 1.0 / (nt * static_cast<double>(TimeIncrementOut));
  TFkArray& a = FkWork.FkWorkArray;
  // A block of columns is taken out and put back row by row: the values
  // of a row lie side by side, so each pass over the array reads whole
  // cache lines instead of one value per line and row. The blocks are
  // independent and each is mapped by the same operations wherever it
  // runs, so the workers give the bytes of one thread.
  constexpr std::int32_t kBlock = 16;
  const TTraceLoopWorkers::TItem block = [&](std::int32_t index, std::int32_t) {
    thread_local std::vector<std::complex<float>> columns[kBlock];
    const std::int32_t first = 1 + index * kBlock;
    const std::int32_t count = std::min(kBlock, nx - first + 1);
    for (std::int32_t k = 0; k < count; ++k)
      columns[k].resize(static_cast<std::size_t>(nt));
    for (std::int32_t r = 1; r <= nt; ++r) {
      const float* row = a.Row(r) + 2 * (first - 1);
      for (std::int32_t k = 0; k < count; ++k)
        columns[k][static_cast<std::size_t>(r - 1)] = {row[2 * k], row[2 * k + 1]};
    }
    for (std::int32_t k = 0; k < count; ++k) {
      const double kx = std::abs(SignedIndex(first + k, nx)) * static_cast<double>(WavenumberIncrement);
      StoltMapColumn(columns[k], kx * kx, v, df);
    }
    for (std::int32_t r = 1; r <= nt; ++r) {
      float* row = a.Row(r) + 2 * (first - 1);
      for (std::int32_t k = 0; k < count; ++k) {
        row[2 * k] = columns[k][static_cast<std::size_t>(r - 1)].real();
        row[2 * k + 1] = columns[k][static_cast<std::size_t>(r - 1)].imag();
      }
    }
  };
  TTraceLoopWorkers workers(FkPassWorkerCount(nx, nt));
  { const TTraceLoopWorkers::TStarted running(workers, (nx + kBlock - 1) / kBlock, block); }
  return true;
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
