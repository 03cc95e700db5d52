/*
 * Draws a cross at each trace's computed direct-wave arrival, the shot-receiver distance divided
 * by the plot velocity. PlotDirectArrivalMarks reads the data file trace by trace, MarkPixel turns
 * profile position and time into image pixels, and Inside drops marks beyond the axes. Window
 * ranges and scales come from the shared DisplayWindows, so the box has to be plotted before the
 * marks are drawn. The finished image is copied to the box's work copy at the end.
 */
#include "analysis2d/DirectArrivalMarks.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/ImageCopy.h"
#include "graphics/PickDrawing.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Scales an offset from the window start to a pixel: offset 50 at 0.5 units per pixel with margin
// 40 gives 100 + 40 = 140.
std::int64_t Pixel(double offset, double perPixel, int margin) {
  // Far off the shown range the pixel stays far outside, never wraps; a
  // position of no number (0 / 0) is far outside as well.
  const double at = std::round(offset / perPixel);
  if (!(at == at)) return std::int64_t{-1000000000} + margin;
  return static_cast<std::int64_t>(std::clamp(at, -1e9, 1e9)) + margin;
}

struct TMarkPixel {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

// The pixel of (distance, time) in box n: flip and rotation as the plot.
TMarkPixel MarkPixel(int n, double distance, double time) {
  // A flipped axis measures time from the window's end: in a window from 0 to 100, time 20 lies 80
  // units down instead of 20. Rotation then swaps the two directions, each keeping its own scale
  // but taking the other margin.
  const auto& d = DisplayWindows;
  const double along = distance - d.WindowDistanceStart[n];
  const double down = PlotSettings.FlipYAxis ? d.WindowTimeEnd[n] - time : time - d.WindowTimeStart[n];
  TMarkPixel p{Pixel(along, d.WindowXPerPixel[n], d.AxisMarginLeft),
               Pixel(down, d.WindowYPerPixel[n], d.AxisMarginTop)};
  if (PlotSettings.Rotate90Degree)
    p = {Pixel(down, d.WindowYPerPixel[n], d.AxisMarginLeft),
         Pixel(along, d.WindowXPerPixel[n], d.AxisMarginTop)};
  p.X = std::min<std::int64_t>(p.X, 32000);
  return p;
}

bool Inside(const TImage& image, const TMarkPixel& p) {
  const auto& d = DisplayWindows;
  return p.X >= d.AxisMarginLeft && p.Y >= d.AxisMarginTop && p.X <= image.Width() - d.AxisMarginRight &&
         p.Y <= image.Height();
}

} // namespace

void PlotDirectArrivalMarks(int n) {
  if (n < 1 || n > kDataAnalysisBoxCount) return;
  const auto& d = DisplayWindows;
  const std::string& dataFile = Header.DataFileNames[static_cast<std::size_t>(n)];
  // The negated comparisons also refuse values that are not numbers, which a plain "<= 0" test
  // would let through.
  if (!(d.WindowXPerPixel[n] > 0) || !(d.WindowYPerPixel[n] > 0) || dataFile.empty() ||
      !(Settings.PlotVelocity > 0))
    return;
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) return;
  float factor = 1, timeUnitsPerBase = 1;
  GetVelocityUnitFactor(factor, timeUnitsPerBase, Settings.VelocityDimension, true);
  const double velocity = static_cast<double>(Settings.PlotVelocity) * factor;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  TCanvas& canvas = box.Image->Canvas();
  const TPen pen = canvas.Pen;
  const bool bold = Settings.SymbolFont.Style == platform::fsBold;
  canvas.Pen.Color = Settings.SymbolFont.Color;
  canvas.Pen.Width = bold ? 2 : 1;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Brush.Color = PlotSettings.BackgroundColor;
  canvas.Brush.Style = PickDrawing.PickCodeTransparent ? TBrushStyle::Clear : TBrushStyle::Solid;
  // The symbol font is selected only to measure its height, then the former font returns. The
  // cross arm is a sixth of that height, so 18 pixels give 3.
  const TCanvasFont font = canvas.SelectedFont();
  canvas.Font = Settings.SymbolFont;
  const int s = canvas.TextHeight("x") / 6;
  canvas.SelectFont(font);
  // A thin pen leaves the last pixel of a line out; the cross stays even.
  const int e = bold ? 0 : 1;
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    // A short read ends the loop, but the crosses drawn so far are kept and the clean-up below
    // still runs.
    if (TraceIo.TraceReadShort) break;
    const auto& h = TraceIo.TraceHeader();
    // Trace 1 lies at the profile start: with start 10 and increment 0.5, trace 3 is at 11.
    const double position = (i - 1.0) * Header.TraceIncrement + ProfileRange.ProfileStart;
    const double offset = std::hypot(h.ShotX - h.ReceiverX, h.ShotY - h.ReceiverY);
    const TMarkPixel p = MarkPixel(n, position, offset / velocity);
    if (!Inside(*box.Image, p)) continue;
    const int x = static_cast<int>(p.X), y = static_cast<int>(p.Y);
    canvas.MoveTo(x - s, y - s);
    canvas.LineTo(x + s + e, y + s + e);
    canvas.MoveTo(x - s, y + s);
    canvas.LineTo(x + s + e, y - s - e);
  }
  file.Close();
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = pen.Width;
  canvas.Brush.Style = TBrushStyle::Clear;
  // The mouse handlers restore the box from its work copy: the marks stay.
  CopyImageToImage(*box.Image, *box.Work, SRCCOPY);
  box.Image->Repaint();
}
