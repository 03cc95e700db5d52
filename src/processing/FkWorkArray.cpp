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
#include <functional>
#include <climits>
#include <cmath>
#include <new>
#include <string>
#include <utility>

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

// On the pool a pass runs in batches of about 4 million values (WholePass;
// one batch at a section of common size, 1024 x 1024), where four workers
// take the passes' time down to about a third. Batches of the 50 rows or columns between two reports,
// woken for each, had measured no faster than one thread there. Sections
// below a million values stay on one thread, where waking the workers would
// cost about as much as they save. Eight workers gave no more than four,
// and fifteen on a busy machine of fifteen cores made the passes 1.5 to 2
// times as slow as four: a worker the system sets aside holds up the pass.
std::int64_t ParallelThreshold = kFkPassParallelThreshold;

bool AllZero(const float* values, std::int32_t count, std::int32_t step) {
  for (std::int32_t k = 0; k < count; ++k)
    if (values[static_cast<std::size_t>(k) * static_cast<std::size_t>(step)] != 0.0f) return false;
  return true;
}

// The eight sequences a worker transforms at once (FastComplexFFTEight's
// layout), room for n values each; kept per thread from pass to pass.
struct TEightSequences {
  std::vector<float> Re, Im;
};

TEightSequences& EightSequences(std::int32_t n) {
  thread_local TEightSequences work;
  const std::size_t size = 8 * static_cast<std::size_t>(std::clamp(n, 1, kMaxFkPaddedCount));
  if (work.Re.size() < size) {
    work.Re.resize(size);
    work.Im.resize(size);
  }
  return work;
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
    const std::size_t c = 2 * static_cast<std::size_t>(k == 0 ? 0 : nx - k) + 1;
    const float zr = v[z], zi = v[z + 1], cr = v[c], ci = v[c + 1];
    r1[2 * k] = (zr + cr) * half;
    r1[2 * k + 1] = (zi - ci) * half;
    r2[2 * k] = (zi + ci) * half;
    r2[2 * k + 1] = (cr - zr) * half;
  }
  if (zeroNyquist) r1[nx] = r1[nx + 1] = r2[nx] = r2[nx + 1] = 0;
}

// A pass of `units` rows or columns of `unitValues` values each on the
// workers: items of `per` units (work(first, last, worker), from 1) taken by
// the workers as they come free, in batches of about 4 million values (a
// 1024 x 1024 section's pass is one batch), and after each batch the report
// of every kReportInterval units it completed (report(done) true ends the
// pass). Waking the pool once per batch rather than once per report lets it
// help at common section sizes. The reports, which let pending messages run
// (and a message may replace the array), come while no worker is in the
// array; so the pool's own poll between the items is held back for the
// batch, which lasts some milliseconds.
void WholePass(TTraceLoopWorkers& workers, std::int32_t units, std::int32_t per, std::int32_t unitValues,
               const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& work,
               const std::function<bool(std::int32_t)>& report) {
  constexpr std::int64_t kBatchValues = std::int64_t{1} << 22;
  const std::int32_t items = (units + per - 1) / per;
  const std::int32_t perBatch = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(kBatchValues / (std::int64_t{per} * std::max(unitValues, 1)), 1, items));
  std::int32_t reported = 0;
  for (std::int32_t firstItem = 0; firstItem < items; firstItem += perBatch) {
    const std::int32_t count = std::min(perBatch, items - firstItem);
    const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t worker) {
      const std::int32_t first = 1 + (firstItem + index) * per;
      work(first, std::min(units, first + per - 1), worker);
    };
    {
      // A message may replace the array the workers are in.
      const THeldTraceLoopBatchPoll held;
      const TTraceLoopWorkers::TStarted running(workers, count, item);
    }
    const std::int32_t done = std::min(units, (firstItem + count) * per);
    while (reported + kReportInterval <= done) {
      reported += kReportInterval;
      if (report(reported)) return;
    }
  }
}

