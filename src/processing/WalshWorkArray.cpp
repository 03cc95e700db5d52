/*
 * Reads a window of traces into a zero-based array of padded size, optionally tapers its edges and
 * replaces the samples by their 2D Walsh coefficients. The transform runs along time first and
 * then across the traces, each vector passing through butterflies and a reordering by sequency.
 * Forward and inverse share the same code and differ in scaling alone, so a caller can change the
 * coefficients and go back with a second call. Failures while reading are reported through a flag
 * that must be tested before the array is used.
 */
#include "processing/WalshWorkArray.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

constexpr std::int32_t kReportInterval = 50;
constexpr double kPi = 3.14159265358979323846;

// A power of two shares no bit with its predecessor: 64 & 63 is 0, while 48 & 47 is 32. A length
// of 1 is refused too.
bool IsPowerOfTwo(std::int32_t n) { return n >= 2 && (n & (n - 1)) == 0; }

// Gives the smallest m with 2^m >= n, so 8 gives 3 and anything up to 1 gives 0.
std::int32_t Log2(std::int32_t n) {
  std::int32_t m = 0;
  while ((1 << m) < n)
    ++m;
  return m;
}

// Rises from 0 at k = 0 through 0.5 at half the length to 1 at k = length. The length must not be
// 0.
float Ramp(std::int32_t k, std::int32_t length) {
  return static_cast<float>(0.5 - 0.5 * std::cos(kPi * k / length));
}

// The weights of the fk reader over trace position x (1..nx) and row r
// (1..ns), time ramps first; lengths that have fallen to 0 no longer taper.
void TaperEdges(TFkArray& a, std::int32_t ns, std::int32_t nx) {
  // References to the shared settings, so a length shortened below stays shortened for later runs.
  std::int32_t& tx = WalshWork.WalshTaperTraces;
  std::int32_t& ts = WalshWork.WalshTaperSamples;
  // Limits a taper to about a tenth of its axis: 64 traces with a taper of 10 give 64 / 10 = 6,
  // below 10, so the taper becomes 6. Fewer than 10 traces give 0.
  if (tx > 0 && nx / tx < 10) tx = nx / 10;
  if (ts > 0 && ns / ts < 10) ts = ns / 10;
  for (std::int32_t x = 1; x <= nx; ++x)
    for (std::int32_t r = 1; r <= ns; ++r) {
      float w = 1;
      // One weight is chosen per cell, so a corner gets the time ramp without the trace ramp. The
      // ends differ slightly: with ts = 6 the first row has Ramp(1, 6), about 0.07, and the last
      // Ramp(0, 6) = 0.
      if (ts > 0 && r <= ts)
        w = Ramp(r, ts);
      else if (ts > 0 && ns - r <= ts)
        w = Ramp(ns - r, ts);
      else if (tx > 0 && x <= tx)
        w = Ramp(x, tx);
      else if (tx > 0 && nx - x <= tx)
        w = Ramp(nx - x, tx);
      a(x - 1, r - 1) *= w;
    }
}

// One axis: v[0..n-1] through the butterflies, written back in sequency
// order through the table.
void TransformVector(std::vector<float>& v, std::vector<float>& ordered, std::int32_t n,
                     const std::vector<std::int32_t>& table) {
  // Sums and differences at distance h, doubling each round, without scaling. For n = 4, {1, 2, 3,
  // 4} becomes {3, -1, 7, -1} and then {10, -2, -4, 0}; the table {0, 2, 3, 1} orders this as {10,
  // -4, 0, -2}.
  for (std::int32_t h = 1; h < n; h *= 2)
    for (std::int32_t i = 0; i < n; i += 2 * h)
      for (std::int32_t j = 0; j < h; ++j) {
        const float a = v[static_cast<std::size_t>(i + j)];
        const float b = v[static_cast<std::size_t>(i + j + h)];
        v[static_cast<std::size_t>(i + j)] = a + b;
        v[static_cast<std::size_t>(i + j + h)] = a - b;
      }
  for (std::int32_t t = 0; t < n; ++t)
    ordered[static_cast<std::size_t>(t)] = v[static_cast<std::size_t>(table[static_cast<std::size_t>(t)])];
}

} // namespace

// Entry i is the butterfly output position of the Walsh function with i sign changes: the Gray
// code of i with its m bits reversed. For n = 8, i = 2 has Gray code 011, reversed 110, so the
// entry is 6.
std::vector<std::int32_t> WalshSequencyTable(std::int32_t n) {
  const std::int32_t m = Log2(n);
  std::vector<std::int32_t> table(static_cast<std::size_t>(std::max(n, 0)));
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t gray = i ^ (i >> 1);
    std::int32_t entry = 0;
    for (std::int32_t k = 0; k < m; ++k)
      if (gray & (1 << k)) entry |= 1 << (m - 1 - k);
    table[static_cast<std::size_t>(i)] = entry;
  }
  return table;
}

