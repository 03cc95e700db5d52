/*
 * Draws a profile into a bitmap and from there into the window image. PlotProfile runs the stages
 * in order: header and options, geometry, trace pass, composition. The geometry stage either lays
 * the whole view out anew or, after a scroll, shifts the existing bitmap and leaves just the
 * exposed strip to be drawn. The stages hand results on through the shared Header, ProfileRange
 * and DisplayWindows, so their order matters. A scrolled plot relies on the view start, the units
 * per pixel and the visible traces that the previous plot stored for the same window.
 */
#include "graphics/ScreenPlot.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotComposition.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TracePass.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace {

using platform::Round;
using platform::Round32;
using platform::Trunc32;

bool Rotated() { return PlotSettings.Rotate90Degree; }

// White leaves a source unchanged when it is copied with SRCAND, the mode PlotProfile sets on the
// bitmap.
TColor DataFillColor() { return IsPointMode() ? clWhite : PlotSettings.BackgroundColor; }

void FillBitmap(TBitmap& bitmap, const TRect& rect) {
  TCanvas& c = bitmap.Canvas();
  c.Brush = {DataFillColor(), TBrushStyle::Solid};
  c.FillRect(rect);
}

void SetBusy(bool busy) {
  if (PlotWindowState.SetBusyCursor) PlotWindowState.SetBusyCursor(busy);
}

// 3-component data sorted by components: windows 2 and 3 show components
// 2 and 3 of the same ensembles, so their traces start one and two traces
// earlier.
void ShiftProfileStartForComponents(int w) {
  // ProfileStart is changed in place, so the shift may be applied just once per header read. With
  // a trace increment of 0.5 and a start of 10, window 2 starts at 9.5 and window 3 at 9.
  if (!PlotWindowState.ThreeComponentMode || PlotWindowState.ThreeCompSortBox != 1) return;
  if (w == 2) ProfileRange.ProfileStart -= Header.TraceIncrement;
  if (w == 3) ProfileRange.ProfileStart -= 2.0 * Header.TraceIncrement;
}

void ReadHeaderOfWindow(const std::string& dataFileName, int w, int decodeMode) {
  Header.ParameterFileName = ParameterFileNameOf(dataFileName);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(w, decodeMode, 0);
  ShiftProfileStartForComponents(w);
}

// Reserves image borders for the axes that are shown; without axes all four margins stay 0. The
// distance axis sits on top, or at the bottom when the y axis is flipped. The last step can switch
// the rotation off, so callers should query Rotated() after this call.
void SetMargins() {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  d.AxisMarginTop = d.AxisMarginBottom = d.AxisMarginLeft = d.AxisMarginRight = 0;
  if (p.ShowAxis) {
    d.AxisMarginLeft = p.AxisLabelWidth;
    if (p.FlipYAxis) {
      d.AxisMarginBottom = p.AxisLabelHeight;
      if (p.ShowDepthAxis) d.AxisMarginRight = p.AxisLabelWidth;
    } else {
      d.AxisMarginTop = p.AxisLabelHeight;
      if (p.ShowDepthAxis) {
        if (p.Rotate90Degree)
          d.AxisMarginBottom = p.AxisLabelHeight;
        else
          d.AxisMarginRight = p.AxisLabelWidth;
      }
    }
  }
  if (p.PixelsPerTraceMode && p.Rotate90Degree) SetPlotOptionRotate90Degree(false);
}

int DataWidth(const TImage& image) {
  const auto& d = DisplayWindows;
  // Margins wider than the image give 0, not a negative size.
  return std::max(0, image.Width() - d.AxisMarginLeft - d.AxisMarginRight);
}
int DataHeight(const TImage& image) {
  const auto& d = DisplayWindows;
  return std::max(0, image.Height() - d.AxisMarginTop - d.AxisMarginBottom);
}

