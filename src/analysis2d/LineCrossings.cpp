/*
 * Finds the places where the displayed lines cross, draws them into the boxes, and draws the
 * course of one line within the box of another. ComputeLineCrossingPoints gathers the trace
 * positions of the distinct files, pairs near traces through a grid and stores each pair as two
 * neighbouring records in DataAnalysisState; PlotLineCrossings relies on that adjacency to number
 * the pairs. Both drawing paths use the window ranges and pixel scales in DisplayWindows, which
 * must be set for the box beforehand. Loading a slot's header replaces the header globals, so the
 * order of loads matters throughout.
 */
#include "analysis2d/LineCrossings.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "graphics/PickDrawing.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace {

// The slots whose files take part: 1..DisplayedLineCount up to the first
// empty one, each file once (a file shown in two boxes would otherwise
// cross itself at every trace).
std::vector<int> DistinctSlots(bool& complete) {
  std::vector<int> slots;
  std::vector<std::string> seen;
  complete = true;
  // The displayed count may exceed the number of boxes, so the smaller of the two limits the
  // search.
  for (int d = 1; d <= std::min(DisplayWindows.DisplayedLineCount, kDataAnalysisBoxCount); ++d) {
    const std::string& file = Header.DataFileNames[static_cast<std::size_t>(d)];
    if (file.empty()) {
      // A gap in the slots makes the set incomplete, and ComputeLineCrossingPoints then computes
      // no crossings at all.
      complete = false;
      break;
    }
    // With files A, B and A in slots 1 to 3 the result is slots 1 and 2.
    if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
    seen.push_back(file);
    slots.push_back(d);
  }
  return slots;
}

// Receiver positions of every trace of slot d's file (at most limit in all);
// false when the file cannot be read or no trace has a position.
bool CollectSlotTraces(int d, std::size_t limit, std::vector<CrossingPoint>& points) {
  // The header comes first because the sample and trace counts below are taken from it.
  LoadFileHeaderOfSlot(d);
  if (Header.HeaderReadFailed) return false;
  platform::TBinaryFile file(Header.DataFileNames[static_cast<std::size_t>(d)]);
  if (!file.OpenRead(TraceRecordLength())) return false;
  bool anyPosition = false;
  // The count from the file is held to the range 0 to kMaxSamples before it is used for reading
  // into the shared sample array.
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  for (std::int32_t trace = 1; trace <= Header.TraceCount && points.size() < limit; ++trace) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    // A file shorter than its header says contributes the traces read so far.
    if (TraceIo.TraceReadShort) break;
    const auto& h = TraceIo.TraceHeader();
    points.push_back({h.ReceiverX, h.ReceiverY, d, trace});
    // One coordinate other than zero is enough. A file with zeros throughout has no geometry, and
    // its traces would all seem to lie at one spot.
    anyPosition = anyPosition || h.ReceiverX != 0 || h.ReceiverY != 0;
  }
  file.Close();
  return anyPosition;
}

using TCell = std::pair<std::int64_t, std::int64_t>;

// Rounding down rather than towards zero keeps all cells equally wide: with size 1, X = -0.5 falls
// into cell -1 and X = 0.5 into cell 0. Size must be above zero.
TCell CellOf(const CrossingPoint& p, double size) {
  return {static_cast<std::int64_t>(std::floor(p.X / size)),
          static_cast<std::int64_t>(std::floor(p.Y / size))};
}

