#include "graphics/ContourLines.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdlib>

TIsolineOptions ReadIsolineOptions() {
  TIsolineOptions o;
  o.Start = PlotSettings.ClipMinValue;
  o.End = PlotSettings.ClipMaxValue;
  TextToSingle(PlotSettings.IsolinesIncrementEdit, o.Increment);
  o.LabelStep = o.Increment;
  TextToSingle(PlotSettings.IsolineValuesIncrementEdit, o.LabelStep);
  TextToSingle(PlotSettings.IsolinesStartEdit, o.Start);
  TextToSingle(PlotSettings.IsolinesEndEdit, o.End);
  o.ShowLabels = PlotSettings.ShowIsolineValues;
  return o;
}

std::vector<float> IsolineLevels(float start, float end, float increment) {
  std::vector<float> levels;
  // A start above the end would still give the one level `start` by the
  // count formula, a level outside the asked range: no levels instead.
  if (!(increment > 0) || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(increment) ||
      start > end)
    return levels;
  const long double count = std::truncl((static_cast<long double>(end) - start) / increment) + 1;
  const int n = static_cast<int>(std::min<long double>(count, kMaxIsolineLevels));
  levels.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    levels.push_back(static_cast<float>(k * increment + start));
  return levels;
}

namespace {

// Case of a triangle by the signs (-1, 0, 1) of its first vertex, the cell
// centre and its third vertex.
constexpr int kCaseTable[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
};

// Corner offsets (trace, sample) of vertices 1..4 of a cell; 0 is the centre.
constexpr int kCornerTrace[5] = {0, 0, 1, 1, 0};
constexpr int kCornerSample[5] = {0, 0, 0, 1, 1};

struct TCell {
  float h[5];
  float x[5];
  float y[5];
  int s[5];
};

int SignOf(float h) { return h > 0 ? 1 : (h == 0 ? 0 : -1); }

bool CellHasZeroCorner(const TVariantFloatArray& D, int i, int j) {
  return D.At(i, j) == 0 || D.At(i, j + 1) == 0 || D.At(i + 1, j) == 0 || D.At(i + 1, j + 1) == 0;
}

void CellRange(const TVariantFloatArray& D, int i, int j, float& dmin, float& dmax) {
  const float a = D.At(i, j), b = D.At(i, j + 1), c = D.At(i + 1, j), d = D.At(i + 1, j + 1);
  dmin = std::min(std::min(a, b), std::min(c, d));
  dmax = std::max(std::max(a, b), std::max(c, d));
}

TCell BuildCell(const TVariantFloatArray& D, const std::vector<float>& P, const std::vector<float>& T, int i,
                int j, float level) {
  TCell c;
  for (int m = 4; m >= 1; --m) {
    c.h[m] = D.At(i + kCornerTrace[m], j + kCornerSample[m]) - level;
    c.x[m] = P[static_cast<std::size_t>(i + kCornerTrace[m])];
    c.y[m] = T[static_cast<std::size_t>(j + kCornerSample[m])];
  }
  c.h[0] = (c.h[1] + c.h[2] + c.h[3] + c.h[4]) * 0.25f;
  c.x[0] = (P[static_cast<std::size_t>(i)] + P[static_cast<std::size_t>(i) + 1]) / 2;
  c.y[0] = (T[static_cast<std::size_t>(j)] + T[static_cast<std::size_t>(j) + 1]) / 2;
  for (int m = 0; m <= 4; ++m)
    c.s[m] = SignOf(c.h[m]);
  return c;
}

// The crossing of the level on the side a-b.
void Crossing(const TCell& c, int a, int b, float& x, float& y) {
  x = (c.h[b] * c.x[a] - c.h[a] * c.x[b]) / (c.h[b] - c.h[a]);
  y = (c.h[b] * c.y[a] - c.h[a] * c.y[b]) / (c.h[b] - c.h[a]);
}

// The segment of triangle (a, b, c) for its case; false for case 0.
bool TriangleSegment(const TCell& cell, int a, int b, int c, TIsolineSegment& seg) {
  switch (kCaseTable[cell.s[a] + 1][cell.s[b] + 1][cell.s[c] + 1]) {
  case 1:
    seg.X1 = cell.x[a], seg.Y1 = cell.y[a], seg.X2 = cell.x[b], seg.Y2 = cell.y[b];
    return true;
  case 2:
    seg.X1 = cell.x[b], seg.Y1 = cell.y[b], seg.X2 = cell.x[c], seg.Y2 = cell.y[c];
    return true;
  case 3:
    seg.X1 = cell.x[c], seg.Y1 = cell.y[c], seg.X2 = cell.x[a], seg.Y2 = cell.y[a];
    return true;
  case 4:
    seg.X1 = cell.x[a], seg.Y1 = cell.y[a];
    Crossing(cell, b, c, seg.X2, seg.Y2);
    return true;
  case 5:
    seg.X1 = cell.x[b], seg.Y1 = cell.y[b];
    Crossing(cell, c, a, seg.X2, seg.Y2);
    return true;
  case 6:
    seg.X1 = cell.x[c], seg.Y1 = cell.y[c];
    Crossing(cell, a, b, seg.X2, seg.Y2);
    return true;
  case 7:
    Crossing(cell, a, b, seg.X1, seg.Y1);
    Crossing(cell, b, c, seg.X2, seg.Y2);
    return true;
  case 8:
    Crossing(cell, b, c, seg.X1, seg.Y1);
    Crossing(cell, c, a, seg.X2, seg.Y2);
    return true;
  case 9:
    Crossing(cell, c, a, seg.X1, seg.Y1);
    Crossing(cell, a, b, seg.X2, seg.Y2);
    return true;
  default:
    return false;
  }
}

void TraceCellLevel(const TVariantFloatArray& D, const std::vector<float>& P, const std::vector<float>& T,
                    int i, int j, int k, float level, const TIsolineSegmentSink& sink) {
  const TCell cell = BuildCell(D, P, T, i, j, level);
  TIsolineSegment seg;
  seg.Level = k;
  for (int m = 1; m <= 4; ++m) {
    const int next = m == 4 ? 1 : m + 1;
    if (TriangleSegment(cell, m, 0, next, seg)) sink(seg);
  }
}

} // namespace