// Picks the zoom so that, at scale 1, one pixel column holds one trace: 2000 traces on 500 columns
// give ZoomX 4, and a quarter of the profile is visible. ZoomY follows the samples per pixel row
// in the same way unless PixelsPerSampleMode keeps it at 1. The ranges are divided by these zooms,
// so this has to run before they are computed.
void PixelsPerTraceZoom(const TImage& image, int bitmapWidth, TScrollBar* horBar) {
  auto& p = PlotSettings;
  p.ZoomX = bitmapWidth > 0 ? Header.TraceCount * p.WindowScaleX3D / static_cast<float>(bitmapWidth) : 1.0f;
  p.ZoomY = 1;
  const int dataHeight = DataHeight(image);
  if (!p.PixelsPerSampleMode && dataHeight > 0)
    p.ZoomY = Header.SamplesPerTrace / static_cast<float>(dataHeight) * p.WindowScaleY3D;
  if (horBar) horBar->Max = Round32(Settings.ScrollSize * p.ZoomX);
}

// Distance or time per scroll bar unit: 300 still hidden on a bar of 0..100 gives 3. A view that
// already shows everything, a bar without span or no bar gives 0.
double ScrollStep(double rangeLeft, const TScrollBar* bar) {
  if (!bar) return 0;
  const int span = bar->Max - bar->Min;
  return rangeLeft > 0 && span != 0 ? rangeLeft / span : 0;
}

// Visible time range of window w from the given start.
void SetTimeRange(int w, double start, const TScrollBar* across) {
  auto& d = DisplayWindows;
  d.WindowTimeStart[w] = SnapToSampleGrid(start);
  // The end is counted from the snapped start, so start, end and range all lie on the sample grid.
  // A plot range of 0..100 at ZoomY 2 from start 10 ends near 60.
  d.WindowTimeEnd[w] =
      SnapToSampleGrid((d.PlotYMax[w] - d.PlotYMin[w]) / PlotSettings.ZoomY + d.WindowTimeStart[w]);
  d.WindowTimeRange[w] = d.WindowTimeEnd[w] - d.WindowTimeStart[w];
  d.WindowVerScrollStep[w] = ScrollStep(d.PlotYRange[w] - d.WindowTimeRange[w], across);
}

void SetVisibleTraces(int w) {
  auto& d = DisplayWindows;
  if (PlotSettings.UseTraceHeaderDistances) {
    d.WindowFirstTrace[w] = 1;
    d.WindowLastTrace[w] = Header.TraceCount;
  } else if (!(Header.TraceIncrement > 0) || !std::isfinite(Header.TraceIncrement)) {
    // No trace has a position: none is visible.
    d.WindowFirstTrace[w] = 1;
    d.WindowLastTrace[w] = 0;
  } else {
    const double start = ProfileRange.ProfileStart, ti = Header.TraceIncrement;
    // Trace k lies at start + (k - 1) * ti, so truncation yields the trace just before the left
    // edge. With start 0, ti 0.5 and a view of 10..20, the first trace is 20 (at 9.5) and the last
    // 41 (at 20). Neither number is limited to the traces that exist; the first is 0 when the view
    // begins at the profile start.
    d.WindowFirstTrace[w] = Trunc32((d.WindowDistanceStart[w] - start) / ti);
    // The 1 is added in 64 bits and the sum capped, so a quotient at the 32-bit limit does not
    // overflow.
    d.WindowLastTrace[w] = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{Trunc32((d.WindowDistanceEnd[w] - start) / ti)} + 1, 2147483647));
  }
  // Traces to draw, as opposed to traces visible; PrepareScrolledProfileImage later narrows them
  // to the exposed strip.
  d.WindowPlotFirstTrace[w] = d.WindowFirstTrace[w];
  d.WindowPlotLastTrace[w] = d.WindowLastTrace[w];
}