// Every pair i < j of traces of different slots within reach, appended in
// the order of i and then j. A grid of cells of the reach keeps the search
// near linear for long lines.
void AppendCrossingPairs(const std::vector<CrossingPoint>& points, double reach) {
  // With a reach of 0 the cells still need a width to divide by; the distance test then accepts
  // only identical positions.
  const double size = reach > 0 ? reach : 1.0;
  std::map<TCell, std::vector<std::size_t>> grid;
  for (std::size_t i = 0; i < points.size(); ++i)
    grid[CellOf(points[i], size)].push_back(i);
  auto& s = DataAnalysisState;
  std::vector<std::size_t> partners;
  for (std::size_t i = 0; i < points.size(); ++i) {
    partners.clear();
    const TCell c = CellOf(points[i], size);
    // A cell is as wide as the reach, so a partner can lie at most one cell away and the nine
    // cells around the point suffice.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto it = grid.find({c.first + dx, c.second + dy});
        if (it == grid.end()) continue;
        // Taking only j above i yields each pair once and never pairs a trace with itself.
        for (std::size_t j : it->second)
          if (j > i && points[j].Slot != points[i].Slot &&
              std::hypot(points[i].X - points[j].X, points[i].Y - points[j].Y) <= reach)
            partners.push_back(j);
      }
    // The cells are visited by position, so the partners come out of trace order until they are
    // sorted.
    std::sort(partners.begin(), partners.end());
    for (std::size_t j : partners) {
      // The two records of a pair must stay next to each other: records 1 and 2 are pair 1,
      // records 3 and 4 pair 2. A trace with several partners is stored once for each of them.
      s.CrossingPoints.push_back(points[i]);
      s.CrossingPoints.push_back(points[j]);
      s.CrossingPointCount += 2;
    }
  }
}

} // namespace

void ForgetLineCrossingPoints() {
  auto& s = DataAnalysisState;
  s.CrossingPointCount = 0;
  s.CrossingPoints.clear();
  s.CrossingPointsComputed = false;
}

void ComputeLineCrossingPoints() {
  if (!PlotSettings.ShowSecondLine) return;
  auto& s = DataAnalysisState;
  s.CrossingPointCount = 0;
  s.CrossingPoints.clear();
  bool complete = true;
  const std::vector<int> slots = DistinctSlots(complete);
  // The old crossings are gone by now, so a gap in the slots or a single distinct file leaves the
  // list empty.
  if (!complete || slots.size() < 2) return;
  // The first pass over the headers only adds up the trace counts, which give the memory to
  // reserve and the upper limit for CollectSlotTraces.
  std::size_t total = 0;
  for (int d : slots) {
    LoadFileHeaderOfSlot(d);
    if (Header.HeaderReadFailed) return;
    total += static_cast<std::size_t>(std::max(Header.TraceCount, 0));
  }
  std::vector<CrossingPoint> points;
  points.reserve(total);
  // After the first unusable file the remaining ones are not read, and no crossings are stored.
  bool usable = true;
  for (int d : slots)
    usable = usable && CollectSlotTraces(d, total, points);
  // The bin is a percentage of the trace increment, halved: a bin of 100 with an increment of 0.5
  // gives a reach of 0.25. The increment is that of the slot loaded last.
  const double reach = Settings.PickCorrXYCoordBin * 0.01 * 0.5 * Header.TraceIncrement;
  if (usable && reach >= 0) AppendCrossingPairs(points, reach);
  // The callers go on drawing and reading the primary line.
  LoadFileHeaderOfSlot(1);
}