// FFT of every row (the 2nx values of a row are the nx complex values), the
// rows between two reports side by side on the workers.
void RowPass(TFkArray& a, std::int32_t nx, std::int32_t nt, std::int32_t sign, bool zeroNyquist,
             TStatusMemo& memo, const char* text, const char* unit, bool& stop, TTraceLoopWorkers& workers) {
  const float scale = 1.0f / std::sqrt(static_cast<float>(nx));
  const auto report = [&](std::int32_t to) {
    return ReportPass(memo, text + std::to_string(to) + " of " + std::to_string(nt) + unit, stop, a, nx, nt);
  };
  if (workers.Count() > 1) {
    // The pairs (1, 2), (3, 4), ... of the batches below: kReportInterval
    // and nt are even.
    WholePass(
        workers, nt, 16, nx,
        [&](std::int32_t first, std::int32_t last, std::int32_t) {
          for (std::int32_t t = first; t <= last; t += 2)
            TransformRows(a, t, t + 1 <= last ? t + 1 : 0, nx, sign, zeroNyquist, scale);
        },
        report);
    return;
  }
  for (std::int32_t from = 1; from <= nt; from += kReportInterval) {
    const std::int32_t to = std::min(nt, from + kReportInterval - 1);
    for (std::int32_t t = from; t <= to; t += 2)
      TransformRows(a, t, t + 1 <= to ? t + 1 : 0, nx, sign, zeroNyquist, scale);
    if (to % kReportInterval == 0 && report(to)) return;
  }
}

// Column pairs first..first+count-1 (count at most 8) over the rows, taken
// straight from the rows into the eight lanes and written straight back; a
// column of zeros stays as it is. The largest squared complex magnitude
// written.
float TransformEightColumns(TFkArray& a, std::int32_t first, std::int32_t count, std::int32_t nt,
                            std::int32_t sign, bool zeroMean, float scale) {
  TEightSequences& work = EightSequences(nt);
  float* re = work.Re.data();
  float* im = work.Im.data();
  bool used[8] = {};
  for (std::int32_t r = 1; r <= nt; ++r) {
    PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
    const float* row = a.Row(r) + 2 * (first - 1);
    float* lr = re + 8 * static_cast<std::size_t>(r - 1);
    float* li = im + 8 * static_cast<std::size_t>(r - 1);
    for (std::int32_t c = 0; c < 8; ++c) {
      const bool inside = c < count;
      lr[c] = inside ? row[2 * c] : 0.0f;
      li[c] = inside ? row[2 * c + 1] : 0.0f;
      used[c] = used[c] || lr[c] != 0.0f || li[c] != 0.0f;
    }
  }
  bool any = false;
  for (std::int32_t c = 0; c < count; ++c)
    any = any || used[c];
  if (!any) return 0;
  FastComplexFFTEight(re, im, nt, sign);
  if (zeroMean)
    for (std::int32_t c = 0; c < 8; ++c)
      re[c] = im[c] = 0;
  // The largest squared magnitude: its root is the largest magnitude (the
  // root rises with its argument), one root instead of one per value.
  float largestSquare = 0;
  const bool all = count == 8 && used[0] && used[1] && used[2] && used[3] && used[4] && used[5] && used[6] &&
                   used[7];
  for (std::int32_t r = 1; r <= nt; ++r) {
    PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
    float* row = a.Row(r) + 2 * (first - 1);
    const float* lr = re + 8 * static_cast<std::size_t>(r - 1);
    const float* li = im + 8 * static_cast<std::size_t>(r - 1);
    if (all) {
      for (std::int32_t c = 0; c < 8; ++c) {
        const float vr = lr[c] * scale, vi = li[c] * scale;
        largestSquare = std::max(largestSquare, vr * vr + vi * vi);
        row[2 * c] = vr;
        row[2 * c + 1] = vi;
      }
      continue;
    }
    for (std::int32_t c = 0; c < count; ++c) {
      if (!used[c]) continue;
      const float vr = lr[c] * scale, vi = li[c] * scale;
      largestSquare = std::max(largestSquare, vr * vr + vi * vi);
      row[2 * c] = vr;
      row[2 * c + 1] = vi;
    }
  }
  return largestSquare;
}

// Column pairs first..last (at most kColumnBlock) over the rows, eight at a
// time; the largest complex magnitude written.
float TransformColumns(TFkArray& a, std::int32_t first, std::int32_t last, std::int32_t nt, std::int32_t sign,
                       bool zeroMean, float scale) {
  float largestSquare = 0;
  for (std::int32_t c = first; c <= last; c += 8)
    largestSquare = std::max(largestSquare,
                             TransformEightColumns(a, c, std::min(8, last - c + 1), nt, sign, zeroMean, scale));
  return std::sqrt(largestSquare);
}