// Visible samples; returns false when the point-mode limit was hit.
bool SetVisibleSamples(int w) {
  auto& d = DisplayWindows;
  const double dt = Header.TimeIncrement;
  if (!(dt > 0) || !std::isfinite(dt)) {
    d.WindowFirstSample[w] = 1;
    d.WindowLastSample[w] = 0;
    d.WindowSampleOffset[w] = 0;
    return true;
  }
  // Sample numbers count from 1: with start time 0 and dt 0.5, time 10 is sample 21.
  auto sampleAt = [&](double t) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(Round32((t - Header.StartTime) / dt) + 1LL, 2147483647));
  };
  d.WindowFirstSample[w] = sampleAt(d.WindowTimeStart[w]);
  d.WindowLastSample[w] = sampleAt(d.WindowTimeEnd[w]);
  d.WindowSampleOffset[w] = 0;
  if (IsPointMode() && d.WindowLastSample[w] > 65000) {
    // Over the limit the range shrinks to the first sample. PrepareProfileImage reports this to
    // the user, the scrolled path does not.
    d.WindowLastSample[w] = d.WindowFirstSample[w];
    return false;
  }
  return true;
}

// Moves the bitmap by d pixels along the profile and returns the exposed
// strip.
TPlotDataRect ShiftBitmap(TBitmap& bitmap, int d, int W, int H) {
  TCanvas& c = bitmap.Canvas();
  const bool rot = Rotated();
  const int along = rot ? H : W;
  // Example for a width of 500: d = -30 copies columns 30..500 to 0..470 and exposes 470..500. d =
  // 30 copies -30..470 to 0..500; the columns read from outside the bitmap land in the exposed
  // strip 0..30, which is filled afterwards.
  const int length = d < 0 ? along + d : along;
  // An earlier plot sets SRCAND on this canvas, which would blend the shifted picture with the old
  // one.
  c.CopyMode = SRCCOPY;
  if (rot)
    c.CopyRect(TRect{0, 0, W, length}, c, TRect{0, -d, W, -d + length});
  else
    c.CopyRect(TRect{0, 0, length, H}, c, TRect{-d, 0, -d + length, H});
  TPlotDataRect strip{0, 0, W, H};
  if (rot) {
    if (d < 0)
      strip.Top = H + d;
    else
      strip.Bottom = d;
  } else {
    if (d < 0)
      strip.Left = W + d;
    else
      strip.Right = d;
  }
  FillBitmap(bitmap, TRect{strip.Left, strip.Top, strip.Right, strip.Bottom});
  return strip;
}

void DrawOverviewRectangle(TPlotProfileRequest& r) {
  // The negated comparisons also reject ranges that are not numbers, so the divisions below have a
  // positive divisor.
  if (!r.OverviewImage || !(r.OverviewXMax > r.OverviewXMin) || !(r.OverviewYMax > r.OverviewYMin)) return;
  const auto& d = DisplayWindows;
  const int w = r.WindowNumber;
  const double xs = r.OverviewXMax - r.OverviewXMin, ys = r.OverviewYMax - r.OverviewYMin;
  const double x0 = (d.WindowDistanceStart[w] - r.OverviewXMin) / xs,
               x1 = (d.WindowDistanceEnd[w] - r.OverviewXMin) / xs;
  const double y0 = (d.WindowTimeStart[w] - r.OverviewYMin) / ys,
               y1 = (d.WindowTimeEnd[w] - r.OverviewYMin) / ys;
  TImage& img = *r.OverviewImage;
  TCanvas& c = img.Canvas();
  c.Brush = {clWhite, TBrushStyle::Solid};
  c.FillRect(TRect{0, 0, img.Width(), img.Height()});
  const int left = Round32(img.Width() * x0), top = Round32(img.Height() * y0);
  c.Brush.Color = clBlack;
  // The size is rounded separately from the position, so the black block keeps its pixel size
  // while the view scrolls. With an overview of 0..200 on 400 pixels, a view of 50..100 covers
  // 100..200.
  c.FillRect(
      TRect{left, top, left + Round32(img.Width() * (x1 - x0)), top + Round32(img.Height() * (y1 - y0))});
  c.Brush.Color = clWhite;
}

