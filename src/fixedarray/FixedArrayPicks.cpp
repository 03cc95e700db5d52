/*
 * Maps picks to pixels and draws them as small symbols over the line pictures and the time slice.
 * Each picture has a work image that supplies the background to restore;
 * DrawFixedArrayPickOverlays copies its result back into work images, while RedrawFixedArrayPicks
 * leaves them as they were. With 3D picks PlotFixedArrayPicks does the mapping, otherwise
 * PlotPicksIntoImage does. The axis margins are shared state that PlotFixedArrayPicks sets for its
 * own image, so its callers here set the default ones again afterwards.
 */
#include "fixedarray/FixedArrayPicks.h"

#include "analysis2d/PickCommands.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/UnitFactors.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/ImageCopy.h"
#include "graphics/PickDrawing.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::size_t At(int n) { return static_cast<std::size_t>(n); }

// The reduction velocity of the display in distance per time unit; 0 when
// the display is not reduced.
double ReductionVelocity() {
  if (!PlotSettings.UseReductionVelocity) return 0;
  float factor = 1, perBase = 1;
  std::string unit = Settings.VelocityDimension;
  // Only factor is used afterwards; perBase is there to satisfy the call.
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return static_cast<double>(Settings.PlotVelocity) * factor;
}

struct TSymbolPen {
  int Width = 1;
  int Half = 1;
};

// The symbol font is put on the canvas just long enough to measure an "x", then the caller's font
// returns. A text height of 13 gives a half size of 13 / 6 = 2; heights below 6 still give 1.
TSymbolPen SymbolPen(TCanvas& c) {
  TSymbolPen p;
  p.Width = Settings.SymbolFont.Style == platform::fsBold ? 2 : 1;
  const platform::TFontValue saved = c.Font;
  c.Font = Settings.SymbolFont;
  p.Half = std::max(1, c.TextHeight("x") / 6);
  c.Font = saved;
  return p;
}

// Colour, width and style must be on the canvas before the call. pen.Width has to match the canvas
// pen, because it decides how far the cross's ends are extended.
void Symbol(TCanvas& c, int x, int y, const TSymbolPen& pen) {
  const int s = pen.Half;
  if (Settings.Dialog.PickSymbols == 0) {
    // The cross's far ends reach one pixel further with a thin pen, as the
    // line routine leaves out its last point.
    const int e = pen.Width == 1 ? 1 : 0;
    c.MoveTo(x - s, y - s);
    c.LineTo(x + s + e, y + s + e);
    c.MoveTo(x - s, y + s);
    c.LineTo(x + s + e, y - s - e);
    return;
  }
  // The dash lies along the distance axis, which runs down the image when the display is rotated.
  if (PlotSettings.Rotate90Degree) {
    c.MoveTo(x, y - s);
    c.LineTo(x, y + s);
  } else {
    c.MoveTo(x - s, y);
    c.LineTo(x + s, y);
  }
}

// CopyImageToImage takes the source first: Restore copies work over image, Commit copies image
// over work.
void Restore(TImage& image, TImage& work) { CopyImageToImage(work, image, SRCCOPY); }
void Commit(TImage& image, TImage& work) { CopyImageToImage(image, work, SRCCOPY); }

} // namespace

TColor FixedArrayPickColour(std::int32_t code, bool useCode, bool useLayerShowColours) {
  return useCode && useLayerShowColours ? LayerShowColorOfCode(code) : static_cast<TColor>(Settings.PicksColor);
}

void DrawPickSymbol(TCanvas& canvas, int x, int y, TColor colour) {
  const TSymbolPen pen = SymbolPen(canvas);
  canvas.Pen.Color = colour;
  canvas.Pen.Width = pen.Width;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Pen.Mode = TPenMode::Copy;
  Symbol(canvas, x, y, pen);
}

