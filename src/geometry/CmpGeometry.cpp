/*
 * Reads the shot, receiver and midpoint coordinates of a profile into parallel arrays and derives
 * offsets and sort numbers from them. Trace numbers are one-based outside and become index n - 1
 * inside. Reading gathers the headers first, then sizes the arrays, fills them and computes the
 * offsets; numbering is a separate step that needs coordinates and offsets in place. It runs the
 * same binning over four descriptions, one each for shots, receivers, midpoints and offsets. Both
 * long steps report to the shared processing status and clear its cancel flag before and after
 * their work.
 */
#include "geometry/CmpGeometry.h"

#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

namespace {

// Distance between the smallest and largest value. An empty list has no element to dereference and
// counts as 0.
double Spread(const std::vector<double>& v) {
  if (v.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return std::fabs(*hi - *lo);
}

// One kind of number: the coordinates that decide it and whether a trace
// joins the bin of the trace found first.
struct TNumbering {
  // Main is the coordinate that orders the traces. Other is null for offsets, which have one
  // dimension only; the passes then hand Joins a 0 in its place.
  const std::vector<double>* Main;
  const std::vector<double>* Other;
  std::vector<std::int32_t>* Numbers;
  TSortNumberRange* Range;
  bool (*Joins)(double dMain, double dOther, double bin);
  double Bin;
  // Number for the next bin to open. A trace number of 0 means still lacking, so counting has to
  // start at 1.
  std::int32_t Next = 1;
};

// Shots and receivers join only on exactly equal coordinates; the bin is ignored here, yet its 0
// still ends the scan in NumberInOrder at the first larger main coordinate.
bool Equal(double dMain, double dOther, double) { return dMain == 0 && dOther == 0; }
bool WithinDistance(double dMain, double dOther, double bin) { return std::hypot(dMain, dOther) <= bin; }
bool WithinOffset(double dMain, double, double bin) { return std::fabs(dMain) <= bin; }

// Decides between the two passes. A NaN compares false with everything, which would break the
// strict ordering std::sort demands; a NaN bin is sent to the rounds as well, while an infinite
// one may still be sorted.
bool AllFinite(const TNumbering& k) {
  const auto finite = [](double v) { return std::isfinite(v); };
  return std::all_of(k.Main->begin(), k.Main->end(), finite) &&
         (!k.Other || std::all_of(k.Other->begin(), k.Other->end(), finite)) && !std::isnan(k.Bin);
}

// The rounds as they are: one bin per round, the lacking trace with the
// smallest main coordinate (a later equal one wins) opening it. Kept for
// coordinates that do not order (not finite), where the pass below cannot
// sort them.
void NumberByRounds(TNumbering& k) {
  std::vector<std::int32_t>& numbers = *k.Numbers;
  const std::size_t n = numbers.size();
  // Each round scans all traces twice, so the cost grows with the number of bins times the number
  // of traces. A round without a trace left to number ends the work.
  for (std::size_t round = 0; round < n; ++round) {
    std::size_t found = n;
    for (std::size_t i = 0; i < n; ++i)
      if (numbers[i] == 0 && (found == n || (*k.Main)[i] <= (*k.Main)[found])) found = i;
    if (found == n) return;
    const double m = (*k.Main)[found], o = k.Other ? (*k.Other)[found] : 0;
    // Stays false when the opening trace fails its own test, as with a NaN coordinate, whose
    // difference from itself is NaN again. The traces still lacking a number then keep 0.
    bool given = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (numbers[i] != 0) continue;
      if (k.Joins((*k.Main)[i] - m, k.Other ? (*k.Other)[i] - o : 0, k.Bin)) {
        numbers[i] = k.Next;
        given = true;
      }
    }
    if (!given) return; // the same trace would open every further round
    k.Range->Highest = k.Next++;
  }
}

// The same numbers in one pass: in the order of ascending main coordinate
// (equal ones the later trace first) the first trace still lacking a number
// is the one a round finds, and only traces within the bin along the main
// axis can join it (the distance is never below its main part).
bool NumberInOrder(TNumbering& k, std::size_t& reported, std::size_t step, bool withProgress) {
  std::vector<std::int32_t>& numbers = *k.Numbers;
  const std::vector<double>& main = *k.Main;
  const std::size_t n = numbers.size();
  std::vector<std::int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Main coordinates 5, 0, 5 give the index order 1, 2, 0. Breaking ties by index also leaves no
  // two elements equivalent, so the result does not depend on how std::sort treats equal ones.
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return main[static_cast<std::size_t>(a)] < main[static_cast<std::size_t>(b)] ||
           (main[static_cast<std::size_t>(a)] == main[static_cast<std::size_t>(b)] && a > b);
  });
  // p only moves forward: a number once given is never taken back, so everything before p is done.
  std::size_t p = 0, bins = 0;
  while (true) {
    while (p < n && numbers[static_cast<std::size_t>(order[p])] != 0)
      ++p;
    if (p == n) return true;
    const auto found = static_cast<std::size_t>(order[p]);
    const double m = main[found], o = k.Other ? (*k.Other)[found] : 0;
    bool given = false;
    // Reach is measured from the trace that opened the bin, not from the last one that joined. On
    // one line, midpoints 0, 1, 2, 3 with bin 1 give the numbers 1, 1, 2, 2. A trace near enough
    // along the main axis but too far sideways keeps 0 and is met again when p reaches it.
    for (std::size_t j = p; j < n; ++j) {
      const auto i = static_cast<std::size_t>(order[j]);
      if (!(main[i] - m <= k.Bin) && j > p) break;
      if (numbers[i] != 0) continue;
      if (k.Joins(main[i] - m, k.Other ? (*k.Other)[i] - o : 0, k.Bin)) {
        numbers[i] = k.Next;
        given = true;
      }
    }
    // Coordinates are finite here, so the opening trace differs from itself by 0 and is refused
    // only by a negative bin. No further bin could open either.
    if (!given) return true;
    k.Range->Highest = k.Next++;
    // Counts opened bins, not traces: 5000 traces give a step of 200, so Cancel is heard at every
    // 200th new bin of a kind.
    if (withProgress && ++bins % step == 0) {
      reported += step;
      if (ProcessingStatus.ReportProgress("processing trace no: " + std::to_string(reported) + " of " +
                                          std::to_string(n) + " ensembles"))
        return false;
    }
  }
}

} // namespace