// The header just read has trace and sample increments that positions can
// be computed from; otherwise the refusal is shown (once per read, also
// when the increment is not a number at all).
bool HasUsableIncrements() {
  // No message is shown here for a failed read. The negated tests below are also true for NaN, and
  // isfinite adds infinity.
  if (Header.HeaderReadFailed) return false;
  if (!(Header.TraceIncrement > 0) || !std::isfinite(Header.TraceIncrement)) {
    platform::ShowError("traceincrement <= 0");
    return false;
  }
  if (!(Header.TimeIncrement > 0) || !std::isfinite(Header.TimeIncrement)) {
    platform::ShowError("timeincrement <= 0");
    return false;
  }
  return true;
}

// Steps 1-5 of the plot; false when nothing is to be drawn.
bool PrepareHeaderAndOptions(TPlotProfileRequest& r) {
  if (r.DataFileName.empty() || !r.Image || !r.ProfileBitmap || !IsDisplayWindowNumber(r.WindowNumber))
    return false;
  if (Header.PlotEveryNthTrace < 1) Header.PlotEveryNthTrace = 1;
  // The first trace has to lie within one step: with every 4th trace, a first trace of 6 becomes
  // 1.
  if (Header.PlotFirstTrace < 1 || Header.PlotFirstTrace > Header.PlotEveryNthTrace)
    Header.PlotFirstTrace = 1;
  ClearTraceBuffers();
  // Without a read the plot works on the header already in memory.
  if (r.ReadHeader) {
    ReadHeaderOfWindow(r.DataFileName, r.WindowNumber, r.DecodeDisplaySettings ? 0 : 1);
    if (Header.HeaderReadFailed) return false;
    if (Header.TraceCount < 1 || Header.SamplesPerTrace < 1) return false;
  }
  bool failed = false;
  CheckProfileBeforePlot(failed, r.DataFileName);
  if (failed) return false;
  // The trace pass starts from this count, and PlotProfile compares it with the limit afterwards.
  TracePass.MarkerCount = 0;
  const auto& win = PlotWindowState;
  // Flip and rotation are switched off before the geometry stage, because margins, bitmap size and
  // scroll directions depend on the rotation.
  if (PlotSettings.FlipXAxis && (win.SpeedLayerShow || win.SpeedPick || win.Add2ColumData))
    SetPlotOptionFlipXAxis(false);
  if (PlotSettings.Rotate90Degree && win.Add2ColumData) SetPlotOptionRotate90Degree(false);
  return true;
}

// Step 6: the geometry; false when the plot ends here.
bool PrepareGeometry(TPlotProfileRequest& r, TPlotDataRect& R) {
  TBitmap& bitmap = *r.ProfileBitmap;
  const int w = r.WindowNumber;
  if (r.FullReplot) {
    PrepareProfileImage(*r.Image, bitmap, r.HorScrollBar, r.DataFileName, w, r.KeepScrollPosition,
                        r.VerScrollBar);
    // PrepareProfileImage signals that nothing can be drawn through an empty bitmap or a zero
    // distance per pixel.
    if (bitmap.Width() == 0 || bitmap.Height() == 0 || DisplayWindows.WindowXPerPixel[w] == 0) {
      SetBusy(false);
      return false;
    }
    R = {0, 0, bitmap.Width(), bitmap.Height()};
    SetBusy(true);
    return true;
  }
  bool needsFullPlot = false;
  PrepareScrolledProfileImage(*r.Image, bitmap, r.HorScrollBar, w, r.KeepScrollPosition, needsFullPlot,
                              r.VerScrollBar);
  if (needsFullPlot) {
    R = {0, 0, bitmap.Width(), bitmap.Height()};
    // Written back into the request, so that PlotProfile takes the busy cursor away at the end as
    // for any full plot.
    r.FullReplot = true;
    SetBusy(true);
    return true;
  }
  R = {0, 0, bitmap.Width(), bitmap.Height()};
  // Tested before the shift, so a reused bitmap is composed again even if the view did not move.
  if (r.ReuseBitmap) return true;
  const int d = DisplayWindows.WindowViewIntA[w];
  // The view moved by less than a pixel: the plot ends and the stored trace range of the last
  // drawn view stays.
  if (d == 0) {
    SetBusy(false);
    return false;
  }
  R = ShiftBitmap(bitmap, d, DataWidth(*r.Image), DataHeight(*r.Image));
  return true;
}

} // namespace