void TransformWalsh2D(TFkArray& FkWorkArray, std::int32_t nx, std::int32_t nt, bool Inverse) {
  TFkArray& a = FkWorkArray;
  // Unsuitable sizes or bounds leave the array untouched and give no sign to the caller. The
  // butterflies need powers of two, since they pair elements at i + j + h.
  if (!IsPowerOfTwo(nx) || !IsPowerOfTwo(nt) || nx > kMaxFkPaddedCount || nt > kMaxFkPaddedCount ||
      a.Low1() != 0 || a.High1() != nx - 1 || a.Low2() != 0 || a.High2() != nt - 1)
    return;
  const std::vector<std::int32_t> tableT = WalshSequencyTable(nt);
  const std::vector<std::int32_t> tableX = nx == nt ? tableT : WalshSequencyTable(nx);
  // Two unscaled passes multiply an axis by its length, so the forward direction divides by it and
  // the inverse does not. Coefficient (0, 0) is thereby the mean of the array.
  const float scaleT = Inverse ? 1.0f : 1.0f / static_cast<float>(nt);
  const float scaleX = Inverse ? 1.0f : 1.0f / static_cast<float>(nx);
  std::vector<float> v(static_cast<std::size_t>(std::max(nx, nt))), ordered(v.size());
  for (std::int32_t x = 0; x < nx; ++x) {
    for (std::int32_t t = 0; t < nt; ++t)
      v[static_cast<std::size_t>(t)] = a(x, t) * scaleT;
    TransformVector(v, ordered, nt, tableT);
    for (std::int32_t t = 0; t < nt; ++t)
      a(x, t) = ordered[static_cast<std::size_t>(t)];
  }
  // Works on the result of the time pass; v is sized for the longer axis and serves both.
  for (std::int32_t t = 0; t < nt; ++t) {
    for (std::int32_t x = 0; x < nx; ++x)
      v[static_cast<std::size_t>(x)] = a(x, t) * scaleX;
    TransformVector(v, ordered, nx, tableX);
    for (std::int32_t x = 0; x < nx; ++x)
      a(x, t) = ordered[static_cast<std::size_t>(x)];
  }
}

void ReadSectionIntoWalshArray(std::int32_t FirstTrace, std::int32_t LastTrace, std::int32_t FirstSample,
                               std::int32_t LastSample, std::int32_t LimitToOption1, float& Spare,
                               float& FrequencyIncrement, float& WavenumberIncrement, float& TimeIncrementOut,
                               std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, TFkArray& FkWorkArray,
                               bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode,
                               bool ShowProgress) {
  (void)Spare;
  // Clears the caller's flag as well, so it tells about this read from here on.
  Failed = false;
  TimeIncrementOut = Header.TimeIncrement;
  float dx = 0;
  if (!BeginSectionRead(ReadMode, FirstTrace, LastTrace, FirstSample, LastSample, dx)) {
    Failed = true;
    return;
  }
  if (!SizeSectionWindow(ReadMode, FirstTrace, LastTrace, FirstSample, LastSample, TimeIncrementOut, dx,
                         PaddedSamples, PaddedTraces, FrequencyIncrement, WavenumberIncrement)) {
    Failed = true;
    return;
  }
  const std::int32_t nt = PaddedSamples;
  const std::int32_t nx = PaddedTraces;
  // Added in 64 bits so that a large first sample cannot overflow. First sample 101 with nt = 256
  // ends at 356 unless kMaxFkSample is lower.
  const std::int32_t lastSample =
      static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{FirstSample} + nt - 1, kMaxFkSample));
  const std::string& input = Header.DataFileNames[1];
  platform::TBinaryFile file(input);
  if (Header.SamplesPerTrace > kMaxSamples || !file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    platform::ShowErrorOk("error during assigning inputfile " + input);
    Failed = true;
    return;
  }
  if (ShowProgress)
    Memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, "array will be created - please wait ");
  if (!FkWorkArray.Create(0, nx - 1, 0, nt - 1)) {
    Failed = true;
    return;
  }
  // Records count from 0, so trace 5 is record 4; trace 1 needs no seek.
  if (FirstTrace > 1 && FirstTrace <= Header.TraceCount) Seek64(file, FirstTrace - 1);
  const std::int32_t samples = Header.SamplesPerTrace;
  float* trace = TraceIo.TraceSamples.data();
  for (std::int32_t j = FirstTrace; j <= FirstTrace + nx - 1; ++j) {
    const std::int32_t x = j - FirstTrace + 1;
    if (ShowProgress && j % kReportInterval == 0)
      Memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, "read trace no: " + std::to_string(j) +
                                                                   " of " + std::to_string(nx) + " traces");
    // The loop covers all nx padded columns. With traces 11 to 110 and nx = 128, columns 101 to
    // 128 have no trace of the window and are filled with zeros.
    if (j <= LastTrace && j <= Header.TraceCount) {
      ReadTraceRecord(file, trace, samples);
      if (TraceReadCutShort(input, j)) {
        FkWorkArray.Release();
        Failed = true;
        return;
      }
    } else {
      std::fill(trace + 1, trace + samples + 1, 0.0f);
    }
    if (LimitToOption1 == 1 && x > StepGlobals.StepOption1) std::fill(trace + 1, trace + samples + 1, 0.0f);
    // The constant field replaces the samples after the trace was read, so a short file still
    // fails. It is handed back as it is, without taper or transform.
    if (ReadMode == kFkReadConstantField) {
      for (std::int32_t r = 0; r < nt; ++r)
        FkWorkArray(x - 1, r) = 1000.0f;
      continue;
    }
    // Stops at the shorter of the trace and the padded rows, keeping both indices in range.
    for (std::int32_t l = FirstSample; l <= std::min(samples, lastSample); ++l)
      FkWorkArray(x - 1, l - FirstSample) = trace[l];
  }
  file.Close();
  file.IOResult();
  if (ReadMode == kFkReadConstantField) return;
  // Tapering has to come before the transform, while the array still holds samples.
  if (Taper && lastSample >= FirstSample) TaperEdges(FkWorkArray, lastSample - FirstSample + 1, nx);
  TransformWalsh2D(FkWorkArray, nx, nt, false);
}