// Drops the old geometry before measuring and allocating, so both are never held together. A
// negative count is taken as 0 and succeeds with empty arrays.
bool AllocGeometryArrays(TCmpGeometry& g, std::int32_t traces) {
  FreeGeometryArrays(g);
  const auto n = static_cast<std::size_t>(std::max(traces, 0));
  // Nine coordinate columns, six number columns and the ensemble list.
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(n) * (9 * sizeof(double) + 6 * sizeof(std::int32_t) + sizeof(TEnsembleEntry));
  try {
    // Throwing sends a refusal through the same cleanup as a failing allocation. With 8-byte
    // doubles a trace costs 72 + 24 + 20 = 116 bytes, so a million traces ask for about 116 MB.
    if (!platform::FitsInPhysicalMemory(bytes)) throw std::bad_alloc();
    for (auto* v : {&g.ShotX, &g.ShotY, &g.ReceiverX, &g.ReceiverY, &g.CmpX, &g.CmpY, &g.Distances, &g.Offsets,
                    &g.Positions})
      v->assign(n, 0.0);
    for (auto* v : {&g.ShotNumbers, &g.ReceiverNumbers, &g.CmpNumbers, &g.OffsetNumbers, &g.TraceHeaderIntegers,
                    &g.SortedTraceMap})
      v->assign(n, 0);
    // Only reserved, so the list starts empty but has room for an ensemble as large as the whole
    // profile.
    g.EnsembleList.reserve(n);
  } catch (const std::bad_alloc&) {
    FreeGeometryArrays(g);
    platform::ShowError("out of memory");
    return false;
  }
  return true;
}

// Assigning a fresh object also resets the file name, the number ranges and the changed flag, not
// just the arrays.
void FreeGeometryArrays(TCmpGeometry& g) { g = TCmpGeometry{}; }