bool IsPointMode() { return Header.PlotMode == "Pointmode"; }

// Rounds to a multiple of the sample interval, then steps negative times one sample earlier. With
// dt 0.5, 1.2 becomes 1.0, while -1.2 rounds to sample -2 and becomes -1.5. Without a positive
// interval the time comes back unchanged.
double SnapToSampleGrid(double t) {
  const double dt = Header.TimeIncrement;
  if (!(dt > 0)) return t;
  std::int64_t n = Round(t / dt);
  // A time beyond the range of sample numbers (a zoom of almost nothing)
  // saturates; it is not stepped past it.
  if (t < 0 && n > std::numeric_limits<std::int64_t>::min()) --n;
  return static_cast<double>(n) * dt;
}

// Lays out the whole view of a window. The bitmap is sized in two passes: the extent along the
// profile comes first, as the zoom and the distance per pixel need it, and the extent along time
// follows once the time range is known. The header is read again, so trace and sample numbers
// belong to this window's file.
void PrepareProfileImage(TImage& Image, TBitmap& ProfileBitmap, TScrollBar* HorScrollBar,
                         const std::string& DataFileName, int WindowNumber, bool KeepScrollPosition,
                         TScrollBar* VerScrollBar) {
  if (DataFileName.empty() || !IsDisplayWindowNumber(WindowNumber)) return;
  const int w = WindowNumber;
  auto& d = DisplayWindows;
  ReadHeaderOfWindow(DataFileName, w, 1);
  if (!HasUsableIncrements()) {
    // Without positive increments there are no trace or sample positions:
    // an empty bitmap tells the caller that nothing is to be drawn.
    ProfileBitmap.SetSize(0, 0);
    d.WindowXPerPixel[w] = d.WindowYPerPixel[w] = 0;
    return;
  }
  SetMargins();
  const bool rot = Rotated();
  if (rot)
    ProfileBitmap.SetSize(Image.Width(), DataHeight(Image));
  else
    ProfileBitmap.SetSize(DataWidth(Image), Image.Height());
  if (PlotSettings.PixelsPerTraceMode) PixelsPerTraceZoom(Image, ProfileBitmap.Width(), HorScrollBar);
  FillBitmap(ProfileBitmap, TRect{0, 0, ProfileBitmap.Width(), ProfileBitmap.Height()});
  if (!KeepScrollPosition) {
    if (HorScrollBar) HorScrollBar->Position = HorScrollBar->Min;
    if (VerScrollBar) VerScrollBar->Position = VerScrollBar->Min;
    d.WindowHorScrollOffset[w] = 0;
    d.WindowVerScrollOffset[w] = 0;
  }
  const double zoomX = PlotSettings.ZoomX;
  d.WindowDistanceStart[w] = d.PlotXMin[w] + d.WindowHorScrollOffset[w];
  // A plot range of 0..100 at ZoomX 4, scrolled by 30, shows 30..55.
  d.WindowDistanceEnd[w] = (d.PlotXMax[w] - d.PlotXMin[w]) / zoomX + d.WindowDistanceStart[w];
  d.WindowDistanceRange[w] = d.WindowDistanceEnd[w] - d.WindowDistanceStart[w];
  d.WindowHorScrollStep[w] =
      ScrollStep(d.PlotXRange[w] - d.WindowDistanceRange[w], rot ? VerScrollBar : HorScrollBar);
  // The same view without the scroll offset; later scrolls add their offset to it.
  d.WindowViewXStart[w] = d.PlotXMin[w];
  d.WindowViewXEnd[w] = (d.PlotXMax[w] - d.PlotXMin[w]) / zoomX + d.PlotXMin[w];

  SetTimeRange(w, d.PlotYMin[w] + d.WindowVerScrollOffset[w], rot ? HorScrollBar : VerScrollBar);
  SetVisibleTraces(w);
  d.WindowTimeDimension[w] = Header.TimeDimension;
  d.WindowDistanceDimension[w] = Header.DistanceDimension;

  // Cleared first, so that a bitmap without extent leaves 0, which PrepareGeometry takes as
  // nothing to draw.
  d.WindowXPerPixel[w] = 0;
  d.WindowYPerPixel[w] = 0;
  if (rot && ProfileBitmap.Height() > 0)
    d.WindowXPerPixel[w] = static_cast<float>(d.WindowDistanceRange[w] / ProfileBitmap.Height());
  else if (ProfileBitmap.Width() > 0)
    d.WindowXPerPixel[w] = static_cast<float>(d.WindowDistanceRange[w] / ProfileBitmap.Width());

  if (!SetVisibleSamples(w))
    platform::ShowErrorOk("max. number of samples to plot reached - please reduce max. time");

  // An empty time range collapses the bitmap, which ends the plot in PrepareGeometry.
  if (d.WindowTimeRange[w] > 0) {
    if (rot)
      ProfileBitmap.SetWidth(DataWidth(Image));
    else
      ProfileBitmap.SetHeight(DataHeight(Image));
  } else if (rot) {
    ProfileBitmap.SetWidth(0);
  } else {
    ProfileBitmap.SetHeight(0);
  }
  FillBitmap(ProfileBitmap, TRect{0, 0, ProfileBitmap.Width(), ProfileBitmap.Height()});
  if (rot && ProfileBitmap.Width() > 0)
    d.WindowYPerPixel[w] = static_cast<float>(d.WindowTimeRange[w] / ProfileBitmap.Width());
  else if (ProfileBitmap.Height() > 0)
    d.WindowYPerPixel[w] = static_cast<float>(d.WindowTimeRange[w] / ProfileBitmap.Height());
  d.WindowSampleOffset[w] = 0;
}