void PlotLineCrossings(int n) {
  if (n < 1 || n > kDataAnalysisBoxCount) return;
  auto& s = DataAnalysisState;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  TCanvas& canvas = box.Image->Canvas();
  const auto& d = DisplayWindows;
  // The smaller of the stored count and the list size bounds the loop, so the two may differ
  // without reading past the end.
  const auto count = std::min<std::size_t>(s.CrossingPoints.size(),
                                           static_cast<std::size_t>(std::max(s.CrossingPointCount, 0)));
  if (!(d.WindowXPerPixel[n] > 0) || !(d.WindowYPerPixel[n] > 0) ||
      Header.DataFileNames[static_cast<std::size_t>(n)].empty() || !(Settings.PlotVelocity > 0) || count == 0)
    return;
  const TPen pen = canvas.Pen;
  canvas.Pen.Width = Settings.SymbolFont.Style == platform::fsBold ? 2 : 1;
  const int height = box.Image->Height();
  // The pixel of time 0, where the line starts.
  const double timeRow = PlotSettings.FlipYAxis ? (d.WindowTimeEnd[n] - 0) / d.WindowYPerPixel[n]
                                                : (0 - d.WindowTimeStart[n]) / d.WindowYPerPixel[n];
  for (std::size_t i = 1; i <= count; ++i) {
    const CrossingPoint& p = s.CrossingPoints[i - 1];
    if (p.Slot != n) continue;
    // Both records of a pair get the same number and thus the same colour: records 3 and 4 give 2.
    // The 100 colours repeat, so pair 100 takes the last one and pair 101 the first again.
    const std::size_t pair = ((i + 1) / 2) % 100;
    canvas.Pen.Color = LayerCodeTable.LayerShowColors[(pair == 0 ? 100 : pair) - 1];
    // Trace 1 lies at the profile start: with a start of 10 and an increment of 0.5, trace 5 lies
    // at 12.
    const double distance = s.WindowProfileStart[n] + (p.Trace - 1.0) * s.WindowTraceIncrement[n];
    const double column = (distance - d.WindowDistanceStart[n]) / d.WindowXPerPixel[n];
    std::int64_t x = std::min<std::int64_t>(platform::Round(column) + d.AxisMarginLeft, 32000);
    std::int64_t y = platform::Round(timeRow) + d.AxisMarginTop;
    if (PlotSettings.Rotate90Degree) {
      x = platform::Round(timeRow) + d.AxisMarginLeft;
      y = platform::Round(column) + d.AxisMarginTop;
    }
    if (x < d.AxisMarginLeft || y < d.AxisMarginTop || x > box.Image->Width() - d.AxisMarginRight ||
        y > height)
      continue;
    canvas.MoveTo(static_cast<int>(x), static_cast<int>(y));
    canvas.LineTo(static_cast<int>(x), height);
  }
  // The pen is left black with its former width and the brush clear; the former colour is not
  // brought back.
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Width = pen.Width;
  // The work copy takes over the lines too, so restoring the image from it later keeps them.
  CopyImageToImage(*box.Image, *box.Work, SRCCOPY);
  box.Image->Repaint();
}

namespace {

std::int64_t PixelOf(double value, double start, double perPixel, int margin) {
  // Far off the shown range the pixel stays far outside, never wraps.
  const double pixel = std::clamp(std::round((value - start) / perPixel), -1e9, 1e9);
  return static_cast<std::int64_t>(pixel) + margin;
}

bool InsideDataArea(const TImage& image, const TBoxPixel& p) {
  const auto& d = DisplayWindows;
  // Margins are kept at the left, top and right only; downwards the area reaches to the image's
  // edge.
  return p.X >= d.AxisMarginLeft && p.Y >= d.AxisMarginTop && p.X <= image.Width() - d.AxisMarginRight &&
         p.Y <= image.Height();
}

// The symbol font's pen; the brush behind marks as the pick symbols have it.
void UseSymbolPen(TCanvas& canvas) {
  canvas.Pen.Color = Settings.SymbolFont.Color;
  canvas.Pen.Width = Settings.SymbolFont.Style == platform::fsBold ? 2 : 1;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Brush.Color = PlotSettings.BackgroundColor;
  canvas.Brush.Style = PickDrawing.PickCodeTransparent ? TBrushStyle::Clear : TBrushStyle::Solid;
}

// The points of the other line in the box, before they are converted.
std::vector<std::pair<double, double>> OtherLinePoints(int other, int n, int mode, bool traceWise) {
  const auto& d = DisplayWindows;
  // The header globals must already describe the other line here, so this asks whether that line
  // is a time slice.
  const bool slice = Header.DataType == 4;
  std::vector<std::pair<double, double>> points;
  if (!traceWise) {
    if (mode == 4) points = {{Header.XStart, Header.YStart}, {Header.XEnd, Header.YEnd}};
    if (mode == 0 && slice)
      points = {{d.WindowDistanceStart[n], Header.ZStart}, {d.WindowDistanceEnd[n], Header.ZStart}};
    // Two profiles, or two other kinds without a common track, give no points, and nothing is
    // drawn.
    return points;
  }
  platform::TBinaryFile file(Header.DataFileNames[static_cast<std::size_t>(other)]);
  if (!file.OpenRead(TraceRecordLength())) return points;
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  double distance = d.WindowDistanceStart[n];
  for (std::int32_t trace = 1; trace <= Header.TraceCount; ++trace) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    if (TraceIo.TraceReadShort) break;
    const auto& h = TraceIo.TraceHeader();
    if (mode == 4) {
      points.emplace_back(h.ReceiverX, h.ReceiverY);
    } else if (mode == 0 && slice) {
      if (trace == Header.TraceCount) distance = d.WindowDistanceEnd[n];
      points.emplace_back(distance, h.ReceiverZ);
    } else {
      points.emplace_back(0.0, 0.0);
    }
  }
  file.Close();
  return points;
}

} // namespace

