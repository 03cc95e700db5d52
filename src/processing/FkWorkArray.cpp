#include "processing/FkWorkArray.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SystemMemory.h"
#include "processing/Fk3DArray.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

// ------------------------------------------------------------ TArray2D

template <typename T> TArray2D<T>& TArray2D<T>::operator=(const TArray2D& other) {
  if (this == &other) return *this;
  Release();
  if (other.size_ > 1) {
    block_ = platform::TLargeBuffer(other.size_ * sizeof(T));
    std::copy(other.Values(), other.Values() + other.size_, static_cast<T*>(block_.data()));
  }
  single_ = other.single_;
  size_ = other.size_;
  low1_ = other.low1_;
  high1_ = other.high1_;
  low2_ = other.low2_;
  high2_ = other.high2_;
  return *this;
}

template <typename T>
bool TArray2D<T>::Create(std::int32_t low1, std::int32_t high1, std::int32_t low2, std::int32_t high2,
                         bool beyondPhysicalAllowed) {
  Release();
  if (high1 < low1 || high2 < low2) return false;
  const std::size_t count =
      static_cast<std::size_t>(high1 - low1 + 1) * static_cast<std::size_t>(high2 - low2 + 1);
  // Asking the system for more than it has would not fail cleanly: the
  // pages are only touched when the array is filled.
  if (!beyondPhysicalAllowed &&
      !platform::FitsInPhysicalMemory(static_cast<std::uint64_t>(count) * sizeof(T)))
    return false;
  if (count > 1) {
    try {
      block_ = platform::TLargeBuffer(count * sizeof(T));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  single_ = T{};
  size_ = count;
  low1_ = low1;
  high1_ = high1;
  low2_ = low2;
  high2_ = high2;
  return true;
}

template <typename T> void TArray2D<T>::Release() {
  block_ = platform::TLargeBuffer(0);
  size_ = 1;
  single_ = T{};
  low1_ = high1_ = low2_ = high2_ = 1;
}

template <typename T> void TArray2D<T>::Fill(T value) { std::fill(Values(), Values() + size_, value); }

template class TArray2D<float>;
template class TArray2D<std::uint8_t>;

namespace {

constexpr std::int32_t kReportInterval = 50;
constexpr double kPi = 3.14159265358979323846;

// Column pairs transformed together: their values of a row are one run of
// memory, so a block reads and writes whole cache lines.
constexpr std::int32_t kColumnBlock = 16;

// The rows or columns of a worker in the layout of ComplexFFT (from 1), one
// per column of a block, room for n complex values; kept per thread from
// pass to pass, grown to the longest asked for (a first run touches only
// what its section needs).
std::vector<float>& TransformVector(std::int32_t slot, std::int32_t n) {
  thread_local std::vector<std::vector<float>> v(kColumnBlock);
  std::vector<float>& row = v[static_cast<std::size_t>(slot)];
  const std::size_t size = 2 * static_cast<std::size_t>(std::clamp(n, 1, kMaxFkPaddedCount)) + 2;
  if (row.size() < size) row.resize(size, 0.0f);
  return row;
}

bool IsPowerOfTwo(std::int32_t n) { return n >= 2 && (n & (n - 1)) == 0; }

// The array must be [1..nt, 1..2nx] with power-of-two counts that the work
// vector holds.
bool FitsFkLayout(const TFkArray& a, std::int32_t nx, std::int32_t nt) {
  return IsPowerOfTwo(nx) && IsPowerOfTwo(nt) && nx <= kMaxFkPaddedCount && nt <= kMaxFkPaddedCount &&
         a.Low1() == 1 && a.High1() == nt && a.Low2() == 1 && a.High2() == 2 * nx;
}

void StartProgress(std::int32_t nx, std::int32_t nt) {
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(nx + nt);
  bar.SetPosition(0);
  bar.SetStep(kReportInterval);
}

// The report every 50 rows or columns; true when the pass is to end.
// The pending messages may run a command that reads another section into
// the same array (a second load started from the window's progress): the
// pass then ends instead of going on over an array of another size.
bool ReportPass(TStatusMemo& memo, const std::string& text, bool& stop, const TFkArray& a, std::int32_t nx,
                std::int32_t nt) {
  memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, text);
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  if (!FitsFkLayout(a, nx, nt)) stop = true;
  return stop;
}

// The passes report every 50 rows or columns, so a batch is 50 rows or
// a few blocks of columns: on a section of common size (1024 x 1024) the
// pool, started and woken for every batch, measured no faster than one
// thread on four cores and slower on fifteen of a busy machine. Only
// sections of 16 million values and more take it.
std::int64_t ParallelThreshold = kFkPassParallelThreshold;

bool AllZero(const float* values, std::int32_t count, std::int32_t step) {
  for (std::int32_t k = 0; k < count; ++k)
    if (values[static_cast<std::size_t>(k) * static_cast<std::size_t>(step)] != 0.0f) return false;
  return true;
}

// Row `first` and, when second > 0, row `second`, each of nx complex values.
// Rows of zeros stay zero untransformed; two real rows (the section as read)
// share one transform as the real and imaginary part of one row, and are
// split again by the symmetry of a real row's spectrum.
void TransformRows(TFkArray& a, std::int32_t first, std::int32_t second, std::int32_t nx, std::int32_t sign,
                   bool zeroNyquist, float scale) {
  std::vector<float>& v = TransformVector(0, nx);
  float* r1 = a.Row(first);
  float* r2 = second > 0 ? a.Row(second) : nullptr;
  const bool zero1 = AllZero(r1, 2 * nx, 1), zero2 = r2 == nullptr || AllZero(r2, 2 * nx, 1);
  const bool real1 = zero1 || AllZero(r1 + 1, nx, 2), real2 = zero2 || AllZero(r2 + 1, nx, 2);
  const auto one = [&](float* row) {
    std::copy(row, row + 2 * nx, v.begin() + 1);
    FastComplexFFT(v, nx, sign);
    if (zeroNyquist) v[static_cast<std::size_t>(nx) + 1] = v[static_cast<std::size_t>(nx) + 2] = 0;
    for (std::int32_t k = 0; k < 2 * nx; ++k)
      row[k] = v[static_cast<std::size_t>(k) + 1] * scale;
  };
  if (zero1 || zero2 || !real1 || !real2) {
    if (!zero1) one(r1);
    if (!zero2) one(r2);
    return;
  }
  for (std::int32_t x = 0; x < nx; ++x) {
    v[2 * static_cast<std::size_t>(x) + 1] = r1[2 * x];
    v[2 * static_cast<std::size_t>(x) + 2] = r2[2 * x];
  }
  FastComplexFFT(v, nx, sign);
  const float half = 0.5f * scale;
  for (std::int32_t k = 0; k < nx; ++k) {
    const std::size_t z = 2 * static_cast<std::size_t>(k) + 1;
    const std::size_t c = 2 * static_cast<std::size_t>((nx - k) % nx) + 1;
    const float zr = v[z], zi = v[z + 1], cr = v[c], ci = v[c + 1];
    r1[2 * k] = (zr + cr) * half;
    r1[2 * k + 1] = (zi - ci) * half;
    r2[2 * k] = (zi + ci) * half;
    r2[2 * k + 1] = (cr - zr) * half;
  }
  if (zeroNyquist) r1[nx] = r1[nx + 1] = r2[nx] = r2[nx + 1] = 0;
}

// FFT of every row (the 2nx values of a row are the nx complex values), the
// rows between two reports side by side on the workers.
void RowPass(TFkArray& a, std::int32_t nx, std::int32_t nt, std::int32_t sign, bool zeroNyquist,
             TStatusMemo& memo, const char* text, const char* unit, bool& stop, TTraceLoopWorkers& workers) {
  const float scale = 1.0f / std::sqrt(static_cast<float>(nx));
  for (std::int32_t from = 1; from <= nt; from += kReportInterval) {
    const std::int32_t to = std::min(nt, from + kReportInterval - 1);
    const TTraceLoopWorkers::TItem pair = [&](std::int32_t index, std::int32_t) {
      const std::int32_t t = from + 2 * index;
      TransformRows(a, t, t + 1 <= to ? t + 1 : 0, nx, sign, zeroNyquist, scale);
    };
    { const TTraceLoopWorkers::TStarted running(workers, (to - from + 2) / 2, pair); }
    if (to % kReportInterval == 0 &&
        ReportPass(memo, text + std::to_string(to) + " of " + std::to_string(nt) + unit, stop, a, nx, nt))
      return;
  }
}

// Column pairs first..last (at most kColumnBlock) over the rows; the
// largest complex magnitude written.
float TransformColumns(TFkArray& a, std::int32_t first, std::int32_t last, std::int32_t nt, std::int32_t sign,
                       bool zeroMean, float scale) {
  const std::int32_t count = last - first + 1;
  std::vector<float>* v[kColumnBlock];
  for (std::int32_t c = 0; c < count; ++c)
    v[c] = &TransformVector(c, nt);
  for (std::int32_t r = 1; r <= nt; ++r) {
    PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
    const float* row = a.Row(r) + 2 * (first - 1);
    for (std::int32_t c = 0; c < count; ++c) {
      (*v[c])[2 * static_cast<std::size_t>(r) - 1] = row[2 * c];
      (*v[c])[2 * static_cast<std::size_t>(r)] = row[2 * c + 1];
    }
  }
  // The largest squared magnitude: its root is the largest magnitude (the
  // root rises with its argument), one root instead of one per value.
  float largestSquare = 0;
  for (std::int32_t c = 0; c < count; ++c) {
    std::vector<float>& column = *v[c];
    // A column of zeros stays zero.
    if (AllZero(column.data() + 1, 2 * nt, 1)) continue;
    FastComplexFFT(column, nt, sign);
    if (zeroMean) column[1] = column[2] = 0;
    float* values = column.data();
    for (std::int32_t r = 1; r <= nt; ++r) {
      float& re = values[2 * static_cast<std::size_t>(r) - 1];
      float& im = values[2 * static_cast<std::size_t>(r)];
      re *= scale;
      im *= scale;
      largestSquare = std::max(largestSquare, re * re + im * im);
    }
  }
  const float largest = std::sqrt(largestSquare);
  for (std::int32_t r = 1; r <= nt; ++r) {
    PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
    float* row = a.Row(r) + 2 * (first - 1);
    for (std::int32_t c = 0; c < count; ++c) {
      row[2 * c] = (*v[c])[2 * static_cast<std::size_t>(r) - 1];
      row[2 * c + 1] = (*v[c])[2 * static_cast<std::size_t>(r)];
    }
  }
  return largest;
}

// FFT of every column pair (over the rows), blocks of them side by side on
// the workers; the largest complex magnitude.
float ColumnPass(TFkArray& a, std::int32_t nx, std::int32_t nt, std::int32_t sign, bool zeroMean,
                 TStatusMemo& memo, const char* text, bool& stop, TTraceLoopWorkers& workers) {
  const float scale = 1.0f / std::sqrt(static_cast<float>(nt));
  std::vector<float> largest(static_cast<std::size_t>(workers.Count()), 0.0f);
  for (std::int32_t from = 1; from <= nx; from += kReportInterval) {
    const std::int32_t to = std::min(nx, from + kReportInterval - 1);
    const TTraceLoopWorkers::TItem block = [&](std::int32_t index, std::int32_t w) {
      const std::int32_t first = from + index * kColumnBlock;
      float& l = largest[static_cast<std::size_t>(w)];
      l = std::max(
          l, TransformColumns(a, first, std::min(to, first + kColumnBlock - 1), nt, sign, zeroMean, scale));
    };
    { const TTraceLoopWorkers::TStarted running(workers, (to - from + kColumnBlock) / kColumnBlock, block); }
    if (to % kReportInterval == 0 &&
        ReportPass(memo, text + std::to_string(to) + " of " + std::to_string(nx) + " traces", stop, a, nx, nt))
      break;
  }
  return *std::max_element(largest.begin(), largest.end());
}

// ----------------------------------------------------------- the reader

// The edge weight of row r (1..ns) at trace position x (1..nx); the time
// ramps come first, the trace ramps only where no time ramp applies.
float TaperWeight(std::int32_t r, std::int32_t x, std::int32_t ns, std::int32_t nx, std::int32_t ts,
                  std::int32_t tx) {
  const auto ramp = [](std::int32_t k, std::int32_t length) {
    return static_cast<float>(0.5 - 0.5 * std::cos(kPi * k / length));
  };
  if (ts > 0 && r <= ts) return ramp(r, ts);
  if (ts > 0 && ns - r <= ts) return ramp(ns - r, ts);
  if (tx > 0 && x <= tx) return ramp(x, tx);
  if (tx > 0 && nx - x <= tx) return ramp(nx - x, tx);
  return 1.0f;
}

// The held lengths fall for short sections; a length that has reached 0
// stays 0 and no longer tapers (it would divide by 0 when lowered again).
void LowerTaperLengths(std::int32_t ns, std::int32_t nx) {
  std::int32_t& tx = FkWork.FkTaperTraces;
  std::int32_t& ts = FkWork.FkTaperSamples;
  if (tx > 0 && nx / tx < 10) tx = nx / 10;
  if (ts > 0 && ns / ts < 10) ts = ns / 10;
}

void TaperEdges(TFkArray& a, std::int32_t ns, std::int32_t nx) {
  LowerTaperLengths(ns, nx);
  // Row by row: the values of a row lie side by side.
  for (std::int32_t r = 1; r <= ns; ++r)
    for (std::int32_t x = 1; x <= nx; ++x)
      a(r, 2 * x - 1) *= TaperWeight(r, x, ns, nx, FkWork.FkTaperSamples, FkWork.FkTaperTraces);
}

struct TSectionWindow {
  std::int32_t FirstTrace, LastTrace, FirstSample, LastSample, Nx, Nt;
};

// Copies the traces of the window into the real parts; false when the file
// ended before a trace that its header promises (reported). The traces go
// in by blocks, row by row, so that the array is written in whole cache
// lines instead of one value per row and trace.
bool ReadSectionTraces(platform::TBinaryFile& file, TFkArray& a, const TSectionWindow& w,
                       std::int32_t limitToOption1, std::int32_t readMode, TStatusMemo& memo) {
  constexpr std::int32_t kTraceBlock = 16;
  const std::int32_t samples = Header.SamplesPerTrace;
  float* trace = TraceIo.TraceSamples.data();
  const std::int32_t last = std::min(samples, w.LastSample);
  const std::int32_t rows = std::max(last - w.FirstSample + 1, 0);
  std::vector<float> block(static_cast<std::size_t>(kTraceBlock) * static_cast<std::size_t>(rows));
  const std::int32_t end = w.FirstTrace + w.Nx - 1;
  for (std::int32_t first = w.FirstTrace; first <= end; first += kTraceBlock) {
    const std::int32_t count = std::min(kTraceBlock, end - first + 1);
    for (std::int32_t b = 0; b < count; ++b) {
      const std::int32_t j = first + b;
      const std::int32_t x = j - w.FirstTrace + 1;
      if (j % kReportInterval == 0)
        memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, "read trace no: " + std::to_string(j) +
                                                                     " of " + std::to_string(w.Nx) + " traces");
      if (j >= 1 && j <= w.LastTrace && j <= Header.TraceCount) {
        ReadTraceRecord(file, trace, samples);
        if (TraceReadCutShort(Header.DataFileNames[1], j)) return false;
      } else {
        std::fill(trace + 1, trace + samples + 1, 0.0f);
      }
      if (limitToOption1 == 1 && x > StepGlobals.StepOption1) std::fill(trace + 1, trace + samples + 1, 0.0f);
      if (readMode == kFkReadConstantField) {
        for (std::int32_t r = 1; r <= w.Nt; ++r)
          a(r, 2 * x - 1) = 1000.0f;
        continue;
      }
      for (std::int32_t l = 0; l < rows; ++l)
        block[static_cast<std::size_t>(l) * kTraceBlock + static_cast<std::size_t>(b)] = trace[w.FirstSample + l];
    }
    if (readMode == kFkReadConstantField) continue;
    const std::int32_t column = 2 * (first - w.FirstTrace);
    for (std::int32_t l = 0; l < rows; ++l) {
      PrefetchRowPart(a, l + 1 + kFkRowsAhead, column + 1, 2 * count);
      float* row = a.Row(l + 1) + column;
      const float* values = &block[static_cast<std::size_t>(l) * kTraceBlock];
      for (std::int32_t b = 0; b < count; ++b)
        row[2 * b] = values[b];
    }
  }
  return true;
}

bool CountTooLarge(std::int32_t count, const char* what) {
  if (count <= kMaxFkPaddedCount) return false;
  platform::ShowErrorOk("max. number of " + std::to_string(kFkCountInMessages) + " " + what + " exceeded");
  return true;
}

} // namespace

