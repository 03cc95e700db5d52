/*
 * Prepares the samples of one trace for display and draws them as colour cells, a wiggle line or
 * filled lobes; it also draws the colour bar. The preparation step copies the trace into a scratch
 * buffer, filters, shifts, normalises and decimates it, and leaves the result in the shared
 * display buffer, from which the drawing functions read. Preparation therefore has to run before a
 * trace is drawn or a colour map is built for it, and a second preparation overwrites the first.
 * Samples count from 1 in these buffers. Three-component colours take their own way through
 * numbered work blocks.
 */
#include "graphics/TraceDrawing.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/Palettes.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "signal/DisplayFilters.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace {

using platform::Round;

// Unchecked access: the caller keeps i between 0 and kDisplayBufferSize - 1. DisplayAt is the
// checked form for reading.
float& Display(std::int64_t i) { return TraceDrawing.DisplayTraceSamples[static_cast<std::size_t>(i)]; }

// Reads 0 outside the buffer, so the drawing code may look at the neighbour before the first or
// after the last sample without a test of its own.
float DisplayAt(std::int64_t i) {
  if (i < 0 || i >= kDisplayBufferSize) return 0.0f;
  return TraceDrawing.DisplayTraceSamples[static_cast<std::size_t>(i)];
}

// Lowest of the 129 colour indices b to b + 128 of the scale; b + 64 is its middle.
int Base() { return PlotSettings.ColorIndexBase; }

// The first index i whose sample FirstSample + i - 1 is at least 1: those
// before it are skipped without a step each.
std::int32_t FirstShownIndex(std::int32_t FirstSample) {
  // FirstSample -3 gives 5, since -3 + 5 - 1 = 1, and a FirstSample of 1 or more gives 1. The
  // subtraction is done in 64 bits because 2 minus the lowest 32-bit value would overflow.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(2 - std::int64_t{FirstSample}, 1, 2147483647));
}

// How many of SampleCount displayed samples from FirstSample lie in the
// display buffer; those after it are all zero.
std::int32_t ShownSampleCount(std::int32_t FirstSample, std::int32_t SampleCount) {
  // The last element is kDisplayBufferSize - 1, so with 65537 elements and FirstSample 65000 at
  // most 537 samples fit: 65000 + 537 - 1 = 65536. A negative SampleCount gives 0.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{kDisplayBufferSize} - FirstSample, 0, std::max(0, SampleCount)));
}

// Display velocity of the depth and reduction shifts in header units.
float HeaderPlotVelocity() {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return Settings.PlotVelocity * factor;
}

// x0 of the trace; row of displayed sample k for wiggles (point mode adds
// one sample).
int BaselineColumn(const TTracePlacement& p, const TCanvas& canvas) {
  // TraceIndex counts from 1: with offset 10, index 3, increment 0.5 and start 2 the distance is
  // (10 + 3 - 1) * 0.5 + 2 = 8.
  double d = (static_cast<double>(p.TraceOffset) + p.TraceIndex - 1) * p.TraceIncrement + p.ProfileStart;
  // The distance comes from the header currently loaded in TraceIo, so that must be the header of
  // the trace being placed.
  if (PlotSettings.UseTraceHeaderDistances) d = TraceIo.TraceHeader().Distance;
  const int x0 = platform::Round32Plus((d - p.ActXStart) / p.XPerPixel, p.MarginLeft);
  // Mirrors the column within the data area, here for the printer only: margin 50, width 400 and
  // column 60 give 100 + 400 - 60 = 440.
  if (PlotSettings.FlipXAxis && canvas.IsPrinter)
    return platform::Round32(2.0L * p.MarginLeft + p.AreaWidth - static_cast<long double>(x0));
  return x0;
}

// k counts from 0 and may be a fraction, which the lobe fill uses for zero crossings between
// samples. With start time 10, PlotYMin 0, increment 0.5, decimation 2 and 0.1 per pixel, k = 4
// gives time 14, which is 140 pixels below the top margin.
int SampleRow(const TTracePlacement& p, double k) {
  const double t = static_cast<double>(p.StartTime) - p.PlotYMin + k * p.TimeIncrement * p.Decimation;
  // Saturating: far outside the picture a row is at the edge of the 32-bit
  // range, not past it.
  const int y = platform::Round32Plus(t / p.YPerPixel, p.MarginTop);
  // Mirrored within the data area, so rows fall as k grows; callers must not take a later sample's
  // row to be the larger one.
  if (p.FlipVertical)
    return platform::Round32(2.0L * p.MarginTop + p.AreaHeight - static_cast<long double>(y));
  return y;
}

// The point as drawn: rotation exchanges the roles of x and y.
TPoint Placed(int x, int y) {
  if (PlotSettings.Rotate90Degree) return {y, x};
  return {x, y};
}