// FFT of every column pair (over the rows), blocks of them side by side on
// the workers; the largest complex magnitude.
float ColumnPass(TFkArray& a, std::int32_t nx, std::int32_t nt, std::int32_t sign, bool zeroMean,
                 TStatusMemo& memo, const char* text, bool& stop, TTraceLoopWorkers& workers) {
  const float scale = 1.0f / std::sqrt(static_cast<float>(nt));
  const auto report = [&](std::int32_t to) {
    return ReportPass(memo, text + std::to_string(to) + " of " + std::to_string(nx) + " traces", stop, a, nx, nt);
  };
  if (workers.Count() > 1) {
    std::vector<float> largest(static_cast<std::size_t>(workers.Count()), 0.0f);
    WholePass(
        workers, nx, kColumnBlock, nt,
        [&](std::int32_t first, std::int32_t last, std::int32_t w) {
          float& l = largest[static_cast<std::size_t>(w)];
          l = std::max(l, TransformColumns(a, first, last, nt, sign, zeroMean, scale));
        },
        report);
    return *std::max_element(largest.begin(), largest.end());
  }
  float largest = 0;
  for (std::int32_t from = 1; from <= nx; from += kReportInterval) {
    const std::int32_t to = std::min(nx, from + kReportInterval - 1);
    for (std::int32_t first = from; first <= to; first += kColumnBlock)
      largest = std::max(largest, TransformColumns(a, first, std::min(to, first + kColumnBlock - 1), nt, sign,
                                                   zeroMean, scale));
    if (to % kReportInterval == 0 && report(to)) break;
  }
  return largest;
}

// Marks the lanes below count holding a value other than 0; true for any.
bool NonZeroLanes(const float* re, const float* im, std::int32_t count, std::int32_t nt, bool* used) {
  for (std::int32_t c = 0; c < 8; ++c)
    used[c] = false;
  for (std::size_t v = 0; v < 8 * static_cast<std::size_t>(nt); v += 8)
    for (std::int32_t c = 0; c < count; ++c)
      used[c] = used[c] || re[v + c] != 0.0f || im[v + c] != 0.0f;
  bool any = false;
  for (std::int32_t c = 0; c < count; ++c)
    any = any || used[c];
  return any;
}

// Column pairs a block of the mapping sweep takes: four groups of eight
// lanes, so that each visit of a row (each a page further on) reads and
// writes four whole cache lines.
constexpr std::int32_t kMapBlock = 32;

// The forward column transform, the map and the inverse column transform of
// the eight (at most) column pairs of a lane group, in place.  Each step
// keeps the values of its own pass: a column of zeros is left as it is by
// either transform, the forward one zeroes the mean and both scale by
// 1/sqrt(nt).
void MapLaneGroup(float* re, float* im, std::int32_t first, std::int32_t count, std::int32_t nx, std::int32_t nt,
                  const TFkColumnMap& map, float dk, float dt) {
  const float scale = 1.0f / std::sqrt(static_cast<float>(nt));
  const std::size_t values = 8 * static_cast<std::size_t>(nt);
  const auto transform = [&](std::int32_t sign, bool zeroMean) {
    bool used[8];
    if (!NonZeroLanes(re, im, count, nt, used)) return;
    bool skipped[8], anySkipped = false;
    for (std::int32_t c = 0; c < 8; ++c) {
      skipped[c] = c < count && !used[c];
      anySkipped = anySkipped || skipped[c];
    }
    // A column of zeros keeps its zeros as they are (their signs too).
    thread_local std::vector<float> keptRe, keptIm;
    if (anySkipped) {
      keptRe.assign(re, re + values);
      keptIm.assign(im, im + values);
    }
    FastComplexFFTEight(re, im, nt, sign);
    if (zeroMean)
      for (std::int32_t c = 0; c < 8; ++c)
        re[c] = im[c] = 0;
    for (std::size_t v = 0; v < values; ++v) {
      re[v] *= scale;
      im[v] *= scale;
    }
    if (anySkipped)
      for (std::size_t v = 0; v < values; v += 8)
        for (std::int32_t c = 0; c < count; ++c)
          if (skipped[c]) {
            re[v + c] = keptRe[v + c];
            im[v + c] = keptIm[v + c];
          }
  };
  transform(+1, true);
  map(TFkColumnLanes{first, count, nx, nt, dk, dt, re, im});
  transform(-1, false);
}

