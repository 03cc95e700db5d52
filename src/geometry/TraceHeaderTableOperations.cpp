/*
 * Reads table cells as numbers, computes in double and writes texts back into the same rows. Value
 * parses a cell, Set formats one, and At reaches the text itself for cells that can move without
 * being parsed. LastTraceRow sets the lower end for the operations that walk the table, which
 * keeps them off the filler rows. The row list from CheckReceiverBreakouts can go to
 * RepairSingleBreakouts or InterpolateListedRows, and ParseRowList turns a typed text into a list
 * of the same form.
 */
#include "geometry/TraceHeaderTableOperations.h"

#include "base/NumberText.h"
#include "base/NumericRoutines.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace {

enum : int { kShotX = 2, kShotY = 3, kShotZ = 4, kRecX = 5, kRecY = 6, kRecZ = 7 };

std::string& At(TTraceHeaderTable& t, int row, int column) {
  return t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// A filler cell holds one blank, which is passed on as an empty text, so both kinds of empty cell
// read alike here. StrictTableCell is the reader that refuses them.
double Value(const TTraceHeaderTable& t, int row, int column) {
  std::string s = t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  if (s == " ") s.clear();
  return static_cast<double>(TextToExtended(s));
}

void Set(TTraceHeaderTable& t, int row, int column, double v) {
  At(t, row, column) = platform::FormatGeneral(v, 12);
}

void SwapColumns(TTraceHeaderTable& t, int a, int b) {
  for (int r = 1; r <= LastTraceRow(t); ++r)
    std::swap(At(t, r, a), At(t, r, b));
}

// Four points fix a projective transform only when no three of them lie on
// one line (two equal points included).
bool ThreeOnALine(const TFourPoints& x, const TFourPoints& y) {
  double scale = 0;
  for (std::size_t k = 0; k < 4; ++k)
    scale = std::max({scale, std::fabs(x[k] - x[0]), std::fabs(y[k] - y[0])});
  if (scale == 0) return true;
  const std::size_t triples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (const auto& t : triples) {
    // Twice the signed area of the triangle, 0 when its corners lie on one line. The limit grows
    // with scale squared as the area does: for scale 100 it is 1e-12 * 10000 = 1e-8.
    const double cross =
        (x[t[1]] - x[t[0]]) * (y[t[2]] - y[t[0]]) - (y[t[1]] - y[t[0]]) * (x[t[2]] - x[t[0]]);
    if (std::fabs(cross) <= 1e-12 * scale * scale) return true;
  }
  return false;
}

} // namespace

// Searched from the bottom, so a blank trace number between two filled rows does not end the table
// early. Without any rows the loop does not run and the result is 0.
int LastTraceRow(const TTraceHeaderTable& t) {
  for (int r = t.RowCount() - 1; r >= 1; --r)
    if (t.Cells[static_cast<std::size_t>(r)][0] != " ") return r;
  return 0;
}

// Entry r of dx and dy is the step from row r - 1 to row r, with a separate limit for each axis.
// Receiver x of 0, 1, 2, 50, 4, 5 gives the steps 1, 1, 48, 46, 1 with mean 19.4. At factor 2 the
// limit is 38.8, so row 4 is recorded, and the step back at row 5 closes the breakout without
// being recorded.
TBreakoutCheck CheckReceiverBreakouts(const TTraceHeaderTable& t, double factor) {
  TBreakoutCheck result;
  const int last = LastTraceRow(t);
  if (last < 2) return result;
  std::vector<double> dx(static_cast<std::size_t>(last) + 1), dy(dx.size());
  double sumX = 0, sumY = 0;
  for (int r = 2; r <= last; ++r) {
    dx[static_cast<std::size_t>(r)] = std::fabs(Value(t, r, kRecX) - Value(t, r - 1, kRecX));
    dy[static_cast<std::size_t>(r)] = std::fabs(Value(t, r, kRecY) - Value(t, r - 1, kRecY));
    sumX += dx[static_cast<std::size_t>(r)];
    sumY += dy[static_cast<std::size_t>(r)];
  }
  const double limitX = factor * sumX / (last - 1), limitY = factor * sumY / (last - 1);
  bool inside = false;
  for (int r = 2; r <= last && result.Rows.size() < 64999; ++r) {
    const double x = dx[static_cast<std::size_t>(r)], y = dy[static_cast<std::size_t>(r)];
    if (!inside) {
      if (x > limitX || y > limitY) {
        result.Rows.push_back(r);
        inside = true;
      }
    } else if (x >= limitX || y >= limitY) {
      inside = false;
    } else {
      result.Rows.push_back(r);
      result.SeveralRows = true;
    }
  }
  return result;
}