// Column of a sample of value v: the baseline plus a clipped deflection in pixels, held inside the
// data area. In normalised mode WiggleClip is a percentage of the scale: scale 20 and clip 150
// give a limit of 30, so v = -2 is drawn at -30 and not -40. Otherwise WiggleClip is the limit in
// pixels itself.
int DeflectedColumn(const TTracePlacement& p, const TCanvas& canvas, int x0, float v) {
  double a = 0;
  if (PlotSettings.TraceNormalize) {
    const double limit = static_cast<double>(Header.WiggleScaleNorm) * Header.WiggleClip / 100.0;
    a = std::clamp(static_cast<double>(v) * Header.WiggleScaleNorm, -std::fabs(limit), std::fabs(limit));
  } else {
    // Rounded to whole pixels before the clip, so the limit applies to the rounded deflection.
    a = static_cast<double>(platform::Round32(static_cast<double>(v) * Header.WiggleScale));
    const double limit = std::fabs(static_cast<double>(Header.WiggleClip));
    a = std::clamp(a, -limit, limit);
  }
  // Written as a negated comparison so that NaN, which fails every comparison, also ends as no
  // deflection; the clamps above let NaN through.
  if (!(std::fabs(a) <= 1e10)) a = 0;
  const int right =
      p.MarginLeft + ((PlotSettings.Rotate90Degree && canvas.IsPrinter) ? p.AreaHeight : p.AreaWidth);
  // The deflection added with saturation: the baseline may lie at the edge
  // of the 32-bit range (a trace far off a huge zoom).
  return std::clamp(platform::Round32Plus(a, x0), p.MarginLeft, std::max(p.MarginLeft, right));
}

// Layer-show colour of a trace index; a multiple of 100 takes code 100.
TColor LayerShowColor(std::int32_t traceIndex) {
  // Index 201 gives code 1. The remainder of a negative index is negative, so -5 becomes 95; the
  // code always ends in 1 to 100, as the table lookup below requires.
  int code = traceIndex % 100;
  if (code <= 0) code += 100;
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(code - 1)];
}

std::size_t MaxPolyPoints() {
  return static_cast<std::size_t>(std::clamp<std::int32_t>(PlotSettings.MaxWiggleSamples, 2, kMaxSamples));
}

// SampleToColorIndex takes its integers by reference, hence the local copies. The zero range with
// UseRange false selects the mapping without an explicit amplitude range.
std::int32_t ColorIndexOfDisplayed(std::int32_t i, std::int32_t firstSample) {
  std::int32_t c = 0, fs = firstSample;
  SampleToColorIndex(i, c, fs, 0, 0, false);
  return c;
}

// The scratch trace of the display preparation, kept between traces: a
// fresh buffer of 65537 values for every trace cost more than the drawing.
// Elements from Dirty on are 0.
struct TDisplayWork {
  std::vector<float> Values = std::vector<float>(kDisplayBufferSize, 0.0f);
  std::int64_t Dirty = 0;
};
// One per thread, so that a Dirty mark always belongs to the buffer it describes.
thread_local TDisplayWork DisplayWork;

// The scratch trace, 0 from element length + 1 on (element 0 too); the
// caller writes elements 1..length.
std::vector<float>& CleanDisplayWork(std::int32_t length) {
  TDisplayWork& w = DisplayWork;
  w.Values.resize(kDisplayBufferSize);
  w.Values[0] = 0.0f;
  const std::int64_t from = std::max<std::int64_t>(1, std::int64_t{length} + 1);
  // Only what the last trace left behind is cleared: after one of 2000 samples, a trace of 1000
  // clears elements 1001 to 2000. A longer trace has nothing to clear, because the caller
  // overwrites elements 1 to length.
  if (w.Dirty > from) std::fill(w.Values.begin() + from, w.Values.begin() + w.Dirty, 0.0f);
  // The mark covers just what the caller is to write. Code that writes past length must raise it,
  // or the next trace finds old samples behind its end.
  w.Dirty = std::max<std::int64_t>(1, std::int64_t{length} + 1);
  return w.Values;
}

// Decimation of n display samples by d (step 10 of the preparation).
void DecimateDisplay(float* values, std::int64_t n, std::int32_t d) {
  if (d <= 1 || n < 1) return;
  const std::int64_t q = n / d;
  // Works in place because element i * d is never before i, so no source is overwritten before it
  // is read. With n = 10 and d = 3, elements 3, 6 and 9 move to 1, 2 and 3, and elements 4 to 10
  // are zeroed.
  for (std::int64_t i = 1; i <= q; ++i)
    values[i] = values[i * d];
  for (std::int64_t i = q + 1; i <= n && i < kDisplayBufferSize; ++i)
    values[i] = 0;
}

// A manual title wins and is cut to 20 characters. The standard title AMPLITUDE gives way to the
// value dimension in the header, if there is one; other titles stay.
std::string ColorBarTitle(const std::string& title) {
  if (PlotSettings.ManualColorBarSign) return PlotSettings.ManualColorBarSignEdit.substr(0, 20);
  if (title == "AMPLITUDE" && !Header.ValueDimension.empty()) return Header.ValueDimension;
  return title;
}