void PlotFixedArrayPicks(TImage& image, bool sliceMode, std::int32_t first, std::int32_t last,
                         const TotalLineGraphRecord& picks, std::int32_t count, int window,
                         std::int32_t lineNumber, const TFixedArrayPickView& view) {
  if (!IsDisplayWindowNumber(window)) return;
  const auto& d = DisplayWindows;
  const auto& f = FixedArray;
  const std::size_t w = At(window);
  const double xpp = d.WindowXPerPixel[w], ypp = d.WindowYPerPixel[w];
  if (xpp == 0 || ypp == 0) return;
  // The option for time slices alone can flip the slice while the line windows stay unflipped, so
  // the margins are set for each call.
  const bool flipped = PlotSettings.FlipYAxis || (sliceMode && PlotOptionsGlobals.FlipYAxisOnlyTimeSlices);
  SetFixedArrayAxisMargins(flipped);
  first = std::max(first, 1);
  last = std::min(last, UsablePickCount(picks, count));
  if (first > last) return;
  // The slice's vertical axis is the lines' cross position: the reduction
  // of the time display does not apply to it.
  const double v = sliceMode ? 0 : ReductionVelocity();
  const double sliceStart = f.CurrentSliceTime, sliceEnd = f.CurrentSliceTime + f.SliceTimeWindow;
  // "Slices" (2) lifts the time filter in the slice but leaves the line windows limited to their
  // own line.
  const bool everyPick = view.PickViewAll == 1 || (sliceMode && view.PickViewAll == 2);
  TCanvas& c = image.Canvas();
  const TSymbolPen pen = SymbolPen(c);
  c.Pen.Width = pen.Width;
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Mode = TPenMode::Copy;
  c.Pen.Color = view.PanelColour;
  const int right = image.Width() - d.AxisMarginRight, bottom = image.Height();
  for (std::int32_t i = first; i <= last; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    double value = 0;
    if (sliceMode) {
      // Both ends of the time window count, so a pick exactly on the edge is shown.
      if (!everyPick && !(p.Time >= sliceStart && p.Time <= sliceEnd)) continue;
      // A line number from a file that names no line of the set has no
      // place in the slice.
      if (p.ShotNo < 1 || p.ShotNo > f.FixedArrayLineCount) continue;
      value = f.FixedArrayLineCrossPositions[At(p.ShotNo)];
    } else {
      if (!everyPick && p.ShotNo != lineNumber) continue;
      value = p.Time;
      // The reduced time takes off the travel time over the shot distance: at v = 2, a pick at
      // distance 30 with its shot at 10 and time 25 moves to 25 - 20 / 2 = 15.
      if (v != 0) value -= std::fabs(p.Distance - p.ShotX) / v;
    }
    // Pixels from the window's start: with a start of 100 and 0.5 per pixel, a pick at 110 lies 20
    // pixels inside the left margin.
    const double along = (p.Distance - d.WindowDistanceStart[w]) / xpp;
    const double down = (flipped ? d.WindowTimeEnd[w] - value : value - d.WindowTimeStart[w]) / ypp;
    // Infinite, NaN or huge offsets are dropped before rounding, as they would not fit a 32-bit
    // pixel position.
    if (!std::isfinite(along) || !std::isfinite(down) || std::fabs(along) > 1e9 || std::fabs(down) > 1e9) continue;
    int x = platform::Round32Plus(along, d.AxisMarginLeft);
    int y = platform::Round32Plus(down, d.AxisMarginTop);
    // In the rotated display distance runs down and the value runs to the right, counted from the
    // window's start.
    if (PlotSettings.Rotate90Degree) {
      y = platform::Round32Plus(along, d.AxisMarginTop);
      x = platform::Round32Plus((value - d.WindowTimeStart[w]) / ypp, d.AxisMarginLeft);
    }
    x = std::min(x, 32000);
    // The test is on the symbol's centre, so its arms may reach over the plot's edge.
    if (x < d.AxisMarginLeft || x > right || y < d.AxisMarginTop || y > bottom) continue;
    const TColor colour = view.UseCodeColours ? LayerShowColorOfCode(p.Code) : view.PanelColour;
    if (c.Pen.Color != colour) c.Pen.Color = colour;
    Symbol(c, x, y, pen);
  }
  c.Pen.Color = clBlack;
  c.Pen.Width = 1;
  c.Brush.Style = TBrushStyle::Clear;
}