void ComputeIsolines(const TVariantFloatArray& D, const std::vector<float>& Z, const std::vector<float>& P,
                     const std::vector<float>& T, const TIsolineSegmentSink& sink) {
  if (Z.empty() || D.Values.size() < static_cast<std::size_t>(D.Traces) * static_cast<std::size_t>(D.Samples))
    return;
  // Positions and times must cover the grid; a short table limits the cells.
  const int traces = std::min<long long>(D.Traces, static_cast<long long>(P.size()));
  const int samples = std::min<long long>(D.Samples, static_cast<long long>(T.size()));
  const float lowest = Z.front(), highest = Z.back();
  if (!std::is_sorted(Z.begin(), Z.end())) {
    for (int k = 0; k < static_cast<int>(Z.size()); ++k) {
      const float level = Z[static_cast<std::size_t>(k)];
      for (int j = samples - 2; j >= 0; --j) {
        for (int i = 0; i <= traces - 2; ++i) {
          float dmin, dmax;
          CellRange(D, i, j, dmin, dmax);
          if (dmax < lowest || dmin > highest) continue;
          if (CellHasZeroCorner(D, i, j)) continue;
          if (!(dmin < level && level <= dmax)) continue;
          TraceCellLevel(D, P, T, i, j, k, level, sink);
        }
      }
    }
    return;
  }
  // Rising levels: each cell is crossed by the levels in (dmin, dmax], found
  // once a cell; the levels are then taken in turn with the cells each
  // crosses, in the cells' order (samples from the last, traces from the
  // first), as level after level over every cell would find them. Tens of
  // thousands of levels over a grid cost the crossings, not levels x cells.
  struct TCellLevels {
    int I, J, First, Last;
  };
  std::vector<TCellLevels> cells;
  const int levels = static_cast<int>(Z.size());
  std::vector<std::vector<int>> starting(static_cast<std::size_t>(levels)), ending(static_cast<std::size_t>(levels));
  for (int j = samples - 2; j >= 0; --j) {
    for (int i = 0; i <= traces - 2; ++i) {
      float dmin, dmax;
      CellRange(D, i, j, dmin, dmax);
      if (!(dmin == dmin) || !(dmax == dmax) || dmax < lowest || dmin > highest) continue;
      if (CellHasZeroCorner(D, i, j)) continue;
      const int first = static_cast<int>(std::upper_bound(Z.begin(), Z.end(), dmin) - Z.begin());
      const int last = static_cast<int>(std::upper_bound(Z.begin(), Z.end(), dmax) - Z.begin()) - 1;
      if (first > last) continue;
      const int n = static_cast<int>(cells.size());
      cells.push_back({i, j, first, last});
      starting[static_cast<std::size_t>(first)].push_back(n);
      ending[static_cast<std::size_t>(last)].push_back(n);
    }
  }
  // More crossings than any picture can show (levels far closer than the
  // cells) would take minutes to trace: refused with a word instead.
  std::int64_t crossings = 0;
  for (const TCellLevels& c : cells)
    crossings += c.Last - c.First + 1;
  if (crossings > kMaxIsolineCrossings) {
    platform::ShowError(kTooManyIsolinesMessage);
    return;
  }
  std::set<int> active;
  for (int k = 0; k < levels; ++k) {
    for (int n : starting[static_cast<std::size_t>(k)]) active.insert(n);
    const float level = Z[static_cast<std::size_t>(k)];
    for (int n : active) {
      const TCellLevels& c = cells[static_cast<std::size_t>(n)];
      TraceCellLevel(D, P, T, c.I, c.J, k, level, sink);
    }
    for (int n : ending[static_cast<std::size_t>(k)]) active.erase(n);
  }
}