// Decimals for the labels: the larger the scale, the smaller the amplitudes along the bar, so the
// more decimals they need. An unnormalised scale of 800 lies between 50 and 1000 and gets one.
// Past the last limit general is set and the returned 0 has no meaning.
int DecimalsForScale(float scale, bool normalised, bool& general) {
  general = false;
  const float limits[5] = {normalised ? 0.05f : 50.0f, normalised ? 0.5f : 1000.0f,
                           normalised ? 5.0f : 20000.0f, normalised ? 50.0f : 400000.0f,
                           normalised ? 500.0f : 2000000.0f};
  for (int d = 0; d < 5; ++d)
    if (scale < limits[d]) return d;
  general = true;
  return 0;
}

// Turns a colour index back into the amplitude it stands for. Index b + 96 gives u = 0.5; with
// PlotScale 1024 and zero level 0 this is 0.5 / 1024 * 2048 = 1, shown with two decimals. It has
// to stay the inverse of the mapping in TColorIndexMap, or the bar no longer matches the plot.
std::string ColorBarLabel(int i) {
  const int b = Base();
  const double u = (i - b - 64) / 64.0;
  const bool norm = PlotSettings.TraceNormalize;
  const bool threeCompScale = ThreeComponentColorsOn() && PlotWindowState.ThreeComponentColoredEnabled;
  double value = u;
  float scale = Header.PlotScale;
  bool normalisedScale = false;
  // Three-component colours are not normalised, so their labels use the amplitude scale even when
  // trace normalisation is on. With neither scale usable the label stays the plain fraction from
  // -1 to 1.
  if ((!norm || threeCompScale) && Header.PlotScale > 0) {
    value = u / Header.PlotScale * 2048.0 + Header.AmplitudeZeroLevel;
  } else if (PlotSettings.PlotScaleNorm != 0) {
    value = u / PlotSettings.PlotScaleNorm;
    scale = PlotSettings.PlotScaleNorm;
    normalisedScale = true;
  }
  bool general = false;
  const int d = DecimalsForScale(scale, normalisedScale, general);
  std::string text = general ? platform::FormatGeneral(value, 6) : platform::FormatFixed(value, 6, d);
  if (i == b) text = "<" + text;
  if (i == b + 128) text = ">" + text;
  return text;
}

} // namespace

// Blocks count from 1, and a number out of range gives block 1. The blocks are shared:
// three-component preparation reads 1 and 2 and writes 3 and 4, while the energy decay step reads
// its gains from the block of its slot.
float* TraceWorkBlock(int k) {
  if (k < 1 || k > kTraceWorkBlocks) k = 1;
  return TraceDrawing.TraceWorkBuffer.data() + static_cast<std::size_t>(k - 1) * kDisplayBufferSize;
}

bool ThreeComponentColorsOn() {
  return PlotWindowState.ThreeComponentMode && PlotWindowState.ThreeComponentColored;
}

// Packs red into the lowest byte, then green, then blue. An entry outside the palette takes the
// nearest end.
TColor PaletteEntryColor(int e) {
  e = std::clamp(e, 0, kPaletteChannelLength - 1);
  return static_cast<TColor>(PaletteRed(e)) | (static_cast<TColor>(PaletteGreen(e)) << 8) |
         (static_cast<TColor>(PaletteBlue(e)) << 16);
}

// Reads the settings once, so that a loop over samples need not fetch them again. Build the map
// after the trace is prepared: it keeps the zero level of that moment. An explicit range counts
// only when Max is above Min.
TColorIndexMap::TColorIndexMap(float Min, float Max, bool UseRange, bool threeComponent)
    : FValues(threeComponent ? TraceWorkBlock(3) : TraceDrawing.DisplayTraceSamples.data()),
      FZero(Header.AmplitudeZeroLevel), FMin(Min), FRangeWidth(static_cast<double>(Max) - Min),
      FScaleNorm(PlotSettings.PlotScaleNorm), FPlotScale(Header.PlotScale), FBase(Base()),
      FByRange(UseRange && Max > Min), FNormalised(PlotSettings.TraceNormalize && !threeComponent),
      FZeroInBackground(PlotSettings.UseBackgroundColorFor0Value) {
  // The displayed samples were divided by this maximum, so the zero level must be too: level 100
  // with maximum 500 becomes 0.2.
  if (PlotSettings.TraceNormalize && TraceDrawing.DisplayNormMaximum > 0 && !threeComponent)
    FZero /= TraceDrawing.DisplayNormMaximum;
}

// Builds a new map on each call, so loops over many samples should hold one map, as
// DrawPointModeTrace does. Index 3 from FirstSample 10 is element 12.
void SampleToColorIndex(std::int32_t& SampleIndex, std::int32_t& ColorIndex, std::int32_t& FirstSample,
                        float Min, float Max, bool UseRange) {
  ColorIndex =
      TColorIndexMap(Min, Max, UseRange).OfElement(static_cast<std::int64_t>(SampleIndex) + FirstSample - 1);
}