// Needs rows from 2 on, as CheckReceiverBreakouts lists them, because row r - 1 is read. A row
// directly after a repaired one already uses the repaired value, while InterpolateListedRows
// passes over listed neighbours.
void RepairSingleBreakouts(TTraceHeaderTable& t, const std::vector<int>& rows) {
  const int last = LastTraceRow(t);
  for (int r : rows)
    for (int c : {kShotX, kShotY, kRecX, kRecY}) {
      if (r >= last)
        At(t, r, c) = At(t, r - 1, c);
      else
        Set(t, r, c, (Value(t, r - 1, c) + Value(t, r + 1, c)) / 2);
    }
}

void InterpolateListedRows(TTraceHeaderTable& t, const std::vector<int>& rows) {
  const int last = LastTraceRow(t);
  std::vector<bool> listed(static_cast<std::size_t>(last) + 2, false);
  for (int r : rows)
    if (r >= 1 && r <= last) listed[static_cast<std::size_t>(r)] = true;
  for (int r = 1; r <= last; ++r) {
    if (!listed[static_cast<std::size_t>(r)]) continue;
    // The search skips listed rows, so no interpolated value serves as a support. With rows 4 and
    // 5 listed, 10 in row 3 and 16 in row 6, row 4 becomes 10 + 6 * 1 / 3 = 12 and row 5 becomes
    // 14.
    int before = r - 1, after = r + 1;
    while (before >= 1 && listed[static_cast<std::size_t>(before)])
      --before;
    while (after <= last && listed[static_cast<std::size_t>(after)])
      ++after;
    if (before < 1 && after > last) return; // no row to take values from
    for (int c : {kShotX, kShotY, kShotZ, kRecX, kRecY, kRecZ}) {
      if (before < 1)
        At(t, r, c) = At(t, after, c);
      else if (after > last)
        At(t, r, c) = At(t, before, c);
      else
        Set(t, r, c,
            Value(t, before, c) +
                (Value(t, after, c) - Value(t, before, c)) * (r - before) / (after - before));
    }
  }
}

void SmoothTableColumns(TTraceHeaderTable& t, const std::vector<int>& columns, int factor) {
  // An even factor acts like the next odd one: 4 and 5 both give h = 2 and a window of 5 rows.
  // Below 2, h is 0 and no cell is written.
  const int h = std::max(factor / 2, 0), w = 2 * h + 1, last = LastTraceRow(t);
  if (last + 1 < w) return;
  for (int c : columns) {
    std::vector<double> v(static_cast<std::size_t>(last) + 1);
    for (int r = 1; r <= last; ++r)
      v[static_cast<std::size_t>(r)] = Value(t, r, c);
    // In place: the rows above already carry their smoothed values.
    for (int s = h + 1; s <= last - h; ++s) {
      // With 0, 0, 9, 0 and a window of 3, row 2 becomes 3 and row 3 becomes (3 + 9 + 0) / 3 = 4.
      double sum = 0;
      for (int r = s - h; r <= s + h; ++r)
        sum += v[static_cast<std::size_t>(r)];
      v[static_cast<std::size_t>(s)] = sum / w;
    }
    // Edge rows lack a full window, so the mean slope over the h rows next to them is continued
    // outwards. With h = 2 and 10 and 12 in rows 3 and 4, row 2 becomes 8 and row 1 becomes 6. For
    // h = 1 the divisor h - 1 would be 0; the first and last row then keep their texts.
    if (h > 1) {
      const auto at = [&v](int r) -> double& { return v[static_cast<std::size_t>(r)]; };
      const int a = h + 1, b = last - h;
      for (int r = h; r >= 1; --r)
        at(r) = at(r + 1) + (at(a) - at(a + h - 1)) / (h - 1);
      for (int r = b + 1; r <= last; ++r)
        at(r) = at(r - 1) + (at(b) - at(b - h + 1)) / (h - 1);
    }
    for (int r = 1; r <= last; ++r)
      if (h > 0 && (h > 1 || (r > h && r <= last - h))) Set(t, r, c, v[static_cast<std::size_t>(r)]);
  }
}

