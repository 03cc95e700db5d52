/*
 * Does the arithmetic behind the single chart: value range, read-out, and the two edits of a
 * column. An edit turns chart x positions into trace numbers through ClickedTrace, changes the
 * caller's values in place and returns the span it touched. WriteColumnToTable then takes such a
 * span and sends just those rows to the table, reading them from the table's own Values.
 */
#include "analysis2d/SingleChart.h"

#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::string G7(double v) { return platform::FormatGeneral(v, 7); }

// A trace index from an x position; an increment of 0 puts everything on
// the first trace instead of dividing by it.
int TruncTrace(double x, double traceIncrement) {
  if (traceIncrement == 0) return 1;
  // The limit is applied in 64 bits, so a huge x cannot overflow the cast to int.
  return static_cast<int>(
      std::clamp<std::int64_t>(platform::Trunc(x / traceIncrement) + 1, -1000000000, 1000000000));
}

// A count of 0 still gives trace 1, so callers check for an empty column first.
int Clamp(int s, int count) { return std::clamp(s, 1, std::max(1, count)); }

} // namespace

TValueRange ColumnRange(const std::vector<double>& values) {
  if (values.empty()) return {};
  TValueRange r{values.front(), values.front()};
  for (double v : values) {
    r.Low = std::min(r.Low, v);
    r.High = std::max(r.High, v);
  }
  if (r.High <= r.Low) r.High = r.Low * 1.0001;
  return r;
}

std::string SingleChartReadout(TSingleChartMode mode, double x, double y, double traceIncrement) {
  if (mode != TSingleChartMode::TraceHeaderColumn) return "x: " + G7(x) + "   y: " + G7(y);
  long long n = 0;
  // Rounds where a click truncates: at x = 2.6 with increment 1 the read-out says trace 4, while
  // ClickedTrace gives 3.
  if (traceIncrement != 0) n = platform::Round(x / traceIncrement) + 1;
  return "trace " + std::to_string(n) + " x: " + G7(x) + " y: " + G7(y);
}

int ClickedTrace(double x, double traceIncrement, int traceCount) {
  return Clamp(TruncTrace(x, traceIncrement), traceCount);
}

TTraceSpan InterpolateColumn(std::vector<double>& values, double traceIncrement, const TChartPoint& first,
                             const TChartPoint& second, bool blockShift, double shift) {
  const int count = static_cast<int>(values.size());
  if (count == 0) return {};
  const int q = ClickedTrace(first.X, traceIncrement, count);
  const int r = ClickedTrace(second.X, traceIncrement, count);
  // If the second click lies left of the first, q > r: nothing changes and the returned span is
  // empty. Otherwise, for traces 3 to 5 with Y from 10 to 20, trace 4 gets 10 * 1 / 2 + 10 = 15.
  // The test r == q avoids a division by zero.
  for (int s = q; s <= r; ++s) {
    double& v = values[static_cast<std::size_t>(s - 1)];
    if (blockShift)
      v += shift;
    else
      v = r == q ? second.Y : (second.Y - first.Y) * (s - q) / (r - q) + first.Y;
  }
  return {q, r};
}

TTraceSpan SmoothColumn(std::vector<double>& values, int factor, double rangeLow, double rangeHigh,
                        double traceIncrement) {
  const int count = static_cast<int>(values.size());
  // Factors 4 and 5 both give h = 2 and a window of 5 values.
  const int h = std::max(0, factor / 2);
  const int window = 2 * h + 1;
  if (count < window) return {};
  const int q = ClickedTrace(rangeLow, traceIncrement, count);
  const int r = ClickedTrace(rangeHigh, traceIncrement, count);
  if (r - q + 1 < window) return {};
  const auto v = [&values](int s) -> double& { return values[static_cast<std::size_t>(s - 1)]; };
  for (int s = q + h; s <= r - h; ++s) {
    double sum = 0;
    for (int k = s - h; k <= s + h; ++k)
      sum += v(k);
    // Stored at once, so the windows of the following traces already contain this smoothed value.
    v(s) = sum / window;
  }
  // With h = 1 the slope would divide by zero, so the one trace at each end keeps its value.
  if (h > 1) {
    const double front = (v(q + h) - v(q + 2 * h - 1)) / (h - 1);
    for (int s = q + h - 1; s >= q; --s)
      v(s) = v(s + 1) + front;
    const double end = (v(r - h) - v(r - 2 * h + 1)) / (h - 1);
    for (int s = r - h + 1; s <= r; ++s)
      v(s) = v(s - 1) + end;
  }
  return {q, r};
}

void WriteColumnToTable(const TSingleChartTable& table, const TTraceSpan& span) {
  if (!table.SetCell) return;
  for (int s = span.First; s <= span.Last; ++s) {
    const std::string text = platform::FormatGeneral(table.Values[static_cast<std::size_t>(s - 1)], 12);
    table.SetCell(s, table.Column, text);
    if (table.Column == 7 && table.SmoothShotCoordinates) table.SetCell(s, 4, text);
  }
}