void AmplitudeToColorIndex(std::int32_t& ColorIndex, bool UseRange, float Value, float Min, float Max) {
  ColorIndex = TColorIndexMap(Min, Max, UseRange, false).Clamped(Value);
}

// Draws 128 steps of colour along the longer side, with labels beside them and the title at the
// top. Half of t is kept free at each end. The brush is left solid white.
void DrawColorBar(TCanvas& canvas, TColor BackColor, int X, int Y, int Width, int Height,
                  const std::string& Title) {
  const std::string title = ColorBarTitle(Title);
  canvas.Brush = {BackColor, TBrushStyle::Solid};
  canvas.FillRect(TRect{X, Y, X + Width, Y + Height});
  canvas.Font = Settings.NumberFont;
  const bool horizontal = Width > Height;
  // A very short title is measured as XXX, so the layout does not depend on its text.
  const int titleHeight = canvas.TextHeight(title.size() < 3 ? "XXX" : title);
  const int t = 4 * titleHeight + 10;
  // Pixels per colour step: title height 15 gives t = 70, and a bar 582 high then has (582 - 70) /
  // 128 = 4.
  const double s = ((horizontal ? Width : Height) - t) / 128.0;
  int interval = 8;
  const int labelHeight = std::max(1, platform::Round32(1.25 * canvas.TextHeight("8")));
  // Interval 8 writes 17 labels and 16 writes 9; the wider one is taken when fewer than 16 label
  // heights fit, and for every horizontal bar.
  if (horizontal || (Height - t) / labelHeight < 16) interval = 16;
  const int b = Base();
  const int th = canvas.TextHeight("8");
  for (int i = b; i <= b + 128; ++i) {
    // With a base of 0, index 0 gets no step of colour, but its label is still written below.
    if (i > 0) {
      canvas.Brush = {PaletteEntryColor(i), TBrushStyle::Solid};
      // Both edges are rounded from a multiple of s, so a step ends exactly where the next begins,
      // even when s is not a whole number.
      if (horizontal)
        canvas.FillRect(TRect{X + t / 2 + platform::Round32((i - 1) * s), Y,
                              X + t / 2 + platform::Round32(i * s), Y + Height / 4});
      else
        canvas.FillRect(TRect{X + 1, Y + t / 2 + platform::Round32((i - 1) * s), X + Width / 3,
                              Y + t / 2 + platform::Round32(i * s)});
    }
    if ((i - b) % interval != 0) continue;
    canvas.Brush = {BackColor, TBrushStyle::Solid};
    canvas.Pen.Color = clBlack;
    const std::string label = ColorBarLabel(i);
    if (horizontal)
      canvas.TextOut(X + t / 2 + platform::Round32((i - 1) * s) - canvas.TextWidth(label) / 2,
                     Y + Height / 3 + th / 2, label);
    else
      canvas.TextOut(X + Width / 3 + 10, Y + t / 2 + platform::Round32(i * s) - th / 2, label);
  }
  canvas.Brush = {BackColor, TBrushStyle::Solid};
  canvas.Pen.Color = clBlack;
  if (horizontal)
    canvas.TextOut(X + Width / 2 - canvas.TextWidth(title) / 2, Y + (2 * titleHeight) / 3, title);
  else
    canvas.TextOut(X + Width / 2 - canvas.TextWidth(title + "O") / 2, Y + t / 8, title);
  canvas.Brush = {clWhite, TBrushStyle::Solid};
}

