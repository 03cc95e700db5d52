// The single chart window's numbers: which caller opened it, the y range of
// a trace-header column, the mouse read-out, and the two edits of a column
// the user makes with the mouse (an interpolation or a block shift between
// two clicked points, and a running-mean smoothing of the shown range).
// Trace s sits at x = (s - 1) * traceIncrement; the column holds one value
// per trace, element 0 for trace 1.
#pragma once
#include <functional>
#include <string>
#include <vector>

// 0 a trace-header column (the table's "view graph"), 1 CMP coverage, 2 the
// velocity-depth curve of the pick save.
enum class TSingleChartMode { TraceHeaderColumn = 0, CmpCoverage = 1, VelocityDepth = 2 };

// The trace-header table as the chart sees it in mode 0. The table fills
// Values from its column before it opens the chart; the chart writes its
// edits back cell by cell.
struct TSingleChartTable {
  int Column = 0;
  std::string ColumnTitle;
  std::vector<double> Values;
  // The table's "smooth shot coord." check box: edits of "rec.-z" (7) go to
  // "shot-z" (4) as well.
  bool SmoothShotCoordinates = false;
  std::function<void(int row, int column, const std::string& text)> SetCell;
  // Releases the table's "view graph" button.
  std::function<void()> ReleaseViewColumn;
};

inline TSingleChartTable SingleChartTable;

struct TValueRange {
  double Low = 0;
  double High = 0;
};

// Smallest and largest value; an all-equal column gets high := low * 1.0001.
TValueRange ColumnRange(const std::vector<double>& values);

// The read-out at chart point (x, y): "x: .. y: .." in modes 1 and 2,
// "trace n x: .. y: .." in mode 0, n rounded from x (0 without increment).
std::string SingleChartReadout(TSingleChartMode mode, double x, double y, double traceIncrement);

// The trace a click at x falls on (truncated), clamped to 1..traceCount.
int ClickedTrace(double x, double traceIncrement, int traceCount);

struct TChartPoint {
  double X = 0;
  double Y = 0;
};

// Traces first..last (1-based) changed by an edit; empty when last < first.
struct TTraceSpan {
  int First = 1;
  int Last = 0;
  bool Empty() const { return Last < First; }
};

// Between the clicked points: each value += shift (block shift) or the
// straight line from first.Y to second.Y. Both clicks on one trace give
// that trace second.Y.
TTraceSpan InterpolateColumn(std::vector<double>& values, double traceIncrement, const TChartPoint& first,
                             const TChartPoint& second, bool blockShift, double shift);

// Running mean of 2 * (factor / 2) + 1 values over the traces of the shown x
// range, in place and in increasing order, with the ends extrapolated
// linearly when the half window exceeds 1. Nothing happens (empty span) when
// the column or the shown range is shorter than the window.
TTraceSpan SmoothColumn(std::vector<double>& values, int factor, double rangeLow, double rangeHigh,
                        double traceIncrement);

// Writes values first..last of the column into the table as the chart does
// (general format, 12 digits; "rec.-z" also into "shot-z").
void WriteColumnToTable(const TSingleChartTable& table, const TTraceSpan& span);