void ExchangeShotAndReceiver(TTraceHeaderTable& t) {
  for (int r = 1; r <= LastTraceRow(t); ++r)
    for (int k = 0; k < 3; ++k) {
      const double shot = Value(t, r, kShotX + k);
      At(t, r, kShotX + k) = At(t, r, kRecX + k);
      Set(t, r, kRecX + k, shot);
    }
}

void ExchangeXAndY(TTraceHeaderTable& t) {
  SwapColumns(t, kShotX, kShotY);
  SwapColumns(t, kRecX, kRecY);
}

void ExchangeYAndZ(TTraceHeaderTable& t) {
  SwapColumns(t, kShotY, kShotZ);
  SwapColumns(t, kRecY, kRecZ);
}

void CopyReceiverToShot(TTraceHeaderTable& t) {
  for (int r = 1; r <= LastTraceRow(t); ++r)
    for (int k = 0; k < 3; ++k)
      At(t, r, kShotX + k) = At(t, r, kRecX + k);
}

// Puts the receiver on the x line at its distance d from the shot, on the side where it was; z
// neither enters d nor changes. Shot (10, 0) and receiver (13, 4) give d = 5 and receiver x 15; a
// receiver at (7, 4) gives x 5.
void CorrectLateralOffset(TTraceHeaderTable& t) {
  for (int r = 1; r <= LastTraceRow(t); ++r) {
    const double sx = Value(t, r, kShotX);
    const double dx = Value(t, r, kRecX) - sx, dy = Value(t, r, kRecY) - Value(t, r, kShotY);
    const double d = std::sqrt(dx * dx + dy * dy);
    Set(t, r, kRecX, dx >= 0 ? sx + d : sx - d);
    At(t, r, kShotY) = "0";
    At(t, r, kRecY) = "0";
  }
}

// The x and y differences are added, so one axis can outweigh the other: from (0, 10) to (30, 0)
// the sum is -30 + 10 = -20, which is not backwards.
bool TableRunsBackwards(const TTraceHeaderTable& t) {
  const int last = LastTraceRow(t);
  if (last < 1) return false;
  return (Value(t, 1, kRecX) - Value(t, last, kRecX)) + (Value(t, 1, kRecY) - Value(t, last, kRecY)) > 0;
}

bool ProjectiveTransformTable(TTraceHeaderTable& t, const TFourPointPairs& pairs) {
  TFourPoints x{}, y{}, X{}, Y{};
  for (std::size_t k = 0; k < 4; ++k) {
    x[k] = pairs[k].XIn;
    y[k] = pairs[k].YIn;
    X[k] = pairs[k].XOut;
    Y[k] = pairs[k].YOut;
  }
  TSolverMatrix work{}, inverse{};
  TProjectiveCoefficients coeffs{};
  // The solver replaces a zero pivot instead of failing, so a degenerate
  // point set is refused before it, and a solution that does not take the
  // in-points onto the out-points after it.
  bool singular = ThreeOnALine(x, y) || ThreeOnALine(X, Y);
  if (!singular) ComputeProjectiveTransform(work, inverse, x, y, X, Y, coeffs, singular);
  bool fits =
      !singular && std::all_of(coeffs.begin(), coeffs.end(), [](double c) { return std::isfinite(c); });
  for (std::size_t k = 0; fits && k < 4; ++k) {
    // Starting from NaN makes the check fail when the transform leaves its outputs untouched, as
    // it does for a point on the vanishing line.
    double px = std::nan(""), py = std::nan("");
    ApplyProjectiveTransform(coeffs, x[k], y[k], px, py);
    const double scale = 1 + std::fabs(X[k]) + std::fabs(Y[k]);
    fits = std::isfinite(px) && std::isfinite(py) && std::fabs(px - X[k]) <= 1e-6 * scale &&
           std::fabs(py - Y[k]) <= 1e-6 * scale;
  }
  if (!fits) {
    platform::ShowError(kProjectiveTransformFailed);
    return false;
  }
  const int last = LastTraceRow(t);
  // All coordinates are parsed before the first cell is written, so a cell that throws leaves the
  // table as it was.
  std::vector<std::array<double, 4>> rows;
  for (int r = 1; r <= last; ++r)
    rows.push_back({Value(t, r, kShotX), Value(t, r, kShotY), Value(t, r, kRecX), Value(t, r, kRecY)});
  for (int r = 1; r <= last; ++r) {
    const auto& v = rows[static_cast<std::size_t>(r - 1)];
    // A point on the vanishing line keeps its position.
    double sx = v[0], sy = v[1], rx = v[2], ry = v[3];
    ApplyProjectiveTransform(coeffs, v[0], v[1], sx, sy);
    ApplyProjectiveTransform(coeffs, v[2], v[3], rx, ry);
    Set(t, r, kShotX, sx);
    Set(t, r, kShotY, sy);
    Set(t, r, kRecX, rx);
    Set(t, r, kRecY, ry);
  }
  return true;
}

