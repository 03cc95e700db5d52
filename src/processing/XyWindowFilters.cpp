/*
 * Filters a section with a window that spans neighbouring traces and samples: mean, difference
 * from the median, median, or the largest or smallest magnitude. XyFilter2D turns the arguments
 * into a plan and checks it before any file is opened, then StreamSection moves a ring of traces
 * along the profile and writes one output trace per position. TXyRowFilter computes that trace
 * from the ring; for the mean it also relies on column sums, which StreamSection must update in
 * step with the traces entering and leaving.
 */
#include "processing/XyWindowFilters.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::int32_t kMaxHalfWidth = 512;
constexpr std::int32_t kMaxSortedCells = 65000;

enum class TXyKind { Average, Median, Subtract, Dilation, Erosion, Sharpen, Unknown };

// The step name has to match exactly; any other spelling gives Unknown, which XyFilter2D refuses.
TXyKind KindOf(const std::string& name) {
  if (name == "average xy-filter") return TXyKind::Average;
  if (name == "median xy-filter") return TXyKind::Median;
  if (name == "subtracting average") return TXyKind::Subtract;
  if (name == "dilation xy-filter") return TXyKind::Dilation;
  if (name == "erosion xy-filter") return TXyKind::Erosion;
  if (name == "sharpen edges xy") return TXyKind::Sharpen;
  return TXyKind::Unknown;
}

// Half extent of a window count: rounded, below 1 counts as 0, an even
// count widened to the next odd one.
std::int32_t HalfExtentOf(float count) { return std::max(platform::Round32(count), 0) / 2; }

std::int32_t RowOfTime(double time) {
  return platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1);
}

// What one run works with, worked out before any file is opened.
struct TXyPlan {
  TXyKind Kind = TXyKind::Unknown;
  std::int32_t G = 0; // half extent in traces
  std::int32_t H = 0; // half extent in samples
  std::int32_t StartRow = 1, EndRow = 1;
  std::int32_t TaperStart = 0, TaperEnd = 0;
  TStructuringElement Element;
};

TXyPlan PlanOf(const TTwoDStepArgs& a) {
  TXyPlan p;
  p.Kind = KindOf(a.StepName);
  switch (p.Kind) {
  // This kind has its second extent in filter value 4 and the times in 2 and 3, unlike the others,
  // because two options carry the taper lengths.
  case TXyKind::Subtract:
    p.G = HalfExtentOf(a.FilterValue1);
    p.H = HalfExtentOf(a.FilterValue4);
    p.StartRow = RowOfTime(a.FilterValue2);
    p.EndRow = RowOfTime(a.FilterValue3);
    p.TaperStart = a.Option2;
    p.TaperEnd = a.Option3;
    break;
  case TXyKind::Dilation:
  case TXyKind::Erosion:
    p.Element = StructuringElementOf(a.Option1);
    p.G = p.H = p.Element.HalfExtent;
    p.StartRow = RowOfTime(a.FilterValue3);
    p.EndRow = RowOfTime(a.FilterValue4);
    break;
  default:
    p.G = HalfExtentOf(a.FilterValue1);
    p.H = HalfExtentOf(a.FilterValue2);
    p.StartRow = RowOfTime(a.FilterValue3);
    p.EndRow = RowOfTime(a.FilterValue4);
    break;
  }
  // A time range given backwards shrinks to the start row alone.
  p.EndRow = std::max(p.EndRow, p.StartRow);
  return p;
}

// The mean works from running sums and collects no cells, so only the width limit applies to it.
bool SortsCells(TXyKind k) { return k != TXyKind::Average; }

// The size checks: false (message shown, stop set) when refused.
bool PlanAccepted(const TXyPlan& p, bool& stop) {
  // Computed in 64 bits, since both extents come from user input. Half extents of 127 give 255 *
  // 255 = 65025 cells and are refused, 126 gives 64009 and passes.
  const std::int64_t cells = static_cast<std::int64_t>(2 * p.G + 1) * (2 * p.H + 1);
  if (SortsCells(p.Kind) && cells > kMaxSortedCells) {
    platform::ShowError("size of xy-range too big (" + std::to_string(kMaxSortedCells) + " allowed)");
    stop = true;
    return false;
  }
  if (p.G > kMaxHalfWidth) {
    platform::ShowError("width of " + std::to_string(p.G) + " too big (" + std::to_string(kMaxHalfWidth) +
                        " allowed)");
    stop = true;
    return false;
  }
  return true;
}