// Updates the ranges after a scroll and finds by how many pixels the old picture moves. It relies
// on the values the last plot left for this window; the distance per pixel is not computed again.
// A positive shift moves the picture towards higher pixel numbers and exposes the side where the
// profile begins.
void PrepareScrolledProfileImage(TImage& Image, TBitmap& ProfileBitmap, TScrollBar* HorScrollBar,
                                 int WindowNumber, bool KeepScrollPosition, bool& NeedsFullPlot,
                                 TScrollBar* VerScrollBar) {
  NeedsFullPlot = false;
  if (!IsDisplayWindowNumber(WindowNumber)) return;
  const int w = WindowNumber;
  auto& d = DisplayWindows;
  const bool rot = Rotated();
  const double xpp = d.WindowXPerPixel[w];
  const float s = static_cast<float>(d.WindowViewXStart[w] + d.WindowHorScrollOffset[w]);
  const double oldStart = d.WindowDistanceStart[w];
  d.WindowViewValueC[w] = oldStart - s;
  d.WindowViewIntA[w] = xpp != 0 ? Round32(d.WindowViewValueC[w] / xpp) : 0;
  // This first estimate only decides whether a shift is worthwhile; the shift itself is computed
  // below.
  if (std::abs(d.WindowViewIntA[w]) > Image.Width() || KeepScrollPosition) {
    NeedsFullPlot = true;
    FillBitmap(ProfileBitmap, TRect{0, 0, ProfileBitmap.Width(), ProfileBitmap.Height()});
  }
  // One fixed trace is located in the old and the new view, and the shift is the difference of its
  // rounded positions. At 0.1 per pixel, a trace at 50.04 goes from pixel 400 to 370 when the
  // start moves from 10 to 13.06: shift -30, where rounding the distance alone gives -31. This has
  // to precede SetVisibleTraces, which overwrites the last trace.
  const double lastTraceAt = (d.WindowLastTrace[w] - 1.0) * Header.TraceIncrement + ProfileRange.ProfileStart;
  const int p0 = xpp != 0 ? Round32((lastTraceAt - oldStart) / xpp) : 0;
  d.WindowDistanceStart[w] = s;
  d.WindowDistanceEnd[w] = d.WindowViewXEnd[w] + d.WindowHorScrollOffset[w];
  const int p1 = xpp != 0 ? Round32((lastTraceAt - s) / xpp) : 0;
  d.WindowViewIntA[w] = p1 - p0;

  if (PlotSettings.PixelsPerTraceMode) {
    auto& p = PlotSettings;
    p.ZoomY = 1;
    const int dataHeight = DataHeight(Image);
    if (!p.PixelsPerSampleMode && dataHeight > 0)
      p.ZoomY = Header.SamplesPerTrace / static_cast<float>(dataHeight) * p.WindowScaleY3D;
  }
  SetTimeRange(w, d.PlotYMin[w] + d.WindowVerScrollOffset[w], rot ? HorScrollBar : VerScrollBar);
  SetVisibleTraces(w);
  SetVisibleSamples(w);
  if (PlotSettings.UseTraceHeaderDistances) return;
  const int shift = d.WindowViewIntA[w];
  if (shift > 0) {
    d.WindowPlotFirstTrace[w] -= 1;
    // The strip is drawn up to one trace past the previous first trace, so that it joins the
    // shifted picture. If 100..200 was visible and the view now starts at trace 80, traces 79..101
    // are drawn.
    if (!NeedsFullPlot) d.WindowPlotLastTrace[w] = d.WindowViewIntB[w] + 1;
  } else if (shift < 0) {
    d.WindowPlotLastTrace[w] += 1;
    // The mirror case: with 100..200 visible before and 220 now the last, traces 199..221 are
    // drawn.
    if (!NeedsFullPlot) d.WindowPlotFirstTrace[w] = d.WindowViewIntC[w] - 1;
  }
}