bool ReadPointPairs(const std::string& path, TFourPointPairs& pairs, int& count) {
  count = 0;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines)) return false;
  for (const std::string& line : lines) {
    if (count == 4) break;
    std::istringstream in(line);
    TPointPair p;
    if (!(in >> p.XIn >> p.YIn >> p.XOut >> p.YOut)) continue;
    pairs[static_cast<std::size_t>(count++)] = p;
  }
  return true;
}

bool ReadTableColumnFromFile(TTraceHeaderTable& t, int column, const std::string& path) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines)) return false;
  const int last = LastTraceRow(t);
  std::vector<std::pair<int, double>> points;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    double trace = 0, value = 0;
    if (!(in >> trace >> value)) continue;
    const int n = static_cast<int>(trace);
    if (n >= 1 && n <= last) points.emplace_back(n, value);
  }
  if (points.empty()) return false;
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto line = [](const std::pair<int, double>& a, const std::pair<int, double>& b, int r) {
    if (a.first == b.first) return a.second;
    return a.second + (b.second - a.second) * (r - a.first) / (b.first - a.first);
  };
  std::size_t k = 0;
  for (int r = 1; r <= last; ++r) {
    while (k + 1 < points.size() && points[k + 1].first <= r)
      ++k;
    // Before the first, between two and after the last listed trace.
    const std::size_t a = (k + 1 < points.size()) ? k : (points.size() >= 2 ? points.size() - 2 : 0);
    // Rows outside the listed range continue the line of the two nearest entries: 30 and 50 for
    // traces 3 and 5 give 10 in row 1 and 80 in row 8. With a single entry a and b coincide and
    // each row takes its value.
    const std::size_t b = std::min(a + 1, points.size() - 1);
    Set(t, r, column, line(points[a], points[b], r));
  }
  return true;
}

bool ParseRowList(const std::string& text, std::vector<int>& rows) {
  rows.clear();
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) {
    item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }),
               item.end());
    if (item.empty()) continue;
    // Searching from position 1 leaves a leading minus to the number itself. Blanks are already
    // gone, so "1 2" reads as 12.
    const std::size_t dash = item.find('-', 1);
    try {
      std::size_t used = 0;
      const int first = std::stoi(item, &used);
      int lastRow = first;
      if (dash != std::string::npos) {
        if (used != dash) return false;
        std::size_t usedLast = 0;
        lastRow = std::stoi(item.substr(dash + 1), &usedLast);
        if (usedLast != item.size() - dash - 1) return false;
      } else if (used != item.size()) {
        return false;
      }
      // A range may run downwards: 5-3 gives 5, 4, 3.
      const int step = lastRow >= first ? 1 : -1;
      for (int r = first; rows.size() < 5000; r += step) {
        rows.push_back(r);
        if (r == lastRow) break;
      }
    } catch (const std::exception&) {
      // Reached by an item without digits and by a number too large for int. Rows may already hold
      // earlier items, so it counts only after true.
      return false;
    }
  }
  return !rows.empty();
}

void ReverseTableRows(TTraceHeaderTable& t, int column, const std::vector<int>& rows) {
  if (column < 0 || column >= t.Columns) return;
  // Every swapped cell is read before one changes: a bad cell leaves the
  // column as it was.
  struct TSwap {
    int A, B;
    double ValueA, ValueB;
  };
  std::vector<TSwap> swaps;
  const std::size_t n = rows.size();
  // Pairs run from both ends of the list inwards, and the middle entry of an odd list stays: 3, 4,
  // 5 exchanges rows 3 and 5.
  for (std::size_t k = 0; k < n / 2; ++k) {
    const int a = rows[k], b = rows[n - 1 - k];
    if (a >= 1 && b >= 1 && a < t.RowCount() && b < t.RowCount())
      swaps.push_back({a, b, StrictTableCell(t, a, column), StrictTableCell(t, b, column)});
  }
  for (const TSwap& s : swaps) {
    Set(t, s.A, column, s.ValueB);
    Set(t, s.B, column, s.ValueA);
  }
}