// The filter of one output trace.
class TXyRowFilter {
public:
  TXyRowFilter(const TXyPlan& plan, std::int32_t samples, std::int32_t traces)
      : p_(plan), ns_(samples), n_(traces), columnSum_(static_cast<std::size_t>(samples) + 1, 0.0),
        prefix_(static_cast<std::size_t>(samples) + 1, 0.0) {
    cells_.reserve(static_cast<std::size_t>(2 * plan.G + 1) * (2 * plan.H + 1));
  }

  // The running column sums follow the window: trace entering is added,
  // the trace leaving it subtracted.
  void AddToColumnSums(const float* x, double sign) {
    // Positions beyond either end of the profile come as null and add nothing, so the callers need
    // no edge test.
    if (!x) return;
    for (std::int32_t y = 1; y <= ns_; ++y)
      columnSum_[static_cast<std::size_t>(y)] += sign * x[y];
  }

  // Copies the centre trace whole and then overwrites the rows of the time range, so samples
  // outside that range pass unfiltered. For the mean, the column sums must at this point hold
  // exactly the traces u - G to u + G that exist.
  void Filter(const TTraceRing& w, std::int32_t u, float* out) {
    const float* c = w.Trace(u);
    const std::int32_t first = std::max(p_.StartRow, 1), last = std::min(p_.EndRow, ns_);
    for (std::int32_t y = 1; y <= ns_; ++y)
      out[y] = c[y];
    if (p_.Kind == TXyKind::Average) {
      PrepareRowPrefix();
      AverageRows(u, first, last, out);
      return;
    }
    for (std::int32_t y = first; y <= last; ++y)
      out[y] = FilterRow(w, u, y, c[y]);
  }

private:
  // prefix_[y] is the sum of rows 1 to y, so any row range costs one subtraction, however tall the
  // window. The zero at index 0 serves ranges that start at row 1.
  void PrepareRowPrefix() {
    prefix_[0] = 0.0;
    for (std::int32_t y = 1; y <= ns_; ++y)
      prefix_[static_cast<std::size_t>(y)] =
          prefix_[static_cast<std::size_t>(y - 1)] + columnSum_[static_cast<std::size_t>(y)];
  }

  float FilterRow(const TTraceRing& w, std::int32_t u, std::int32_t y, float c) {
    switch (p_.Kind) {
    case TXyKind::Median:
      return Median(w, u, y);
    case TXyKind::Subtract:
      // What is taken away is the median of the window, not its mean; the taper then blends the
      // difference with the sample itself.
      return Taper(y, c, c - Median(w, u, y));
    case TXyKind::Dilation:
    case TXyKind::Erosion:
      return p_.Element.LineMode ? LineExtreme(w, u, y, c) : Extreme(w, u, y);
    default:
      return 0.0f;
    }
  }

  // The mean of the cells present: the window sum from the row prefix of
  // the column sums, divided by the traces present times the rows present.
  void AverageRows(std::int32_t u, std::int32_t first, std::int32_t last, float* out) const {
    // At the edges only existing cells count. For u = 1, G = 2 and y = 1, H = 2 there are 3 traces
    // and 3 rows, so the sum is divided by 9 and not by 25.
    const double traces = std::min(u + p_.G, n_) - std::max(u - p_.G, 1) + 1;
    const double full = 1.0 / (traces * (2 * p_.H + 1));
    const double* prefix = prefix_.data();
    for (std::int32_t y = first; y <= last; ++y) {
      const std::int32_t y0 = std::max(y - p_.H, 1), y1 = std::min(y + p_.H, ns_);
      const double sum = prefix[y1] - prefix[y0 - 1];
      const double scale = y1 - y0 == 2 * p_.H ? full : 1.0 / (traces * (y1 - y0 + 1));
      out[y] = static_cast<float>(sum * scale);
    }
  }