// Collects one cell per sample first and paints afterwards, because which rows of a cell stay
// visible depends on the cells after it.
void DrawPointModeTrace(TCanvas& canvas, std::int32_t FirstSample, std::int32_t SampleCount,
                        const TTracePlacement& p, std::int32_t CellWidth, std::int32_t CellHeight) {
  if (CellWidth % 2 == 0 && CellWidth < std::numeric_limits<std::int32_t>::max()) ++CellWidth;
  // Half extents in 64 bits, since adding 1 to the largest 32-bit size would overflow. Width 4 has
  // become 5 and gives 3 pixels to either side.
  const long long hw = (static_cast<long long>(CellWidth) + 1) / 2, hh = (static_cast<long long>(CellHeight) + 1) / 2;
  const int x = std::clamp(BaselineColumn(p, canvas), p.MarginLeft, p.MarginLeft + std::max(0, p.AreaWidth));
  const TColorIndexMap colours(0, 0, false);
  // Each cell is a rectangle of one colour from the previous sample's row to
  // its own, drawn over the cells before it.
  struct TCell {
    long long From, To;
    TColor Color;
  };
  std::vector<TCell> cells;
  const std::int32_t shown = ShownSampleCount(FirstSample, SampleCount);
  cells.reserve(static_cast<std::size_t>(std::max(0, shown)) + 1);
  bool first = true;
  long long top = 0;
  for (std::int32_t i = FirstShownIndex(FirstSample); i <= shown; ++i) {
    const std::int32_t k = FirstSample + i - 1;
    const long long y = SampleRow(p, k);
    const TColor color =
        PaletteEntryColor(colours.OfElement(static_cast<std::int64_t>(i) + FirstSample - 1) + 1);
    if (first) top = y - hh;
    first = false;
    // With hh = 2 and rows 10, 14 and 18, the second and third cells span 8 to 16 and 12 to 20, so
    // the second stays visible on 8 to 12. The min and max keep From below To when a vertical flip
    // makes the rows fall.
    cells.push_back({std::min(top, y + hh), std::max(top, y + hh), color});
    top = y - hh;
  }
  if (shown < SampleCount) {
    // The samples past the display buffer are all zero: one cell of their
    // colour over the rows their cells cover, not a cell each.
    const std::int64_t from = std::max<std::int64_t>(std::int64_t{FirstSample} + shown, 1);
    const std::int64_t to = std::int64_t{FirstSample} + SampleCount - 1;
    const long long y0 = SampleRow(p, static_cast<double>(from)), y1 = SampleRow(p, static_cast<double>(to));
    if (first) top = y0 - hh;
    // All four edges are compared because under a vertical flip y1 lies above y0.
    const long long lo = std::min({top, y0 + hh, y1 + hh, y1 - hh}),
                    hi = std::max({top, y0 + hh, y1 + hh, y1 - hh});
    // Asks for the element just past the buffer, so OfElement has to accept that index and treat
    // it as a zero sample.
    cells.push_back({lo, hi, PaletteEntryColor(colours.OfElement(kDisplayBufferSize) + 1)});
  }
  if (cells.empty()) return;
  // Drawn from the last cell back, each only on the rows no later cell
  // covers, the picture is the same and each pixel is set once: a slice
  // zoomed far in has cells many times the picture's size.
  const bool rotated = PlotSettings.Rotate90Degree;
  // The time axis runs along the canvas width when rotated and along its height otherwise.
  const long long along = rotated ? canvas.Width() : canvas.Height(), across = rotated ? canvas.Height() : canvas.Width();
  // Held to one pixel outside the canvas, so that the casts to int fit however large the cell is.
  const int a0 = static_cast<int>(std::clamp<long long>(x - hw, -1, across + 1));
  const int a1 = static_cast<int>(std::clamp<long long>(x + hw, -1, across + 1));
  std::vector<char> painted(static_cast<std::size_t>(std::max(0LL, along)), 0);
  // Pixels along the time axis not yet painted; at 0 the earlier cells are wholly covered and the
  // loop ends.
  long long left = along;
  for (auto it = cells.rbegin(); it != cells.rend() && left > 0; ++it) {
    const long long from = std::max(it->From, 0LL), to = std::min(it->To, along);
    canvas.Brush = {it->Color, TBrushStyle::Solid};
    // Paints the free runs of the cell, end row excluded. If rows 5 to 9 are taken, a cell from 3
    // to 12 is drawn as 3 to 5 and 10 to 12.
    for (long long r = from; r < to;) {
      if (painted[static_cast<std::size_t>(r)]) {
        ++r;
        continue;
      }
      long long e = r;
      while (e < to && !painted[static_cast<std::size_t>(e)]) painted[static_cast<std::size_t>(e++)] = 1;
      left -= e - r;
      if (rotated)
        canvas.FillRect(TRect{static_cast<int>(r), a0, static_cast<int>(e), a1});
      else
        canvas.FillRect(TRect{a0, static_cast<int>(r), a1, static_cast<int>(e)});
      r = e;
    }
  }
  // The pen and brush of the last cell, as drawing it left them.
  canvas.Pen.Color = cells.back().Color;
  canvas.Brush = {cells.back().Color, TBrushStyle::Solid};
}

