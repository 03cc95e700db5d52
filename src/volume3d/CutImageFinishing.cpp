/*
 * Draws what surrounds and overlies a cut picture whose data are already in place. FinishCutImage
 * runs the passes in a fixed order on one canvas, later ones painting over earlier ones:
 * background bands, axes, trace markers, the hooks, isolines, the overlays placed through a shared
 * TCutPixelMapping, and the frame. Geometry comes from the request, while many switches and titles
 * come from the globals PlotSettings and Header, which must describe the shown data during the
 * call.
 */
#include "volume3d/CutImageFinishing.h"

#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileRamLoaders.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/Canvas.h"
#include "graphics/ContourLines.h"
#include "graphics/PlotAxes.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TraceMarkers.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Rounding.h"
#include "volume3d/CutOverlays.h"
#include "volume3d/SliceRendering.h"

#include <cmath>
#include <cstring>

namespace {

// Binds canvas and request so that a call names just what differs between axes. Draw takes the
// minimum first, DrawPlotAxes the maximum, hence the swap at the end.
struct TAxisPainter {
  TCanvas& Canvas;
  const TCutFinishRequest& Q;
  void Draw(int x0, int y0, bool horizontal, int side, int direction, const std::string& title, bool grid,
            float& increment, float unitsPerPixel, double minValue, double maxValue) const {
    // Local copies, so the request keeps its margins whatever the call does with the bands.
    int hBand = Q.AxisMarginTop, vBand = Q.AxisMarginLeft;
    DrawPlotAxes(x0, y0, Q.DataWidth, Q.DataHeight, false, hBand, vBand, Canvas, title, grid, PlotSettings.ShowAxis,
                 direction, horizontal, side, increment, unitsPerPixel, static_cast<float>(maxValue),
                 static_cast<float>(minValue));
  }
};

bool IsFdSnapshot() { return Header.DataTypeName.compare(0, 12, "FD-Snapshots") == 0; }

// Must run before the axes are drawn, or the fills would cover labels and ticks. With y0 = 0, t =
// 30, hd = 400 and b = 25 the bottom band covers rows 430 to 455.
void PaintAxisBands(TCanvas& c, const TCutFinishRequest& q) {
  const auto& p = PlotSettings;
  const int x0 = q.CutImageOffsetX, y0 = q.CutImageOffsetY;
  const int l = q.AxisMarginLeft, r = q.AxisMarginRight, t = q.AxisMarginTop, b = q.AxisMarginBottom;
  const int wd = q.DataWidth, hd = q.DataHeight;
  c.Brush = {p.TotalBackgroundColor, TBrushStyle::Solid};
  // The bottom band lies below the data area, that is below the top band
  // as well (counted from the image top without it, it would cover the
  // last rows of the data).
  if (CutAxisAtBottom(p.FlipYAxis, q.XyzCutsLayout))
    c.FillRect(TRect{x0, y0 + t + hd, x0 + wd + l + r, y0 + t + hd + b});
  else
    c.FillRect(TRect{x0, y0, x0 + wd + l + r, y0 + t});
  c.FillRect(TRect{x0, y0, x0 + l, y0 + hd + t});
  if (p.ShowDepthAxis) c.FillRect(TRect{x0 + l + wd, y0, x0 + l + r + wd, y0 + t + hd});
}

void DrawDataAxes(TCanvas& c, TCutFinishRequest& q) {
  const auto& p = PlotSettings;
  const TAxisPainter axis{c, q};
  const int ox = q.AxisMarginLeft + q.CutImageOffsetX, oy = q.AxisMarginTop + q.CutImageOffsetY;
  const int space = p.AxisSpace;
  const bool elevation = q.ElevationMode && q.View != TCutView::Slice;
  const double e = q.ElevationReference;
  // Elevation turns the range round: with reference 100 a view of 0..20 becomes 80..100. v0 stays
  // the smaller end, so the axis direction has to turn instead.
  const double v0 = elevation ? e - q.ViewYEnd : q.ViewYStart, v1 = elevation ? e - q.ViewYStart : q.ViewYEnd;
  const bool verticalGrid = p.ShowGrid && !p.ShowDepthAxis;
  const std::string& xTitle = Header.XAxisName;
  const std::string& yTitle = Header.YAxisName;
  // Rotated, the y values run along the top and the x values down the left side. Title, increment
  // and scale move with their quantity, so AxisIncrementY still belongs to y.
  if (p.Rotate90Degree) {
    axis.Draw(ox, oy - space, true, -1, elevation ? -1 : 1, yTitle, verticalGrid, q.AxisIncrementY, q.YUnitsPerPixel,
              v0, v1);
    axis.Draw(ox - space, oy, false, 1, 1, xTitle, p.ShowGrid, q.AxisIncrementX, q.XUnitsPerPixel, q.ViewXStart,
              q.ViewXEnd);
    return;
  }
  // FinishCutImage makes the same CutImageMirrored call for contours and symbols; the two must
  // stay alike, or the overlays would run against the axis.
  const bool rowsUp = CutImageMirrored(p.FlipYAxis, q.XyzCutsLayout, q.View == TCutView::Slice);
  if (CutAxisAtBottom(p.FlipYAxis, q.XyzCutsLayout))
    axis.Draw(ox, oy + q.DataHeight + space, true, 1, 1, xTitle, p.ShowGrid, q.AxisIncrementX, q.XUnitsPerPixel,
              q.ViewXStart, q.ViewXEnd);
  else
    axis.Draw(ox, oy - space, true, -1, 1, xTitle, p.ShowGrid, q.AxisIncrementX, q.XUnitsPerPixel, q.ViewXStart,
              q.ViewXEnd);
  // Elevations grow upwards: with the rows counted from the top their axis
  // runs from the far end, with upward rows from the start.
  int direction = rowsUp ? -1 : 1;
  if (elevation) direction = rowsUp ? 1 : -1;
  axis.Draw(ox - space, oy, false, 1, direction, yTitle, verticalGrid, q.AxisIncrementY, q.YUnitsPerPixel, v0, v1);
}

// Adds a second scale for the vertical values, at the right or, when rotated, at the bottom. f
// turns a y value into a depth and stays 1 when the axis is not a time.
void DrawDepthAxis(TCanvas& c, const TCutFinishRequest& q) {
  const auto& p = PlotSettings;
  if (!p.ShowDepthAxis || q.View == TCutView::Slice) return;
  float f = 1;
  if (Header.TimeAxisIsTime) {
    float factor = 1, perBase = 1;
    std::string unit;
    GetVelocityUnitFactor(factor, perBase, unit, true);
    // Half the velocity, since a travel time covers the way there and back: with PlotVelocity 0.1
    // and factor 1 a time of 40 gives a depth of 2.
    f = Settings.PlotVelocity * 0.5f * factor;
  }
  // Without a positive manual increment, the y axis's increment is scaled by f. DrawDataAxes has
  // to run first, because it passes AxisIncrementY by reference and may set it. The local variable
  // keeps the depth increment out of the request.
  float increment =
      (p.ManualAxisIncrements && q.AxisIncrementZ > 0) ? q.AxisIncrementZ : q.AxisIncrementY * f;
  std::string title;
  BuildDepthAxisTitle(title, Header.TimeAxisIsTime, 0);
  const int ox = q.AxisMarginLeft + q.CutImageOffsetX, oy = q.AxisMarginTop + q.CutImageOffsetY;
  const int space = p.AxisSpace;
  const TAxisPainter axis{c, q};
  // With a rotated or flipped picture the non-linear switch is ignored and a linear axis drawn.
  // This call takes the unscaled view range with f beside it; the linear ones get range and scale
  // already multiplied by f.
  if (p.NonLinearDepthAxis && !p.Rotate90Degree && !p.FlipYAxis) {
    int hBand = q.AxisMarginTop, vBand = q.AxisMarginLeft;
    DrawNonLinearDepthAxis(ox + q.DataWidth + space, oy, q.DataWidth, false, hBand, vBand, c, title, p.ShowGrid,
                           p.ShowAxis, 1, false, -1, increment, f, q.YUnitsPerPixel, static_cast<float>(q.ViewYEnd),
                           static_cast<float>(q.ViewYStart), q.DataHeight);
  } else if (p.Rotate90Degree) {
    axis.Draw(ox, oy + q.DataHeight + space, true, 1, 1, title, false, increment, q.YUnitsPerPixel * f,
              q.ViewYStart * f, q.ViewYEnd * f);
  } else {
    axis.Draw(ox + q.DataWidth + space, oy, false, -1, p.FlipYAxis ? -1 : 1, title, false, increment,
              q.YUnitsPerPixel * f, q.ViewYStart * f, q.ViewYEnd * f);
  }
}

void DrawCutIsolines(TCanvas& c, const TCutFinishRequest& q) {
  if (!PlotSettings.ShowIsolines) return;
  const int ox = q.AxisMarginLeft + q.CutImageOffsetX, oy = q.AxisMarginTop + q.CutImageOffsetY;
  if (q.FromFile) {
    DrawIsolines(c, q.DataFileName, ox, static_cast<float>(q.ViewXStart), static_cast<float>(q.ViewXEnd),
                 static_cast<float>(q.ViewYStart), static_cast<float>(q.ViewYEnd), q.XUnitsPerPixel,
                 q.YUnitsPerPixel, oy, q.DataRect);
    return;
  }
  // Returns before any header global is touched.
  if (q.CutValues == nullptr || q.ColumnCount < 1 || q.RowCount < 1) return;
  // The contour tracer reads the grid's geometry from the header globals:
  // they describe the cut for the call and the volume's profile after it.
  const TKeptHeaderGlobals kept;
  // Until kept goes out of scope, Header and ProfileRange describe the cut, so nothing that needs
  // the volume's own header may be called from here to the end of the function.
  Header.TraceCount = q.ColumnCount;
  Header.SamplesPerTrace = q.RowCount;
  Header.TraceIncrement = static_cast<float>(q.CutHorizontalIncrement);
  Header.TimeIncrement = static_cast<float>(q.CutVerticalIncrement);
  Header.StartTime = q.CutVerticalStart;
  ProfileRange.ProfileStart = q.CutHorizontalStart;
  TVariantFloatArray grid;
  grid.Traces = q.ColumnCount;
  grid.Samples = q.RowCount;
  grid.Values.resize(static_cast<std::size_t>(q.ColumnCount) * static_cast<std::size_t>(q.RowCount));
  // Both indices count from 0 here: with a stride of 2048, j = 1 and k = 2 read element 2050.
  // RowCount must not exceed the stride, or a column would run into the next.
  for (int j = 0; j < q.ColumnCount; ++j)
    for (int k = 0; k < q.RowCount; ++k)
      grid.At(j, k) = static_cast<float>(q.CutValues[static_cast<std::size_t>(j) * q.CutRowStride + k]);
  TIsolineView view;
  view.Left = ox;
  view.Top = oy;
  view.XStart = static_cast<float>(q.ViewXStart);
  view.XEnd = static_cast<float>(q.ViewXEnd);
  view.YStart = static_cast<float>(q.ViewYStart);
  view.YEnd = static_cast<float>(q.ViewYEnd);
  view.XPerPixel = q.XUnitsPerPixel;
  view.YPerPixel = q.YUnitsPerPixel;
  view.Clip = q.DataRect;
  DrawIsolinesOfGrid(c, grid, view);
}

// The header markers of a 2D line drawn from its file (the header globals
// describe the file): each trace whose column lies in the data rectangle is
// read, and its marker drawn when markers are shown for every code
// (MarkerFlag 1) or it is a comment (101 and above).
void DrawFileTraceMarkers(const TCutFinishRequest& q) {
  if (!PlotSettings.ShowMarker || !q.FromFile || q.DataFileName.empty() || !(q.XUnitsPerPixel != 0)) return;
  platform::TBinaryFile file(q.DataFileName);
  const int length = TraceRecordLength();
  // A file that cannot be opened costs the markers, not the remaining passes.
  if (!file.OpenRead(length)) {
    file.IOResult();
    return;
  }
  file.UseBlockBuffer(std::int64_t{1} << 20);
  const std::int32_t ox = q.AxisMarginLeft + q.CutImageOffsetX, oy = q.AxisMarginTop + q.CutImageOffsetY;
  const double start = ProfileRange.ProfileStart, increment = Header.TraceIncrement;
  for (std::int32_t j = 1; j <= Header.TraceCount; ++j) {
    // Trace 1 sits at ProfileStart. With start 0, a view from 5, increment 0.1 and 0.05 units per
    // pixel, trace 101 lies (0 - 5 + 10) / 0.05 = 100 pixels from the data edge.
    const double at = (start - q.ViewXStart + (j - 1) * increment) / q.XUnitsPerPixel;
    // Bounds the value before it is rounded to an integer.
    if (!std::isfinite(at) || std::fabs(at) > 1e9) continue;
    const std::int64_t x = platform::Round(at) + ox;
    if (x < q.DataRect.Left || x > q.DataRect.Right) continue;
    // Traces outside the view are passed over unread, so the position is set afresh, in 64 bits
    // for large files.
    file.SeekBytes(static_cast<std::int64_t>(j - 1) * length);
    // Overwrites the shared TraceIo buffer, which afterwards holds the last trace read here.
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const std::int32_t marker = TraceIo.TraceHeader().Marker;
    if ((Header.MarkerFlag == 1 && marker != 0) || marker >= 101)
      DrawSliceTraceMarker(*q.Image, j, ox, oy, q.DataHeight, false, static_cast<float>(start),
                           static_cast<float>(q.ViewXStart), q.XUnitsPerPixel);
  }
  file.Close();
  file.IOResult();
}

} // namespace

