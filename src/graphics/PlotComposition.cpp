/*
 * Puts a finished profile bitmap into the window image and surrounds it with axes.
 * ComposeProfileImage works in layers: background, bitmap, trace markers, margin bands, axes and
 * colour bar, each painting over the one before. DrawScreenPlotAxes picks the axis places for the
 * rotated, flipped and normal views and passes them to DrawPlotAxes, with the depth axis last. The
 * layout is worked out afresh from the image size and the margins in DisplayWindows, and the axis
 * increments used are written back there for later steps.
 */
#include "graphics/PlotComposition.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/DIBSurface.h"
#include "graphics/PlotAxes.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TraceMarkers.h"
#include "graphics/TracePass.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <cstring>

namespace {

// The image split into margins and a data area of W by H; Space is the gap between that area and
// an axis. An image 800 wide with margins 60 and 20 leaves W = 720, and one smaller than its
// margins gets 0.
struct TLayout {
  int L, T, B, Rm, W, H, Space;
};

TLayout LayoutOf(const TImage& image) {
  const auto& d = DisplayWindows;
  return {d.AxisMarginLeft,
          d.AxisMarginTop,
          d.AxisMarginBottom,
          d.AxisMarginRight,
          std::max(0, image.Width() - d.AxisMarginLeft - d.AxisMarginRight),
          std::max(0, image.Height() - d.AxisMarginTop - d.AxisMarginBottom),
          PlotSettings.AxisSpace};
}

void InstallPalette(TPlotProfileRequest& r) {
  if (!r.DisplaySurface || !r.Palette) return;
  if (r.FullReplot)
    r.DisplaySurface->SetPalette(r.Palette->LogPalette);
  else
    r.DisplaySurface->SetExistingPalette(r.Palette->LogPalette);
}

void CopyBitmapIntoImage(TPlotProfileRequest& r) {
  const TLayout l = LayoutOf(*r.Image);
  TRect src{0, 0, l.W, l.H};
  // Swapping two edges of the source mirrors the copy. Only one flip is applied, with y before x.
  // Source and target have the same size, so nothing is stretched.
  if (PlotSettings.FlipYAxis)
    std::swap(src.Top, src.Bottom);
  else if (PlotSettings.FlipXAxis)
    std::swap(src.Left, src.Right);
  r.ProfileBitmap->Monochrome = false;
  TCanvas& c = r.Image->Canvas();
  c.CopyMode = SRCCOPY;
  c.CopyRect(TRect{l.L, l.T, l.L + l.W, l.T + l.H}, r.ProfileBitmap->Canvas(), src);
}

void DrawMarkers(TPlotProfileRequest& r) {
  const auto& d = DisplayWindows;
  const int w = r.WindowNumber;
  platform::TBinaryFile file(r.DataFileName);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return;
  }
  const TLayout l = LayoutOf(*r.Image);
  // The window's trace range is cut to the traces that exist, as t is used to seek.
  for (int t = std::max(1, d.WindowFirstTrace[w]); t <= std::min(d.WindowLastTrace[w], Header.TraceCount);
       ++t) {
    // Records count from 0, traces from 1. TraceCarriesMarker takes no argument and relies on the
    // trace just read, so the read must come right before it.
    Seek64(file, t - 1);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    if (TraceCarriesMarker())
      DrawProfileTraceMarker(*r.Image, t, w, l.H, false, static_cast<float>(d.WindowDistanceStart[w]),
                             static_cast<float>(d.WindowDistanceEnd[w]), d.WindowXPerPixel[w]);
  }
  file.Close();
  file.IOResult();
}