void DrawWiggleTraceLine(TCanvas& canvas, std::int32_t FirstSample, std::int32_t SampleCount,
                         const TTracePlacement& p) {
  TColor color = PlotSettings.WiggleColor;
  if (PlotSettings.UseSecColorForIkomp2 && TraceIo.TraceHeader().FieldRecordNumber == 2)
    color = PlotSettings.SecWiggleColor;
  // Tested last, so the layer colour overrides the second wiggle colour.
  if (PlotSettings.UseLayerShowColors) color = LayerShowColor(p.TraceIndex);
  canvas.Pen.Color = color;
  const int x0 = BaselineColumn(p, canvas);
  const std::size_t limit = MaxPolyPoints();
  std::vector<TPoint> points;
  const std::int32_t shown = ShownSampleCount(FirstSample, SampleCount);
  points.reserve(std::min<std::size_t>(limit, static_cast<std::size_t>(std::max(0, shown)) + 1));
  // Collects points and hands them to the canvas when limit is reached. Marks are drawn at once,
  // so the line is drawn over them.
  auto add = [&](TPoint pt, bool mark) {
    if (points.size() >= limit) {
      canvas.Polyline(points);
      points.clear();
    }
    points.push_back(pt);
    if (mark && PlotSettings.ShowSinglePoints) {
      canvas.MoveTo(pt.x - 2, pt.y);
      canvas.LineTo(pt.x + 2, pt.y);
      canvas.MoveTo(pt.x, pt.y - 2);
      canvas.LineTo(pt.x, pt.y + 2);
    }
  };
  for (std::int32_t i = FirstShownIndex(FirstSample); i <= shown; ++i) {
    const std::int32_t k = FirstSample + i - 1;
    // Sample k lies k - 1 intervals after the start time, so sample 1 is at the start itself.
    add(Placed(DeflectedColumn(p, canvas, x0, DisplayAt(k)), SampleRow(p, k - 1)), true);
  }
  if (shown < SampleCount) {
    // Past the display buffer every sample is zero: the line runs straight
    // at no deflection to the last one (a vertical zoom-out over billions of
    // samples draws one segment, not a point each).
    const std::int64_t from = std::max<std::int64_t>(std::int64_t{FirstSample} + shown, 1);
    const std::int64_t to = std::int64_t{FirstSample} + SampleCount - 1;
    const int x = DeflectedColumn(p, canvas, x0, 0.0f);
    add(Placed(x, SampleRow(p, static_cast<double>(from - 1))), false);
    add(Placed(x, SampleRow(p, static_cast<double>(to - 1))), false);
  }
  canvas.Polyline(points);
}

void DrawWiggleTraceFill(TCanvas& canvas, std::int32_t Reserved, std::int32_t FirstSample,
                         std::int32_t SampleCount, const TTracePlacement& p) {
  // Used as a sign filter in lobeSample: 1 keeps positive samples, -1 negative ones, and 0 (modes
  // 0 and 2) both, as the product is then 0. Mode 0 also colours each lobe by its peak.
  const int f = Header.WiggleFillMode == 2 ? 0 : Header.WiggleFillMode;
  const bool colored = Header.WiggleFillMode == 0;
  TColor fill = PlotSettings.UseLayerShowColors ? LayerShowColor(p.TraceIndex) : PlotSettings.WiggleFillColor;
  const int x0 = BaselineColumn(p, canvas);
  const std::size_t limit = MaxPolyPoints();
  auto v = [&](std::int32_t i) { return DisplayAt(static_cast<std::int64_t>(FirstSample) + i - 1); };
  auto inTrace = [&](std::int32_t i) {
    const std::int64_t recorded = static_cast<std::int64_t>(FirstSample - 1) * p.Decimation + i;
    return recorded >= 1 && recorded <= Header.SamplesPerTrace;
  };
  auto lobeSample = [&](std::int32_t i) {
    const float x = v(i);
    return x != 0 && static_cast<double>(x) * f >= 0 && inTrace(i) && FirstSample + i - 1 >= 1;
  };
  // Row of displayed sample i shifted by a fraction of one interval.
  auto row = [&](std::int32_t i, double shift) { return SampleRow(p, FirstSample + i - 2 + shift); };

  // Past the display buffer every sample is zero and starts no lobe.
  SampleCount = ShownSampleCount(FirstSample, SampleCount);
  std::int32_t i = FirstShownIndex(FirstSample);
  while (i <= SampleCount) {
    if (!lobeSample(i)) {
      ++i;
      continue;
    }
    std::vector<TPoint> poly;
    const std::int32_t start = i;
    int startRow = row(start, 0);
    // The lobe starts where the line crosses zero between the two samples. With 1 before and 3
    // here the shift is -3 / 4, three quarters of an interval back. The first index has no
    // neighbour in view, so its lobe starts at its own row.
    if (start > 1) {
      const double a = std::fabs(v(start - 1)), b = std::fabs(v(start));
      if (a + b > 0) {
        startRow = row(start, -b / (a + b));
        poly.push_back(Placed(x0, startRow));
      }
    }
    const bool positive = v(start) > 0;
    std::int32_t peak = start;
    std::int32_t last = start;
    // A lobe runs on until a zero, a change of sign, a sample the fill mode excludes or the end of
    // the trace.
    for (std::int32_t j = start; j <= SampleCount && lobeSample(j) && (v(j) > 0) == positive; ++j) {
      const TPoint pt = Placed(DeflectedColumn(p, canvas, x0, v(j)), row(j, 0));
      // Once limit - 2 points are held, later samples replace the last one, which keeps two places
      // for the baseline points that close the lobe.
      if (poly.size() < limit - 2)
        poly.push_back(pt);
      else
        poly.back() = pt;
      if (std::fabs(v(j)) > std::fabs(v(peak))) peak = j;
      last = j;
    }
    int endRow = row(last, 0);
    if (last < SampleCount) {
      const float next = v(last + 1);
      const double a = std::fabs(v(last)), b = std::fabs(next);
      // The same interpolation forwards: 3 here and -1 next put the end 3 / 4 of an interval after
      // this sample. If the next sample is zero or has the same sign, the lobe ends at its own
      // last row.
      if (next != 0 && (next > 0) != positive && a + b > 0) endRow = row(last, a / (a + b));
    }
    poly.push_back(Placed(x0, endRow));
    poly.push_back(Placed(x0, startRow));
    if (colored) fill = PaletteEntryColor(ColorIndexOfDisplayed(peak, FirstSample) + 1);
    canvas.Pen.Color = fill;
    canvas.Brush = {fill, TBrushStyle::Solid};
    canvas.Polygon(poly);
    // last is at least start, so the scan always moves on; a lobe of the other sign may begin
    // right here.
    i = last + 1;
  }
  canvas.Pen.Color = clBlack;
  canvas.Brush = {clWhite, TBrushStyle::Solid};
}