TBoxPixel ProfileCoordinatesToPixel(int n, double horizontal, double vertical) {
  const auto& d = DisplayWindows;
  TBoxPixel p;
  // In the rotated view distance runs down and time runs across, so each takes the margin of the
  // other axis.
  if (PlotSettings.Rotate90Degree) {
    p.Y = PixelOf(horizontal, d.WindowDistanceStart[n], d.WindowXPerPixel[n], d.AxisMarginTop);
    p.X = PixelOf(vertical, d.WindowTimeStart[n], d.WindowYPerPixel[n], d.AxisMarginLeft);
  } else {
    p.X = PixelOf(horizontal, d.WindowDistanceStart[n], d.WindowXPerPixel[n], d.AxisMarginLeft);
    // In the flipped view the end time lies at the top: with an end of 100, a time of 30 and 0.5
    // per pixel, the point is 140 pixels below the margin. The difference is already taken, hence
    // the start of 0.
    p.Y = PlotSettings.FlipYAxis
              ? PixelOf(d.WindowTimeEnd[n] - vertical, 0, d.WindowYPerPixel[n], d.AxisMarginTop)
              : PixelOf(vertical, d.WindowTimeStart[n], d.WindowYPerPixel[n], d.AxisMarginTop);
  }
  p.X = std::min<std::int64_t>(p.X, 32000);
  return p;
}

void PlotProfileLineWithinWindow(int other, int n, int mode, bool traceWise) {
  if (n < 1 || n > kDataAnalysisBoxCount || other < 1 || other > kDataAnalysisBoxCount) return;
  const auto& d = DisplayWindows;
  // These checks come before the other line's header is loaded, so a call that ends here leaves
  // the header globals as they were.
  if (!(d.WindowXPerPixel[n] > 0) || !(d.WindowYPerPixel[n] > 0) ||
      Header.DataFileNames[static_cast<std::size_t>(n)].empty() ||
      Header.DataFileNames[static_cast<std::size_t>(other)].empty() || !(Settings.PlotVelocity > 0))
    return;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  TCanvas& canvas = box.Image->Canvas();
  const TPen pen = canvas.Pen;
  UseSymbolPen(canvas);
  LoadFileHeaderOfSlot(other);
  std::vector<TPoint> kept;
  if (!Header.HeaderReadFailed)
    for (const auto& [horizontal, vertical] : OtherLinePoints(other, n, mode, traceWise)) {
      const TBoxPixel p = ProfileCoordinatesToPixel(n, horizontal, vertical);
      // Points outside are dropped, not clipped to the edge, so the line joins the remaining
      // points directly, even across a stretch that left the window.
      if (InsideDataArea(*box.Image, p)) kept.push_back({static_cast<int>(p.X), static_cast<int>(p.Y)});
    }
  // A line needs two points; a single visible one draws nothing.
  if (kept.size() > 1) canvas.Polyline(kept);
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = pen.Width;
  canvas.Brush.Style = TBrushStyle::Clear;
  box.Image->Repaint();
}