TPoint MapIsolinePoint(const TIsolineView& v, double x, double y) {
  // Pixels far off the picture are held there (platform::RoundPixel), so
  // the margin and a label's offset stay in the int range.
  const auto along = [&](double value, double start, double perPixel, int margin) {
    return platform::RoundPixel((value - start) / perPixel, margin);
  };
  TPoint p;
  if (PlotSettings.Rotate90Degree) {
    p.y = along(x, v.XStart, v.XPerPixel, v.Top);
    p.x = along(y, v.YStart, v.YPerPixel, v.Left);
    return p;
  }
  p.x = PlotSettings.FlipXAxis ? platform::RoundPixel((v.XEnd - x) / v.XPerPixel, v.Left)
                               : along(x, v.XStart, v.XPerPixel, v.Left);
  p.y = PlotSettings.FlipYAxis ? platform::RoundPixel((v.YEnd - y) / v.YPerPixel, v.Top)
                               : along(y, v.YStart, v.YPerPixel, v.Top);
  return p;
}

std::string IsolineLabelText(float level) { return platform::FormatFixed(level, 6, 0); }

namespace {

// Maps, clips and counts the segments of one trace run, labelling as it goes.
class TIsolineDrawer {
public:
  TIsolineDrawer(const TIsolineOptions& options, const TIsolineView& view, const std::vector<float>& levels,
                 int traces, TIsolineLineSink& sink)
      : FOptions(options), FView(view), FLevels(levels), FTraces(traces), FSink(sink),
        FCounters(levels.size(), 0), FLabelStep(std::llabs(RoundedOrZero(options.LabelStep))) {}

  void Draw(const TIsolineSegment& seg) {
    const TPoint a = MapIsolinePoint(FView, seg.X1, seg.Y1);
    const bool firstIn = PointInRect(FView.Clip, a.x, a.y);
    if (firstIn) FSink.MoveTo(a.x, a.y);
    const TPoint b = MapIsolinePoint(FView, seg.X2, seg.Y2);
    const bool secondIn = PointInRect(FView.Clip, b.x, b.y);
    if (firstIn && secondIn) FSink.LineTo(b.x, b.y);
    long long& counter = FCounters[static_cast<std::size_t>(seg.Level)];
    ++counter;
    // Labels sit on the second end, so one that lies outside the data area
    // would be written over the axes; those are left out.
    if (secondIn && IsLabelled(seg.Level, counter))
      FSink.CentredText(b.x, b.y, IsolineLabelText(FLevels[static_cast<std::size_t>(seg.Level)]));
  }

private:
  bool IsLabelled(int level, long long counter) const {
    // A label step below 0.5 rounds to 0 and labels nothing.
    if (!FOptions.ShowLabels || FLabelStep == 0 || FTraces < 2) return false;
    if (counter % (FTraces - 1) != 0) return false;
    const float value = FLevels[static_cast<std::size_t>(level)];
    return std::fabs(value) < kRoundLimit && platform::Round(value) % FLabelStep == 0;
  }