// Fills the display buffer for one trace, with sample FirstSample at element 1. The steps build on
// each other: filters and gains work on recorded times, then come the elevation shift, the window
// with its reduction shift, normalisation and decimation. Slot selects the gain block and the
// profile mean.
void ApplyDisplayFiltersToTrace(std::int32_t FirstSample, std::int32_t LastSample, std::int32_t Decimation,
                                std::int32_t Slot, float Position, std::int32_t TraceNumber) {
  if (Slot < 1 || Slot > 4) Slot = 1;
  const auto& ps = PlotSettings;
  const std::int32_t spt = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  LastSample = std::min(LastSample, kMaxSamples);
  std::int32_t length = std::clamp(LastSample, 0, kMaxSamples);
  // The reduction shift brings up samples from after LastSample, so the whole trace has to be
  // filtered.
  if (ps.UseReductionVelocity && spt > length) length = spt;
  const float dt = Header.TimeIncrement;

  std::vector<float>& work = CleanDisplayWork(length);
  std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + length, work.begin() + 1);
  // The filters below may write anywhere in the buffer.
  const bool stripes = Slot == 1 && ps.StripePreviewActive && PlotWindowState.TraceInterpolationExists &&
                       PlotWindowState.RemoveStripes;
  if (ps.Dewow || ps.AGCGain || stripes || ps.UseTraceHeaderElevations)
    DisplayWork.Dirty = kDisplayBufferSize;

  if (ps.Dewow) {
    // Window length in samples: 10 at an increment of 0.5 is 20, averaged from 10 after to 10
    // before each sample.
    const std::int64_t n =
        dt > 0 ? std::clamp<std::int64_t>(platform::Round(static_cast<long double>(ps.DewowWindow) / dt), 1,
                                          2048)
               : 1;
    SubtractRunningMeanTrace(TraceIo.TraceSamples, work, length, static_cast<int>(n / 2),
                             -static_cast<int>(n / 2));
  }
  if (ps.AGCGain) {
    float window = ps.AGCWindow;
    ApplyAgcGain(work, work, window, 0, 0, 10000, length, PlotSettings.DataScale);
  }
  if (stripes) CompensateStripes(work, work, TraceNumber, length);
  if (ps.EnergyDecay) {
    // The gains must already be in the block of this slot; nothing here computes them.
    const float* gain = TraceWorkBlock(Slot);
    for (std::int32_t j = 1; j <= length; ++j)
      work[static_cast<std::size_t>(j)] *= gain[j];
  }
  // The display gains hold trace t at [t - 1].
  const auto& gains = TraceHeaderArrays.PrimaryTraceGains;
  // Stored gains apply to slot 1 and formats 2 and 3 only. A gain of 0 leaves the trace as it is
  // instead of blanking it.
  if (ps.TraceGain && Slot == 1 && !gains.empty() &&
      (Header.DataFormatCode == 2 || Header.DataFormatCode == 3) && TraceNumber >= 1 &&
      static_cast<std::size_t>(TraceNumber) <= gains.size() &&
      gains[static_cast<std::size_t>(TraceNumber - 1)] != 0) {
    const float g = gains[static_cast<std::size_t>(TraceNumber - 1)];
    for (std::int32_t j = 1; j <= length; ++j)
      work[static_cast<std::size_t>(j)] *= g;
  }
  if (ps.UseTraceHeaderElevations) {
    const double v = HeaderPlotVelocity();
    const double r = ElevationReferenceValue();
    const auto& h = TraceIo.TraceHeader();
    // Held within the buffer's reach before it is added: an elevation of
    // 1e30 in a header (or a velocity near 0) shifts every sample out.
    const std::int64_t s = (v > 0 && dt > 0) ? std::clamp<std::int64_t>(platform::Round(((r - h.ReceiverZ) + (r - h.ShotZ)) / v / dt),
                                                                        -2 * std::int64_t{kMaxSamples}, 2 * std::int64_t{kMaxSamples})
                                             : 0;
    const std::int64_t n = std::max<std::int64_t>(spt, std::min<std::int64_t>(spt + s, kMaxSamples));
    std::vector<float> shifted(kDisplayBufferSize, 0.0f);
    for (std::int64_t j = 1; j <= length; ++j)
      if (j + s >= 1 && j + s <= n)
        shifted[static_cast<std::size_t>(j + s)] = work[static_cast<std::size_t>(j)];
    work.swap(shifted);
    length = static_cast<std::int32_t>(n);
  }
  std::int64_t r = 0;
  if (ps.UseReductionVelocity) {
    const double v = HeaderPlotVelocity();
    // Position 30 with the shot at 10, velocity 0.1 and increment 1 gives 200, so sample 201
    // appears in the place of sample 1.
    if (v > 0 && dt > 0)
      r = platform::Round(std::fabs(static_cast<double>(Position) - Header.ShotPosition) / v / dt);
  }
  // A first sample far before the trace (a saturated scroll position) fills
  // only the buffer's length, not every index up to the last sample.
  const std::int64_t lastShown =
      std::min<std::int64_t>(LastSample, static_cast<std::int64_t>(FirstSample) + kDisplayBufferSize - 2);
  for (std::int64_t i = FirstSample; i <= lastShown; ++i) {
    const std::int64_t target = i - FirstSample + 1;
    const std::int64_t source = i + r;
    Display(target) = (i < 1 || source < 1 || source > spt || source >= kDisplayBufferSize)
                          ? 0.0f
                          : work[static_cast<std::size_t>(source)];
  }
  std::int64_t n = (FirstSample == 1 && LastSample == spt) ? LastSample : std::int64_t{LastSample} - FirstSample;
  n = std::clamp<std::int64_t>(n, 0, kDisplayBufferSize - 1);
  // 0 means not normalised; a value left from the trace before would wrongly scale the zero level
  // in TColorIndexMap.
  TraceDrawing.DisplayNormMaximum = 0;
  if (ps.TraceNormalize) {
    float m = 0;
    for (std::int64_t i = 1; i <= n; ++i)
      m = std::max(m, std::fabs(Display(i)));
    // One divisor for the whole profile keeps the strength of the traces relative to each other,
    // which the maximum of each trace would level out.
    if (ps.ProfileNormalize) m = TraceDrawing.ProfileMeanAbsAmplitude[static_cast<std::size_t>(Slot)];
    // A trace of zeros has maximum 0 and is left undivided.
    if (m > 0)
      for (std::int64_t i = 1; i <= n; ++i)
        Display(i) /= m;
    TraceDrawing.DisplayNormMaximum = m;
  }
  // Comes after normalisation, so that the maximum also counts peaks at samples the decimation
  // drops.
  DecimateDisplay(TraceDrawing.DisplayTraceSamples.data(), n, Decimation);
}