// The lane groups of up to kMapBlock column pairs from `first`, taken from
// the rows and written back once.
void MapColumnBlock(TFkArray& a, std::int32_t first, std::int32_t count, std::int32_t nx, std::int32_t nt,
                    const TFkColumnMap& map, float dk, float dt) {
  constexpr std::int32_t kGroups = kMapBlock / 8;
  thread_local TEightSequences groups[kGroups];
  const std::int32_t used = (count + 7) / 8;
  const std::size_t values = 8 * static_cast<std::size_t>(nt);
  for (std::int32_t g = 0; g < used; ++g)
    if (groups[g].Re.size() < values) {
      groups[g].Re.resize(values);
      groups[g].Im.resize(values);
    }
  for (std::int32_t r = 1; r <= nt; ++r) {
    PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
    const float* row = a.Row(r) + 2 * (first - 1);
    const std::size_t at = 8 * static_cast<std::size_t>(r - 1);
    for (std::int32_t g = 0; g < used; ++g) {
      float* lr = groups[g].Re.data() + at;
      float* li = groups[g].Im.data() + at;
      const float* part = row + 16 * g;
      const std::int32_t inGroup = std::min(8, count - 8 * g);
      if (inGroup == 8) {
        for (std::int32_t c = 0; c < 8; ++c) {
          lr[c] = part[2 * c];
          li[c] = part[2 * c + 1];
        }
        continue;
      }
      for (std::int32_t c = 0; c < 8; ++c) {
        lr[c] = c < inGroup ? part[2 * c] : 0.0f;
        li[c] = c < inGroup ? part[2 * c + 1] : 0.0f;
      }
    }
  }
  for (std::int32_t g = 0; g < used; ++g)
    MapLaneGroup(groups[g].Re.data(), groups[g].Im.data(), first + 8 * g, std::min(8, count - 8 * g), nx, nt, map,
                 dk, dt);
  for (std::int32_t r = 1; r <= nt; ++r) {
    PrefetchRowPart(a, r + kFkRowsAhead, 2 * first - 1, 2 * count);
    float* row = a.Row(r) + 2 * (first - 1);
    const std::size_t at = 8 * static_cast<std::size_t>(r - 1);
    for (std::int32_t g = 0; g < used; ++g) {
      const float* lr = groups[g].Re.data() + at;
      const float* li = groups[g].Im.data() + at;
      float* part = row + 16 * g;
      const std::int32_t inGroup = std::min(8, count - 8 * g);
      for (std::int32_t c = 0; c < inGroup; ++c) {
        part[2 * c] = lr[c];
        part[2 * c + 1] = li[c];
      }
    }
  }
}

// MapColumnBlock over every column pair, the blocks on the workers; the
// reports are the forward column pass's.
void MapColumnPass(TFkArray& a, std::int32_t nx, std::int32_t nt, const TFkColumnMap& map, float dk, float dt,
                   TStatusMemo& memo, bool& stop, TTraceLoopWorkers& workers) {
  WholePass(
      workers, nx, kMapBlock, nt,
      [&](std::int32_t first, std::int32_t last, std::int32_t) {
        MapColumnBlock(a, first, last - first + 1, nx, nt, map, dk, dt);
      },
      [&](std::int32_t to) {
        return ReportPass(memo, "transform in kx range - no: " + std::to_string(to) + " of " + std::to_string(nx) +
                                    " traces",
                          stop, a, nx, nt);
      });
}