// Nothing is copied back to the work images, so repeated calls start from the same background and
// symbols of removed picks disappear. The second line window is left alone.
void RedrawFixedArrayPicks(TFixedArrayImages& images, const TFixedArrayViewControls& controls,
                           const TFixedArrayPickView& view) {
  const std::int32_t n = PickSets.ActualPickCount;
  Restore(images.ProfileImage1, images.ProfileImage1Work);
  if (FixedArrayPicks.UsePicks3D) {
    PlotFixedArrayPicks(images.ProfileImage1, false, 1, n, PickSets.ActualPicks, n, kCurrentLineWindow,
                        controls.LineNumber, view);
    if (FixedArray.TimeSlicesAvailable) {
      Restore(images.TimeSliceImage, images.TimeSliceImageWork);
      PlotFixedArrayPicks(images.TimeSliceImage, true, 1, n, PickSets.ActualPicks, n, kTimeSliceWindow,
                          controls.LineNumber, view);
      // This copy has to follow the plotting, as it keeps the slice together with its picks.
      CopyImageToImage(images.TimeSliceImage, images.TimeSliceImagePick, SRCCOPY);
      images.TimeSliceImage.Repaint();
    }
    SetFixedArrayAxisMargins();
  } else {
    SetFixedArrayAxisMargins();
    PlotPicksIntoImage(images.ProfileImage1, images.ProfileImage1Work, kCurrentLineWindow, n, PickSets.ActualPicks,
                       1, n, TPickDrawOptions{});
  }
  images.ProfileImage1.Repaint();
}

void DrawFixedArrayPickOverlays(TFixedArrayImages& images, const TFixedArrayViewControls& controls,
                                const TFixedArrayPickView& view, bool adaptationMode) {
  const std::int32_t n = PickSets.ActualPickCount;
  // Layer-show mode keeps picks out of the second window, yet that image is still restored below
  // whenever it is shown.
  const bool second = controls.ShowSecondProfile && !controls.LayerShowMode;
  Restore(images.ProfileImage1, images.ProfileImage1Work);
  if (controls.ShowSecondProfile) Restore(images.ProfileImage2, images.ProfileImage2Work);
  // The margin call changes place between the branches: PlotFixedArrayPicks sets margins itself
  // and needs them reset afterwards, while PlotPicksIntoImage is given the default ones
  // beforehand.
  const auto intoLine = [&](TImage& image, TImage& work, int window, std::int32_t line) {
    if (FixedArrayPicks.UsePicks3D) {
      PlotFixedArrayPicks(image, false, 1, n, PickSets.ActualPicks, n, window, line, view);
      SetFixedArrayAxisMargins();
    } else {
      SetFixedArrayAxisMargins();
      PlotPicksIntoImage(image, work, window, n, PickSets.ActualPicks, 1, n, TPickDrawOptions{});
    }
  };
  intoLine(images.ProfileImage1, images.ProfileImage1Work, kCurrentLineWindow, controls.LineNumber);
  if (second) intoLine(images.ProfileImage2, images.ProfileImage2Work, kSecondLineWindow, controls.LineNumber + 1);
  if (FixedArrayPicks.UsePicks3D && FixedArray.TimeSlicesAvailable) {
    Restore(images.TimeSliceImage, images.TimeSliceImageWork);
    PlotFixedArrayPicks(images.TimeSliceImage, true, 1, n, PickSets.ActualPicks, n, kTimeSliceWindow,
                        controls.LineNumber, view);
    CopyImageToImage(images.TimeSliceImage, images.TimeSliceImagePick, SRCCOPY);
    SetFixedArrayAxisMargins();
  }
  // From here on, restoring from the work image brings the picks back with the picture.
  Commit(images.ProfileImage1, images.ProfileImage1Work);
  if (adaptationMode)
    Commit(images.TimeSliceImage, images.TimeSliceImageWork);
  else if (controls.ShowSecondProfile)
    Commit(images.ProfileImage2, images.ProfileImage2Work);
}

void AutoLoadFixedArrayLinePicks(const std::string& dataFile, const std::string& postPosition) {
  const std::string file = AutoLoadPickFileOfLine(dataFile, postPosition);
  if (!FileExistsByReset(file)) {
    // Without a pick file the set is emptied, otherwise the picks of the line shown before would
    // appear on this one.
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    return;
  }
  bool error = false;
  ReadPickFile(PickSets.ActualPickCount, PickSets.ActualPicks, error, file, true, false, false, kPickKindBinary,
               false);
  // A failed read may have filled part of the set, so nothing of it is kept.
  if (error) ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
}