  // Element (count div 2) + 1 of the sorted cells: for an even count the
  // upper middle value.
  float Median(const TTraceRing& w, std::int32_t u, std::int32_t y) {
    cells_.clear();
    // The rows are clipped to the trace. In a corner with 2 traces of 3 rows there are 6 cells,
    // and index 3, the fourth smallest, is returned. The centre trace is present, so the list is
    // not empty.
    const std::int32_t y0 = std::max(y - p_.H, 1), y1 = std::min(y + p_.H, ns_);
    for (std::int32_t dx = -p_.G; dx <= p_.G; ++dx)
      if (const float* x = w.Trace(u + dx)) cells_.insert(cells_.end(), x + y0, x + y1 + 1);
    auto middle = cells_.begin() + static_cast<std::ptrdiff_t>(cells_.size() / 2);
    // Only the middle element has to be in its sorted place, which is cheaper than a full sort. It
    // reorders the copies in cells_, not the traces.
    std::nth_element(cells_.begin(), middle, cells_.end());
    return *middle;
  }

  // The fade from the unfiltered sample at the start row into the filtered
  // one (and back towards the end row); the factor is 1.5707 as always.
  float Taper(std::int32_t y, float c, float filtered) const {
    // The weight a belongs to the unfiltered sample. At the start row it is 1; with a taper of 10,
    // five rows further it is cos(0.785) = 0.707, leaving 0.293 for the filtered value. Where both
    // tapers overlap, the start taper applies.
    float a = 0;
    if (p_.TaperStart >= 1 && y < p_.StartRow + p_.TaperStart)
      a = static_cast<float>(std::cos(static_cast<double>(y - p_.StartRow) / p_.TaperStart * 1.5707));
    else if (p_.TaperEnd >= 1 && y > p_.EndRow - p_.TaperEnd)
      a = static_cast<float>(std::cos(static_cast<double>(p_.EndRow - y) / p_.TaperEnd * 1.5707));
    else
      return filtered;
    return a * c + (1 - a) * filtered;
  }

  bool Dilating() const { return p_.Kind == TXyKind::Dilation; }

  // The element cell of largest (dilation) or smallest (erosion)
  // magnitude, the first collected on ties, with its sign.
  float Extreme(const TTraceRing& w, std::int32_t u, std::int32_t y) const {
    bool any = false;
    float best = 0;
    for (std::int32_t dx = -p_.G; dx <= p_.G; ++dx) {
      const float* x = w.Trace(u + dx);
      if (!x) continue;
      for (std::int32_t dy = -p_.H; dy <= p_.H; ++dy) {
        // The radius cuts the corners of the square: half extent 1 with radius 1 leaves 5 cells,
        // with radius 2 all 9.
        if (std::abs(dx) + std::abs(dy) > p_.Element.Radius) continue;
        const std::int32_t row = y + dy;
        if (row < 1 || row > ns_) continue;
        const float v = x[row];
        // The first cell found is taken without comparison; otherwise the initial 0 would win
        // every erosion.
        if (!any || (Dilating() ? std::fabs(v) > std::fabs(best) : std::fabs(v) < std::fabs(best))) best = v;
        any = true;
      }
    }
    return best;
  }

  // A centre in a valley (dilation) or on a ridge (erosion) between two
  // opposite neighbours takes the most extreme such neighbour.
  float LineExtreme(const TTraceRing& w, std::int32_t u, std::int32_t y, float c) const {
    // Starts from the centre, which stays if no pair qualifies. In a dilation, a centre of 1
    // between 3 and 2 becomes 3, but between 3 and 0.5 it stays 1. Both directions of a pair are
    // visited, so the more extreme side is found whichever comes first.
    float v = c;
    const float ac = std::fabs(c);
    for (std::int32_t dx = -p_.G; dx <= p_.G; ++dx)
      for (std::int32_t dy = -p_.H; dy <= p_.H; ++dy) {
        if (std::abs(dx) + std::abs(dy) > p_.Element.Radius) continue;
        const std::int32_t row = y + dy, opposite = y - dy;
        if (row < 1 || row > ns_ || opposite < 1 || opposite > ns_) continue;
        const float n = w.TraceOrZeros(u + dx)[row];
        const float o = w.TraceOrZeros(u - dx)[opposite];
        const float an = std::fabs(n), ao = std::fabs(o);
        if (Dilating() ? (an > ac && ao > ac && an > std::fabs(v))
                       : (an < ac && ao < ac && an < std::fabs(v)))
          v = n;
      }
    return v;
  }