bool ReadGeometryFromTraceHeaders(const std::string& dataFile, TCmpGeometry& g, bool* handled) {
  g = TCmpGeometry{};
  if (handled) *handled = false;
  ReadParameterFileOfDataFile(dataFile);
  platform::TBinaryFile in;
  in.Assign(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    return false;
  }
  const std::int32_t n = std::max(Header.TraceCount, 0);
  auto& status = ProcessingStatus;
  status.CancelRequested = false;
  status.Memo1.Clear();
  status.Memo1.Add("geometry is read in from trace headers");
  status.Memo1.Add("from nr. 1 to " + std::to_string(n) + " - please wait");
  status.Memo1.Add("");
  status.Memo1.Add("");
  status.StatusMemoLine = 4;
  status.ProgressBar1.SetMax(n);
  status.ProgressBar1.SetStep(1000);
  status.Show();
  std::vector<TTraceHeaderRecord> headers;
  bool stopped = false;
  try {
    // The first reservation stops at 1,048,576 headers, so a huge count in the header does not
    // claim memory before any record is read. Longer profiles grow as they are read.
    headers.reserve(static_cast<std::size_t>(std::min(n, 1 << 20)));
    for (std::int32_t i = 1; i <= n; ++i) {
      ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      if (TraceIo.TraceReadShort) break;
      headers.push_back(TraceIo.TraceHeader());
      if (i % 1000 == 0 && status.ReportProgress("reading trace no: " + std::to_string(i) + " of " +
                                                 std::to_string(n) + " ensembles")) {
        // Remembered apart from a short read: both leave fewer than n headers, but only the short
        // read may raise the message about missing traces.
        stopped = true;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    in.Close();
    in.IOResult();
    status.Close();
    platform::ShowError("out of memory");
    if (handled) *handled = true;
    return false;
  }
  in.Close();
  in.IOResult();
  status.Close();
  status.CancelRequested = false;
  // A file cut short (its header counts more traces than it holds whole
  // records for) has no geometry for its last traces: the index file and
  // every number array are sized by the header's count, so it is refused
  // rather than taken as the shorter profile.
  if (!stopped && static_cast<std::int64_t>(headers.size()) < n) {
    platform::ShowError("datafile " + dataFile + " holds only " + std::to_string(headers.size()) + " of its " +
                        std::to_string(n) + " traces");
    if (handled) *handled = true;
    return false;
  }
  // After Cancel the allocation is skipped by the short circuit and g is still the empty geometry
  // set at the start.
  if (stopped || !AllocGeometryArrays(g, static_cast<std::int32_t>(headers.size()))) {
    if (handled) *handled = true;
    return false;
  }
  // Has to follow the allocation, which resets the whole structure including this name.
  g.DataFile = dataFile;
  bool midpoints = false;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const TTraceHeaderRecord& h = headers[i];
    StoreCmpGeometryTrace(g, static_cast<std::int32_t>(i + 1), h);
    g.TraceHeaderIntegers[i] = h.FieldRecordNumber;
    // With a start of 10 and an increment of 0.5 the third trace (i = 2) lies at 2 x 0.5 + 10 =
    // 11.
    g.Positions[i] = static_cast<double>(i) * Header.TraceIncrement + ProfileRange.ProfileStart;
    // A single midpoint coordinate other than 0 keeps the stored midpoints of the whole file,
    // zeros included.
    midpoints = midpoints || h.CmpX != 0 || h.CmpY != 0;
  }
  // A file without midpoints gets those of its shots and receivers.
  if (!midpoints)
    for (std::size_t i = 0; i < headers.size(); ++i) {
      g.CmpX[i] = (g.ShotX[i] + g.ReceiverX[i]) / 2;
      g.CmpY[i] = (g.ShotY[i] + g.ReceiverY[i]) / 2;
    }
  ComputeGeometryOffsets(g);
  return true;
}

void ComputeGeometryOffsets(TCmpGeometry& g) {
  g.Offsets.resize(g.ShotX.size());
  for (std::size_t i = 0; i < g.ShotX.size(); ++i)
    g.Offsets[i] = std::hypot(g.ReceiverX[i] - g.ShotX[i], g.ReceiverY[i] - g.ShotY[i]);
}

bool CreateCmpSortNumbers(TCmpGeometry& g, double cmpBin, double offsetBin, bool withProgress) {
  const std::size_t n = g.ShotX.size();
  for (auto* v : {&g.ShotNumbers, &g.ReceiverNumbers, &g.CmpNumbers, &g.OffsetNumbers})
    v->assign(n, 0);
  g.ShotRange = g.ReceiverRange = g.CmpRange = g.OffsetRange = TSortNumberRange{};
  // Equal spreads stay with x. Shots spread 50 along y and 2 along x are ordered by y, and the
  // midpoints follow that same choice below.
  const bool shotsAlongY = Spread(g.ShotY) > Spread(g.ShotX);
  const bool receiversAlongY = Spread(g.ReceiverY) > Spread(g.ReceiverX);
  // The order matters on Cancel: kinds not yet reached keep all numbers 0 and the empty range 1 to
  // 0.
  TNumbering kinds[] = {
      {shotsAlongY ? &g.ShotY : &g.ShotX, shotsAlongY ? &g.ShotX : &g.ShotY, &g.ShotNumbers, &g.ShotRange,
       Equal, 0},
      {receiversAlongY ? &g.ReceiverY : &g.ReceiverX, receiversAlongY ? &g.ReceiverX : &g.ReceiverY,
       &g.ReceiverNumbers, &g.ReceiverRange, Equal, 0},
      {shotsAlongY ? &g.CmpY : &g.CmpX, shotsAlongY ? &g.CmpX : &g.CmpY, &g.CmpNumbers, &g.CmpRange,
       WithinDistance, cmpBin},
      {&g.Offsets, nullptr, &g.OffsetNumbers, &g.OffsetRange, WithinOffset, offsetBin},
  };
  const std::size_t step = n <= 1000 ? 500 : n > 10000 ? 50 : 200;
  if (withProgress) {
    ProcessingStatus.CancelRequested = false;
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.Memo1.Add("CMP-sorting numbers are created");
    ProcessingStatus.Memo1.Add("from nr. 1 to " + std::to_string(n) + " - please wait");
    ProcessingStatus.Memo1.Add("");
    ProcessingStatus.Memo1.Add("");
    ProcessingStatus.StatusMemoLine = 4;
    ProcessingStatus.ProgressBar1.SetMax(static_cast<std::int32_t>(n));
    ProcessingStatus.ProgressBar1.SetStep(static_cast<std::int32_t>(step));
    ProcessingStatus.Show();
  }
  bool done = true;
  std::size_t reported = 0;
  for (TNumbering& k : kinds) {
    if (!AllFinite(k)) {
      NumberByRounds(k);
    } else if (!NumberInOrder(k, reported, step, withProgress)) {
      // Leaves the loop instead of returning, so that the window is still closed and the cancel
      // flag cleared below.
      done = false;
      break;
    }
    // Each kind ends at a point where Cancel is heard, however few traces.
    if (withProgress && ProcessingStatus.ReportProgress("processing trace no: " + std::to_string(n) + " of " +
                                                        std::to_string(n) + " ensembles")) {
      done = false;
      break;
    }
  }
  if (withProgress) {
    ProcessingStatus.Close();
    ProcessingStatus.CancelRequested = false;
  }
  return done;
}
void LoadCmpGeometryTrace(const TCmpGeometry& g, std::int32_t n, TTraceHeaderRecord& h) {
  if (n < 1 || n > g.Count()) return;
  const auto i = static_cast<std::size_t>(n - 1);
  h.ShotX = g.ShotX[i];
  h.ShotY = g.ShotY[i];
  h.ReceiverX = g.ReceiverX[i];
  h.ReceiverY = g.ReceiverY[i];
  h.CmpX = g.CmpX[i];
  h.CmpY = g.CmpY[i];
  h.Distance = g.Distances[i];
}

// Offsets, sort numbers and GeometryChanged are left alone. After an edit the offsets must be
// computed again before the traces are renumbered, because the offset numbers are built from them.
void StoreCmpGeometryTrace(TCmpGeometry& g, std::int32_t n, const TTraceHeaderRecord& h) {
  if (n < 1 || n > g.Count()) return;
  const auto i = static_cast<std::size_t>(n - 1);
  g.ShotX[i] = h.ShotX;
  g.ShotY[i] = h.ShotY;
  g.ReceiverX[i] = h.ReceiverX;
  g.ReceiverY[i] = h.ReceiverY;
  g.CmpX[i] = h.CmpX;
  g.CmpY[i] = h.CmpY;
  g.Distances[i] = h.Distance;
}