// Shifts, windows and decimates one colour component without filters or normalisation. Block 1
// goes to block 3 and block 2 to block 4; the source block stays unchanged because the work is
// done on a copy.
void PrepareThreeComponentColorTrace(std::int32_t FirstSample, std::int32_t LastSample,
                                     std::int32_t Decimation, std::int32_t Slot, float Position,
                                     std::int32_t Block) {
  if (Block < 1 || Block > 2) Block = 1;
  LastSample = std::clamp(LastSample, 0, kDisplayBufferSize - 1);
  std::vector<float> work(TraceWorkBlock(Block), TraceWorkBlock(Block) + kDisplayBufferSize);
  std::int64_t r = 0;
  if (PlotSettings.UseReductionVelocity) {
    const double v = HeaderPlotVelocity();
    const float dt = Header.TimeIncrement;
    if (v > 0 && dt > 0)
      r = platform::Round(std::fabs(static_cast<double>(Position) - Header.ShotPosition) / v / dt);
  }
  if (r > 0) {
    // Runs upwards in place: element j + r is read before the loop reaches and overwrites it.
    for (std::int64_t j = 1; j <= LastSample; ++j)
      work[static_cast<std::size_t>(j)] = j + r <= LastSample ? work[static_cast<std::size_t>(j + r)] : 0.0f;
  }
  float* target = TraceWorkBlock(Block + 2);
  const std::int64_t lastShown =
      std::min<std::int64_t>(LastSample, static_cast<std::int64_t>(FirstSample) + kDisplayBufferSize - 2);
  for (std::int64_t i = FirstSample; i <= lastShown; ++i)
    target[i - FirstSample + 1] = i < 1 ? 0.0f : work[static_cast<std::size_t>(i)];
  const std::int64_t n = std::clamp<std::int64_t>(std::int64_t{LastSample} - FirstSample, 0, kDisplayBufferSize - 1);
  TraceDrawing.DisplayNormMaximum = 0;
  DecimateDisplay(target, n, Decimation);
}

// Preparation writes only the range asked for, so samples of an earlier, longer trace stay in the
// buffers until they are cleared here. Element 0 is left alone, as samples start at 1.
void ClearTraceBuffers() {
  std::fill(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.end(), 0.0f);
  std::fill(TraceDrawing.DisplayTraceSamples.begin() + 1,
            TraceDrawing.DisplayTraceSamples.begin() + 1 + kMaxSamples, 0.0f);
}