float FkTraceSpacing() {
  const std::string& unit = Header.DistanceDimension;
  const float dx = Header.TraceIncrement;
  if (unit == "METER" || unit == "FOOT") return dx * 1000.0f;
  if (unit == "CM") return dx * 10.0f;
  if (unit == "INCH") return dx * 1000.0f / 12.0f;
  return dx;
}

bool BeginSectionRead(std::int32_t readMode, std::int32_t& firstTrace, std::int32_t lastTrace,
                      std::int32_t& firstSample, std::int32_t lastSample, float& dx) {
  dx = FkTraceSpacing();
  if (readMode == kFkReadMigrationUnits) {
    dx *= 0.001f;
    if (Header.StartTime != 0) {
      TraceIo.OutputDataFileName.clear();
      Header.OutputParameterFileName.clear();
      return false;
    }
  }
  HeaderState.SavedSamples = Header.SamplesPerTrace;
  HeaderState.SavedTraces = Header.TraceCount;
  firstTrace = std::max(firstTrace, 1);
  firstSample = std::max(firstSample, 1);
  return lastSample > firstSample && lastTrace > firstTrace;
}

bool SizeSectionWindow(std::int32_t readMode, std::int32_t firstTrace, std::int32_t lastTrace,
                       std::int32_t firstSample, std::int32_t lastSample, float dt, float dx,
                       std::int32_t& nt, std::int32_t& nx, float& frequencyIncrement,
                       float& wavenumberIncrement) {
  FkWork.FkWindowFirstTrace = firstTrace;
  FkWork.FkWindowFirstSample = firstSample;
  // The counts in 64 bits: a window from a corrupt step record may span
  // more than an Integer.
  const auto span = [](std::int64_t first, std::int64_t last) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(last - first + 1, std::int64_t{1} << 30));
  };
  nt = NextPowerOfTwo(span(firstSample, lastSample));
  nx = NextPowerOfTwo(span(firstTrace, lastTrace));
  const auto lastOf = [](std::int32_t first, std::int32_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + count - 1, INT32_MAX));
  };
  FkWork.FkWindowLastTrace = lastOf(firstTrace, nx);
  FkWork.FkWindowLastSample = lastOf(firstSample, nt);
  if (!(dt > 0) || !(dx > 0) || Header.SamplesPerTrace <= 0 || Header.TraceCount <= 0) return false;
  const float units = readMode == kFkReadMigrationUnits ? 1.0f : 1000.0f;
  frequencyIncrement = units / (static_cast<float>(nt) * dt);
  wavenumberIncrement = units / (static_cast<float>(nx) * dx);
  return !CountTooLarge(nt, "samples") && !CountTooLarge(nx, "traces");
}