// Each stage may end the plot early; then the image is not repainted and the trace numbers kept
// for the next scroll stay as they were. R is the whole bitmap or just the exposed strip, and both
// the trace pass and the composition get it.
void PlotProfile(TPlotProfileRequest& Request) {
  TPlotProfileRequest& r = Request;
  if (!PrepareHeaderAndOptions(r)) return;
  TPlotDataRect R;
  if (!PrepareGeometry(r, R)) return;
  DrawOverviewRectangle(r);
  TCanvas& bc = r.ProfileBitmap->Canvas();
  bc.Pen.Color = PlotSettings.WiggleColor;
  bc.CopyMode = SRCAND;
  r.ProfileBitmap->Monochrome = false;
  TTracePassLayout layout;
  if (!r.ReuseBitmap) RunTracePass(r, R, layout);
  if (TracePass.MarkerCount >= kMaxShownMarkers)
    platform::ShowWarning("max. number for showing markers reached");
  ComposeProfileImage(r, R);
  if (r.FullReplot) SetBusy(false);
  r.Image->Repaint();
  auto& d = DisplayWindows;
  // The next scroll reads these as the traces already in the bitmap, so they are stored only after
  // a completed plot.
  d.WindowViewIntB[r.WindowNumber] = d.WindowFirstTrace[r.WindowNumber];
  d.WindowViewIntC[r.WindowNumber] = d.WindowLastTrace[r.WindowNumber];
}