  // Held by reference, so the plan must outlive the filter.
  const TXyPlan& p_;
  std::int32_t ns_, n_;
  std::vector<double> columnSum_;
  std::vector<double> prefix_;
  // Scratch for Median, kept as a member so that its memory is reused from sample to sample.
  std::vector<float> cells_;
};

void StreamSection(TTwoDStepArgs& a, const TXyPlan& plan, TTraceRing& window, TTwoDStepFiles& files) {
  bool& stop = a.Cancel;
  const std::int32_t n = Header.TraceCount, ns = files.InputSamples;
  TXyRowFilter filter(plan, ns, n);
  TSampleArray out{};
  std::int32_t read = 0;
  // Fills the right half of the window for trace 1. With G = 2 traces 1 to 3 are read; after each
  // output trace one more follows until the profile ends.
  for (; read < std::min(plan.G + 1, n); ++read) {
    if (!window.Read(files, read + 1, stop)) return;
    filter.AddToColumnSums(window.Trace(read + 1), 1.0);
  }
  for (std::int32_t u = 1; u <= n; ++u) {
    filter.Filter(window, u, out.data());
    // Reading runs up to G traces ahead of u, so the header of trace u has to be brought back
    // before the write.
    window.UseHeaderOf(u, u);
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, ns, ns, out.data());
    if (stop) return;
    // The leaving trace is subtracted before the next Read, which may reuse its place in the ring.
    // With G = 2, trace 1 leaves after u = 3 and trace 6 enters, giving 2 to 6 for u = 4.
    filter.AddToColumnSums(window.Trace(u - plan.G), -1.0);
    if (read < n) {
      if (!window.Read(files, ++read, stop)) return;
      filter.AddToColumnSums(window.Trace(read), 1.0);
    }
  }
}

} // namespace

// Options 1 to 5 give elements of 5, 9, 13, 25 and 37 cells; option 0 selects the test of opposite
// neighbours. Any other option leaves the centre cell alone, so the samples come out unchanged.
TStructuringElement StructuringElementOf(std::int32_t option) {
  switch (option) {
  case 0:
    return {1, 1, true};
  case 1:
    return {1, 1, false};
  case 2:
    return {1, 2, false};
  case 3:
    return {2, 2, false};
  case 4:
    return {2, 4, false};
  case 5:
    return {3, 4, false};
  default:
    return {0, 1, false};
  }
}

void XyFilter2D(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  // RowOfTime divides by the increment, so this test has to come before PlanOf.
  if (!(Header.TimeIncrement > 0)) return;
  if (KindOf(a.StepName) == TXyKind::Sharpen || KindOf(a.StepName) == TXyKind::Unknown) {
    // No rule says what it should compute: no output rather than zeros.
    platform::ShowError("processing step " + a.StepName + " not available");
    stop = true;
    return;
  }
  if (RefuseOutputOverInput(stop)) return;
  if (a.FilterValue1 < 0) {
    a.FilterValue1 = 0;
    StepGlobals.StepFilterValue1 = 0;
  }
  const TXyPlan plan = PlanOf(a);
  // The size check and the allocation of the ring come before the files are opened, so a refusal
  // here leaves no output to clean up.
  if (!PlanAccepted(plan, stop)) return;
  TTraceRing window(plan.G, InputSampleCount(), Header.TraceCount);
  if (!window.Allocate(stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  StreamSection(a, plan, window, files);
  RecordAppliedStep(a);
  CommitStepOutput(files);
}

void AddXyWindowFilterRoutines(TTwoDRoutineTable& table) { table.Routines["XyFilter2D"] = XyFilter2D; }