void ReadSectionIntoFkArray(std::int32_t FirstTrace, std::int32_t LastTrace, std::int32_t FirstSample,
                            std::int32_t LastSample, std::int32_t LimitToOption1, float& MaxAmplitude,
                            float& FrequencyIncrement, float& WavenumberIncrement, float& TimeIncrementOut,
                            std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, TFkArray& FkWorkArray,
                            bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode) {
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
  const std::int32_t lastSample =
      static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{FirstSample} + nt - 1, kMaxFkSample));

  const std::string& input = Header.DataFileNames[1];
  platform::TBinaryFile file(input);
  const bool layoutFits = Header.SamplesPerTrace <= kMaxSamples;
  if (!layoutFits || !file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    platform::ShowErrorOk("error during assigning inputfile " + input);
    Failed = true;
    return;
  }
  // A section of 32768 x 32768 would take 8 GB: the user decides first.
  const std::uint64_t kilobytes =
      static_cast<std::uint64_t>(nt) * 2 * static_cast<std::uint64_t>(nx) * 4 / 1024;
  if (!ConfirmFkArrayMemory(kilobytes)) {
    file.Close();
    Failed = true;
    return;
  }
  Memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, "array will be created - please wait ");
  if (!FkWorkArray.Create(1, nt, 1, 2 * nx, true)) {
    file.Close();
    platform::ShowErrorOk("out of memory");
    Failed = true;
    return;
  }
  if (FirstTrace > 1 && FirstTrace <= Header.TraceCount) Seek64(file, FirstTrace - 1);
  const TSectionWindow window{FirstTrace, LastTrace, FirstSample, lastSample, nx, nt};
  const bool complete = ReadSectionTraces(file, FkWorkArray, window, LimitToOption1, ReadMode, Memo);
  file.Close();
  file.IOResult();
  if (!complete) {
    FkWorkArray.Release();
    Failed = true;
    return;
  }
  if (ReadMode == kFkReadConstantField) return;
  if (Taper && lastSample >= FirstSample) TaperEdges(FkWorkArray, lastSample - FirstSample + 1, nx);
  TransformFkArrayForward(MaxAmplitude, PaddedTraces, PaddedSamples, FkWorkArray, Memo, Failed);
}