void FillAxisBands(TImage& image) {
  const TLayout l = LayoutOf(image);
  TCanvas& c = image.Canvas();
  c.Brush = {PlotSettings.TotalBackgroundColor, TBrushStyle::Solid};
  const int full = l.L + l.W + l.Rm;
  // The flipped view has its horizontal axis at the bottom and counts that band from l.H without
  // the top margin, as DrawScreenPlotAxes does for the axis itself.
  if (PlotSettings.FlipYAxis) {
    c.FillRect(TRect{0, l.H, full, l.B + l.H});
    c.FillRect(TRect{0, 0, l.L, l.B + l.H});
    if (PlotSettings.ShowDepthAxis) c.FillRect(TRect{l.L + l.W, 0, full, l.B + l.H});
  } else {
    c.FillRect(TRect{0, 0, full, l.T});
    c.FillRect(TRect{0, 0, l.L, l.T + l.H});
    image.Repaint();
    if (PlotSettings.ShowDepthAxis) {
      if (PlotSettings.Rotate90Degree)
        c.FillRect(TRect{0, l.T + l.H, full, l.T + l.H + l.B});
      else
        c.FillRect(TRect{l.L + l.W, 0, full, l.T + l.H});
    }
  }
  c.Brush = {clWhite, TBrushStyle::Solid};
}

bool TwoLinesOverlaid() {
  const auto& d = DisplayWindows;
  return !d.HorizontalSplit && !d.VerticalSplit && d.DisplayedLineCount == 2;
}

bool ElevationAxisOn() { return PlotSettings.ElevationAxis && PlotSettings.ElevationAxisEnabled; }

// Turns two-way time into depth: a velocity of 0.1 with unit factor 1 gives 0.05, so time 100 is
// depth 5. A vertical axis that is not in time needs no conversion and gets 1.
float DepthVelocityFactor() {
  if (!Header.TimeAxisIsTime) return 1.0f;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return Settings.PlotVelocity * 0.5f * factor;
}

// One call of the axis routine with the window's bands.
struct TAxisCall {
  TCanvas& Canvas;
  const TLayout& L;
  // The bands are copies because DrawPlotAxes takes them by reference. Canvas and L are
  // references, so both must outlive this object.
  int HBand;
  int VBand;
  void Draw(int x0, int y0, bool horizontal, int direction, int side, const std::string& title, bool grid,
            float& increment, float upp, double maxV, double minV) {
    DrawPlotAxes(x0, y0, L.W, L.H, false, HBand, VBand, Canvas, title, grid, true, direction, horizontal,
                 side, increment, upp, static_cast<float>(maxV), static_cast<float>(minV));
  }
};

void DrawDepthAxis(TImage& image, int w, const TLayout& l, float f, float z0) {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  // The manual depth increment is read from slot 1 for every window. Without one, the window's
  // time increment is converted to depth. The value is a local copy, so the step chosen for the
  // depth axis is not stored.
  float increment = (p.ManualAxisIncrements && d.WindowAxisIncrementZ[1] > 0) ? d.WindowAxisIncrementZ[1]
                                                                              : d.WindowAxisIncrementY[w] * f;
  std::string title;
  BuildDepthAxisTitle(title, Header.TimeAxisIsTime, 1);
  TCanvas& c = image.Canvas();
  const double ts = d.WindowTimeStart[w], te = d.WindowTimeEnd[w];
  const float upp = d.WindowYPerPixel[w] * f;
  const int x = l.L + l.W + l.Space;
  // The velocity-model axis exists only for the plain upright view; rotated or flipped plots use
  // the linear one with the constant factor f.
  if (p.NonLinearDepthAxis && !p.Rotate90Degree && !p.FlipYAxis) {
    int hb = l.T, vb = l.L;
    DrawNonLinearDepthAxis(x, l.T, l.W, false, hb, vb, c, title, p.ShowGrid, true, 1, false, -1, increment, f,
                           d.WindowYPerPixel[w], static_cast<float>(te), static_cast<float>(ts), l.H);
  } else if (p.Rotate90Degree) {
    TAxisCall{c, l, l.T, l.L}.Draw(l.L, l.T + l.H + l.Space, true, 1, 1, title, p.ShowGrid, increment, upp,
                                   te * f, ts * f);
  } else if (p.FlipYAxis) {
    TAxisCall{c, l, l.B, l.L}.Draw(x, l.T, false, -1, -1, title, p.ShowGrid, increment, upp, te * f, ts * f);
  } else if (ElevationAxisOn()) {
    // Elevation falls as depth grows, so the start time gives the maximum. With z0 = 100 and
    // depths 0 to 20 the axis runs from 100 at the top to 80 at the bottom, which Direction -1
    // provides.
    TAxisCall{c, l, l.T, l.L}.Draw(x, l.T, false, -1, -1, title, p.ShowGrid, increment, upp, z0 - ts * f,
                                   z0 - te * f);
  } else {
    TAxisCall{c, l, l.T, l.L}.Draw(x, l.T, false, 1, -1, title, p.ShowGrid, increment, upp, te * f, ts * f);
  }
}