// TransformFkArrayForward on the given workers.
void TransformForward(float& MaxAmplitude, std::int32_t nx, std::int32_t nt, TFkArray& FkWorkArray,
                      TStatusMemo& Memo, bool& Stop, TTraceLoopWorkers& workers) {
  Stop = false;
  MaxAmplitude = 0;
  if (!FitsFkLayout(FkWorkArray, nx, nt)) {
    Stop = true;
    return;
  }
  StartProgress(nx, nt);
  RowPass(FkWorkArray, nx, nt, +1, true, Memo, "transform in frequency range - no: ", " points", Stop,
          workers);
  if (!FitsFkLayout(FkWorkArray, nx, nt)) return;
  MaxAmplitude =
      ColumnPass(FkWorkArray, nx, nt, +1, true, Memo, "transform in kx range - no: ", Stop, workers);
}

// The pages of a fresh array, touched by the workers side by side before
// the reader fills it: the kernel clears a page at its first touch, and the
// reader's first block of traces meets every row.
void TouchFreshPages(TFkArray& a, TTraceLoopWorkers& workers) {
  constexpr std::size_t kPage = 4096 / sizeof(float), kPerItem = 64 * kPage;
  float* values = a.Row(a.Low1());
  const std::size_t size = a.Size();
  const TTraceLoopWorkers::TItem touch = [&](std::int32_t index, std::int32_t) {
    const std::size_t first = static_cast<std::size_t>(index) * kPerItem;
    const std::size_t last = std::min(size, first + kPerItem);
    // The elements are 0 already: a store of 0 changes nothing but the page.
    for (std::size_t k = first; k < last; k += kPage)
      values[k] = 0.0f;
  };
  // A message may replace the array the workers are in.
  const THeldTraceLoopBatchPoll held;
  const TTraceLoopWorkers::TStarted running(workers, static_cast<std::int32_t>((size + kPerItem - 1) / kPerItem),
                                            touch);
}

// TransformFkArrayForward, map and TransformFkArrayInverse with the column
// work of each block in one sweep.
void TransformFkArrayThrough(const TFkColumnMap& map, float dk, float dt, std::int32_t nx, std::int32_t nt,
                             TFkArray& a, TStatusMemo& memo, bool& stop, TTraceLoopWorkers& workers) {
  stop = false;
  if (!FitsFkLayout(a, nx, nt)) {
    stop = true;
    return;
  }
  StartProgress(nx, nt);
  RowPass(a, nx, nt, +1, true, memo, "transform in frequency range - no: ", " points", stop, workers);
  if (stop || !FitsFkLayout(a, nx, nt)) {
    stop = true;
    return;
  }
  MapColumnPass(a, nx, nt, map, dk, dt, memo, stop, workers);
  if (stop || !FitsFkLayout(a, nx, nt)) {
    stop = true;
    return;
  }
  // The bar as the inverse transform leaves it after its column pass.
  StartProgress(nx, nt);
  ProcessingStatus.ProgressBar1.SetPosition(nx / kReportInterval * kReportInterval);
  RowPass(a, nx, nt, -1, false, memo, "transform in time range - no: ", " data points", stop, workers);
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
                            bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode,
                            const TFkColumnMap* ColumnMap) {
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
  TTraceLoopWorkers workers(FkPassWorkerCount(nx, nt));
  if (workers.Count() > 1) TouchFreshPages(FkWorkArray, workers);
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
  if (ColumnMap) {
    MaxAmplitude = 0;
    TransformFkArrayThrough(*ColumnMap, WavenumberIncrement, TimeIncrementOut, nx, nt, FkWorkArray, Memo, Failed,
                            workers);
    return;
  }
  TransformForward(MaxAmplitude, nx, nt, FkWorkArray, Memo, Failed, workers);
}

void SetFkPassParallelThreshold(std::int64_t values) { ParallelThreshold = values; }

std::int32_t FkPassWorkerCount(std::int32_t nx, std::int32_t nt) {
  return static_cast<std::int64_t>(nx) * nt >= ParallelThreshold
             ? std::min(TraceLoopWorkerCount(), kFkPassMaxWorkers)
             : 1;
}

void TransformFkArrayForward(float& MaxAmplitude, std::int32_t& PaddedTraces, std::int32_t& PaddedSamples,
                             TFkArray& FkWorkArray, TStatusMemo& Memo, bool& Stop) {
  TTraceLoopWorkers workers(FkPassWorkerCount(PaddedTraces, PaddedSamples));
  TransformForward(MaxAmplitude, PaddedTraces, PaddedSamples, FkWorkArray, Memo, Stop, workers);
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