void SetFkPassParallelThreshold(std::int64_t values) { ParallelThreshold = values; }

std::int32_t FkPassWorkerCount(std::int32_t nx, std::int32_t nt) {
  return static_cast<std::int64_t>(nx) * nt >= ParallelThreshold ? TraceLoopWorkerCount() : 1;
}

void TransformFkArrayForward(float& MaxAmplitude, std::int32_t& PaddedTraces, std::int32_t& PaddedSamples,
                             TFkArray& FkWorkArray, TStatusMemo& Memo, bool& Stop) {
  Stop = false;
  MaxAmplitude = 0;
  const std::int32_t nx = PaddedTraces;
  const std::int32_t nt = PaddedSamples;
  if (!FitsFkLayout(FkWorkArray, nx, nt)) {
    Stop = true;
    return;
  }
  StartProgress(nx, nt);
  TTraceLoopWorkers workers(FkPassWorkerCount(nx, nt));
  RowPass(FkWorkArray, nx, nt, +1, true, Memo, "transform in frequency range - no: ", " points", Stop,
          workers);
  if (!FitsFkLayout(FkWorkArray, nx, nt)) return;
  MaxAmplitude =
      ColumnPass(FkWorkArray, nx, nt, +1, true, Memo, "transform in kx range - no: ", Stop, workers);
}

void TransformFkArrayInverse(float& MaxAmplitude, std::int32_t& PaddedTraces, std::int32_t& PaddedSamples,
                             TFkArray& FkWorkArray, TStatusMemo& Memo, bool& Stop) {
  Stop = false;
  MaxAmplitude = 0;
  const std::int32_t nx = PaddedTraces;
  const std::int32_t nt = PaddedSamples;
  if (!FitsFkLayout(FkWorkArray, nx, nt)) {
    Stop = true;
    return;
  }
  StartProgress(nx, nt);
  TTraceLoopWorkers workers(FkPassWorkerCount(nx, nt));
  ColumnPass(FkWorkArray, nx, nt, -1, false, Memo, "transform in x range - no: ", Stop, workers);
  if (!FitsFkLayout(FkWorkArray, nx, nt)) return;
  RowPass(FkWorkArray, nx, nt, -1, false, Memo, "transform in time range - no: ", " data points", Stop,
          workers);
}