void DrawColorBarImage(TPlotProfileRequest& r) {
  if (!r.ShowColorBar || !r.ColorBarImage) return;
  TImage& img = *r.ColorBarImage;
  // The bar is painted for windows 1 and 7 only, with different backgrounds; for other windows the
  // image is just repainted.
  if (r.WindowNumber == 1)
    DrawColorBar(img.Canvas(), clBtnFace, 0, 0, img.Width(), img.Height(), "AMPLITUDE");
  else if (r.WindowNumber == 7)
    DrawColorBar(img.Canvas(), clWhite, 0, 0, img.Width(), img.Height(), "AMPLITUDE");
  img.Repaint();
}

} // namespace

void DrawScreenPlotAxes(TImage& image, int w) {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  const TLayout l = LayoutOf(image);
  TCanvas& c = image.Canvas();
  // The reduction text is appended to the title in the global header and taken out again at the
  // end. A return in between would leave it there, and the next draw would append it a second
  // time.
  const std::string savedTitle = Header.YAxisName;
  if (p.UseReductionVelocity) AppendReductionVelocityText(Header.YAxisName);
  const std::string& xTitle = Header.XAxisName;
  const std::string yTitle = Header.YAxisName;
  const double ds = d.WindowDistanceStart[w], de = d.WindowDistanceEnd[w];
  const double ts = d.WindowTimeStart[w], te = d.WindowTimeEnd[w];
  const float xpp = d.WindowXPerPixel[w], ypp = d.WindowYPerPixel[w];
  // These are references into DisplayWindows, so the step an axis settles on is stored for the
  // window.
  float& incX = d.WindowAxisIncrementX[w];
  float& incY = d.WindowAxisIncrementY[w];
  // With a depth axis shown, that axis draws the grid in this direction, so the time axis leaves
  // it out and two sets of lines do not mix.
  const bool timeGrid = p.ShowGrid && !p.ShowDepthAxis;
  const float z0 = ElevationReferenceValue();
  const float f = DepthVelocityFactor();
  TAxisCall axis{c, l, l.T, l.L};
  // Rotation wins over the y flip and the y flip over the x flip; they are not combined.
  if (p.Rotate90Degree) {
    if (ElevationAxisOn())
      axis.Draw(l.L - l.Space, l.T, false, -1, 1, xTitle, p.ShowGrid, incX, xpp, z0 - ds, z0 - de);
    else
      axis.Draw(l.L - l.Space, l.T, false, 1, 1, xTitle, p.ShowGrid, incX, xpp, de, ds);
    axis.Draw(l.L, l.T - l.Space, true, 1, -1, yTitle, timeGrid, incY, ypp, te, ts);
  } else if (p.FlipYAxis) {
    TAxisCall bottom{c, l, l.B, l.L};
    bottom.Draw(l.L, l.H + l.Space, true, 1, 1, xTitle, p.ShowGrid, incX, xpp, de, ds);
    bottom.Draw(l.L - l.Space, l.T, false, -1, 1, yTitle, timeGrid, incY, ypp, te, ts);
  } else if (p.FlipXAxis) {
    axis.Draw(l.L, l.T - l.Space, true, -1, -1, xTitle, p.ShowGrid, incX, xpp, de, ds);
    axis.Draw(l.L - l.Space, l.T, false, 1, 1, yTitle, timeGrid, incY, ypp, te, ts);
  } else {
    axis.Draw(l.L, l.T - l.Space, true, 1, -1, xTitle, p.ShowGrid, incX, xpp, de, ds);
    // When the vertical axis is already a length, elevations replace it directly. The increment is
    // a local copy here, so the stored incY stays untouched.
    if (ElevationAxisOn() && Header.TimeDimension == Header.DistanceDimension) {
      float depthIncrement = (p.ManualAxisIncrements && d.WindowAxisIncrementZ[1] > 0)
                                 ? d.WindowAxisIncrementZ[1]
                                 : d.WindowAxisIncrementY[w] * f;
      std::string depthTitle;
      BuildDepthAxisTitle(depthTitle, Header.TimeAxisIsTime, 1);
      axis.Draw(l.L - l.Space, l.T, false, -1, 1, depthTitle, timeGrid, depthIncrement, ypp * f, z0 - ts * f,
                z0 - te * f);
    } else {
      axis.Draw(l.L - l.Space, l.T, false, 1, 1, yTitle, timeGrid, incY, ypp, te, ts);
    }
  }
  // Comes after the time axis because it may derive its increment from the one that axis has just
  // stored.
  if (p.ShowDepthAxis) DrawDepthAxis(image, w, l, f, z0);
  Header.YAxisName = savedTitle;
}