bool CutAxisAtBottom(bool flipYAxis, bool xyzCutsLayout) { return flipYAxis && !xyzCutsLayout; }

void FinishCutImage(TCutFinishRequest& q) {
  if (q.Image == nullptr) return;
  const auto& p = PlotSettings;
  TCanvas& c = q.Image->Canvas();
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  if (p.ShowAxis) {
    PaintAxisBands(c, q);
    c.Brush = {clWhite, TBrushStyle::Solid};
    DrawDataAxes(c, q);
    DrawDepthAxis(c, q);
  }
  DrawFileTraceMarkers(q);
  if (q.DrawPicks) q.DrawPicks(c);
  if (q.DrawCores) q.DrawCores(c);
  DrawCutIsolines(c, q);

  // Built from the same values that placed the axes, so a coordinate lands on the pixel its axis
  // shows.
  TCutPixelMapping m;
  m.ViewXStart = q.ViewXStart, m.ViewYStart = q.ViewYStart;
  m.XUnitsPerPixel = q.XUnitsPerPixel, m.YUnitsPerPixel = q.YUnitsPerPixel;
  m.AxisMarginLeft = q.AxisMarginLeft, m.AxisMarginTop = q.AxisMarginTop;
  m.CutImageOffsetX = q.CutImageOffsetX, m.CutImageOffsetY = q.CutImageOffsetY;
  const bool slice = q.View == TCutView::Slice;
  const bool fd = IsFdSnapshot();
  const bool mirrored = CutImageMirrored(p.FlipYAxis, q.XyzCutsLayout, slice);
  if (q.ShowModelContours && q.Model != nullptr && ((slice && !fd) || (q.View == TCutView::YCut && fd)))
    DrawModelContoursIntoCut(c, *q.Model, q.DataRect, m, q.ViewYEnd, p.Rotate90Degree, mirrored);
  if (q.ShowSymbols) DrawSymbolFileOverlay(c, q.SymbolFileName, m, q.ViewYEnd, mirrored);
  if (q.XyzCutsLayout)
    DrawCrossingCutLines(c, q.DataRect, m, q.TrackHorizontal, q.TrackVertical, q.ViewYEnd, p.Rotate90Degree,
                         slice && p.FlipYAxis);

  if (q.ShowColorBars && q.ColorBarImage != nullptr) {
    DrawColorBar(q.ColorBarImage->Canvas(), clBtnFace, 0, 0, q.ColorBarImage->Width(), q.ColorBarImage->Height(),
                 "AMPLITUDE");
    q.ColorBarImage->Repaint();
  }
  // The overlays leave their own colours and widths in the pen, so it is set again for the frame.
  // The clear brush keeps Rectangle from filling the picture it encloses.
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush.Style = TBrushStyle::Clear;
  c.Rectangle(q.DataRect.Left - q.AxisMarginLeft, q.DataRect.Top - q.AxisMarginTop,
              q.DataRect.Right + q.AxisMarginRight, q.DataRect.Bottom + q.AxisMarginBottom);
  c.Brush = {clWhite, TBrushStyle::Solid};
  q.Image->Repaint();
}