  // Values beyond 64 bits have no rounded integer; such a step labels
  // nothing.
  static constexpr float kRoundLimit = 9.0e18f;
  static long long RoundedOrZero(float x) { return std::fabs(x) < kRoundLimit ? platform::Round(x) : 0; }

  const TIsolineOptions& FOptions;
  const TIsolineView& FView;
  const std::vector<float>& FLevels;
  long long FTraces;
  TIsolineLineSink& FSink;
  std::vector<long long> FCounters;
  long long FLabelStep;
};

std::vector<float> TracePositions(int traces) {
  std::vector<float> p(static_cast<std::size_t>(std::max(traces, 0)));
  for (int i = 0; i < traces; ++i)
    p[static_cast<std::size_t>(i)] =
        static_cast<float>(i * Header.TraceIncrement + ProfileRange.ProfileStart);
  return p;
}

std::vector<float> SampleTimes(int samples) {
  std::vector<float> t(static_cast<std::size_t>(std::max(samples, 0)));
  for (int j = 0; j < samples; ++j)
    t[static_cast<std::size_t>(j)] = static_cast<float>(j * Header.TimeIncrement + Header.StartTime);
  return t;
}

// The canvas end of the line sink.
class TCanvasIsolineSink : public TIsolineLineSink {
public:
  explicit TCanvasIsolineSink(TCanvas& canvas) : FCanvas(canvas) {}
  void MoveTo(int x, int y) override { FCanvas.MoveTo(x, y); }
  void LineTo(int x, int y) override { FCanvas.LineTo(x, y); }
  void CentredText(int x, int y, const std::string& text) override {
    FCanvas.TextOut(x - FCanvas.TextWidth(text) / 2, y - FCanvas.TextHeight(text) / 2, text);
  }

private:
  TCanvas& FCanvas;
};

// The options, or false (after the conversion error's message) when an
// isoline edit holds no number, or when there is nothing to draw.
bool ReadDrawableOptions(TIsolineOptions& options) {
  if (Header.PlotMode != "Pointmode") return false;
  try {
    options = ReadIsolineOptions();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return false;
  }
  return options.Increment > 0;
}

void DrawGridOnCanvas(TCanvas& canvas, const TVariantFloatArray& grid, const TIsolineOptions& options,
                      const TIsolineView& view) {
  const TBrush brush = canvas.Brush;
  const platform::TFontValue font = canvas.Font;
  if (options.ShowLabels) canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Color = Settings.SymbolFont.Color;
  canvas.Pen.Width = Settings.SymbolFont.Style == platform::fsBold ? 2 : 1;
  canvas.Font = Settings.SymbolFont;
  TCanvasIsolineSink sink(canvas);
  TraceIsolines(grid, options, view, sink);
  canvas.Pen = TPen{};
  canvas.Brush = brush;
  canvas.Font = font;
}

} // namespace

void TraceIsolines(const TVariantFloatArray& grid, const TIsolineOptions& options, const TIsolineView& view,
                   TIsolineLineSink& sink) {
  const std::vector<float> levels = IsolineLevels(options.Start, options.End, options.Increment);
  if (levels.empty() || grid.Traces < 2 || grid.Samples < 2) return;
  const std::vector<float> P = TracePositions(grid.Traces);
  const std::vector<float> T = SampleTimes(grid.Samples);
  TIsolineDrawer drawer(options, view, levels, grid.Traces, sink);
  ComputeIsolines(grid, levels, P, T, [&](const TIsolineSegment& seg) { drawer.Draw(seg); });
}

void DrawIsolinesOfGrid(TCanvas& canvas, const TVariantFloatArray& grid, const TIsolineView& view) {
  TIsolineOptions options;
  if (!ReadDrawableOptions(options)) return;
  DrawGridOnCanvas(canvas, grid, options, view);
}

void DrawIsolines(TCanvas& canvas, const std::string& dataFile, std::int32_t left, float xStart, float xEnd,
                  float yStart, float yEnd, float xPerPixel, float yPerPixel, std::int32_t top,
                  const TRect& clip) {
  TIsolineOptions options;
  if (!ReadDrawableOptions(options) || dataFile.empty()) return;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
  if (Header.HeaderReadFailed) return;
  TVariantFloatArray grid;
  ReadProfileIntoVariantArray(dataFile, grid);
  const TIsolineView view{left, xStart, xEnd, yStart, yEnd, xPerPixel, yPerPixel, top, clip};
  DrawGridOnCanvas(canvas, grid, options, view);
}