void ComposeProfileImage(TPlotProfileRequest& request, const TPlotDataRect& R) {
  TPlotProfileRequest& r = request;
  TCanvas& ic = r.Image->Canvas();
  ic.Brush = {IsPointMode() ? clWhite : PlotSettings.BackgroundColor, TBrushStyle::Solid};
  ic.FillRect(TRect{0, 0, r.Image->Width(), r.Image->Height()});
  // A reused bitmap skips the palette, the point-mode transfer and the markers; only the copy,
  // axes and colour bar are renewed.
  if (!r.ReuseBitmap) {
    InstallPalette(r);
    if (IsPointMode() && !PlotSettings.UseTraceHeaderDistances) TransferPointModeImage(r, R);
  }
  CopyBitmapIntoImage(r);
  if (PlotSettings.ShowMarker && !r.ReuseBitmap) DrawMarkers(r);
  if (PlotSettings.ShowAxis && r.DrawAxes) {
    // Painted after the markers, so parts of them that reach into the margins are covered before
    // the axes are drawn there.
    FillAxisBands(*r.Image);
    // With two lines overlaid, window 2 leaves the axes out, so they are not drawn a second time
    // over those of the other line.
    if (!(r.WindowNumber == 2 && TwoLinesOverlaid())) DrawScreenPlotAxes(*r.Image, r.WindowNumber);
  }
  DrawColorBarImage(r);
}

void ClearTraceHeaderPair(TTraceHeaderRecord& first, TTraceHeaderRecord& second) {
  // Gain has to be set after the memset, which zeroes it too. Clearing by bytes requires the
  // record to stay plain data without owning members.
  std::memset(&first, 0, sizeof first);
  std::memset(&second, 0, sizeof second);
  first.Gain = 1.0f;
  second.Gain = 1.0f;
}

void ClearCurrentTraceHeaderAndSamples() {
  TTraceHeaderRecord& h = TraceIo.TraceHeader();
  std::memset(&h, 0, sizeof h);
  h.Gain = 1.0f;
  // Clears kMaxSamples + 1 values, so index kMaxSamples is included and the buffer must be at
  // least that long.
  std::fill(TraceIo.TraceSamples16(), TraceIo.TraceSamples16() + kMaxSamples + 1, std::int16_t{0});
}
