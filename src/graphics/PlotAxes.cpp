/*
 * Draws the frame of a profile plot on a canvas: axis lines, titles, ticks, numbers, dotted grid
 * lines and labels for single traces. Linear and depth axes take the same path: a label factor is
 * chosen from the unscaled range, range and increment are multiplied by it, the title is written,
 * a whole-number step is settled, and ticks run over that step before the increment is divided
 * back. They differ in how a value becomes a pixel: a linear axis has a constant number of pixels
 * per step, a depth axis searches a table of sample depths. Both read the globals Header,
 * PlotSettings and Settings and change the canvas pen, brush and font as they go.
 */
#include "graphics/PlotAxes.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Ansi.h"
#include "platform/BinaryFile.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using platform::Round32;
using platform::Round32Plus;
using platform::Trunc;

// A last stop for both tick loops, whatever the geometry; they test with <=, so at most 10001
// ticks are drawn.
constexpr int kMaxTicks = 10000;
// One byte, the micro sign of Latin-1 and Windows-1252, not the two bytes of UTF-8. A UTF-8 unit
// string would not compare equal in ThousandsTitle.
const std::string kMicro = std::string(1, '\xB5');

// Values are multiplied by F before they are rounded to whole tick numbers. For 10 and 100
// TickText puts the decimal point back (2.5 becomes 25 and prints as "2.5"); for the other factors
// except 1 the title has to carry the power of ten.
struct TLabelFactor {
  float F = 10;
  std::string Title;
};

bool AxisLanguageGerman() { return Settings.AxisLanguage == 1; }

// The title of a time or distance axis labelled in thousands: the next
// larger unit where there is one, else the factor appended.
std::string ThousandsTitle(const std::string& title) {
  const std::string& t = Header.TimeDimension;
  // The match is exact and takes either language, whatever the setting; only the new title follows
  // the setting. With "ms" none of the cases below applies and the default stays, so 12000 is
  // shown as 12 under "TIME [s]".
  if (title == "TIME [" + t + "]" || title == "ZEIT [" + t + "]") {
    std::string unit = " [s]";
    if (t == "ns" || t == "NSEK" || t == "NSEC")
      unit = " [" + kMicro + "s]";
    else if (t == "ps")
      unit = " [ns]";
    else if (t == kMicro + "s")
      unit = " [ms]";
    return (AxisLanguageGerman() ? "ZEIT" : "TIME") + unit;
  }
  const std::string& d = Header.DistanceDimension;
  if (d == "METER" && (title == "DISTANCE [" + d + "]" || title == "ENTFERNUNG [" + d + "]"))
    return std::string(AxisLanguageGerman() ? "ENTFERNUNG" : "DISTANCE") + " [KM]";
  return title + "*10E+3";
}

// The first matching rule wins, so the order counts: large values with exponent titles, then very
// small ranges, then the plain cases. A manual plot range (p) waives the minimum span s of the
// exponent rules. With exponents on and automatic steps, 0 to 50000 gets 0.001, and the axis is
// numbered 0, 10, 20 up to 50.
TLabelFactor LinearLabelFactor(const std::string& title, float maxV, float minV, float inc, int height) {
  const bool e = PlotSettings.AxisWithExponent, m = PlotSettings.ManualAxisIncrements;
  const bool p = Header.ManualPlotRange;
  const double s = static_cast<double>(maxV) - minV;
  // A manual increment under 1000 would drop below 1 after scaling, and ticks need whole steps, so
  // it falls through to a milder factor. The limits 100 and 10 in the next two rules do the same
  // for their factors.
  if (e && (maxV >= 10000 || minV <= -10000) && !(m && inc < 1000) && (p || s >= 2000))
    return {0.001f, ThousandsTitle(title)};
  if (e && (maxV >= 10000 || minV <= -10000) && (!m || inc >= 100) && (p || s >= 200))
    return {0.01f, title + "*10E+2"};
  // Height is the height of the plot even when the axis is horizontal, so this factor is kept to
  // low plots in both directions.
  if (e && (maxV >= 1000 || minV <= -1000) && (!m || inc >= 10) && (p || s >= 20) && height < 400)
    return {0.1f, title + "*10"};
  // Small ranges are blown up so that a whole step fits: 0 to 0.005 becomes 0 to 50, which
  // AutomaticStep divides by tens.
  if ((maxV < 0.01f && minV > -0.01f) || s < 0.01) return {10000, title + "*10E-4"};
  if (m && inc > 0 && inc < 0.01f) return {10000, title + "*10E-4"};
  if ((maxV < 0.05f && minV > -0.05f) || s < 0.051) return {1000, title + "*10E-3"};
  if (m && inc > 0 && inc < 0.1f) return {1000, title + "*10E-3"};
  // The title stays as it is, because TickText writes factor 100 with two decimals: 0 to 0.25
  // becomes 0 to 25 and is numbered 0.00, 0.10, 0.20.
  if ((maxV < 0.3f && minV > -0.3f) || s < 0.3) return {100, title};
  // Manual increments under 0.1 were taken above, so one that is still below 1 needs a single
  // decimal: 0.5 becomes the whole step 5.
  if ((maxV >= 3 || minV <= -3) && s >= 3) return {(m && inc > 0 && inc < 1) ? 10.0f : 1.0f, title};
  return {10, title};
}

// Works like LinearLabelFactor with other limits: factor 0.001 starts at 100000 instead of 10000,
// its title always gets the appended power and not a larger unit, and small ranges have no factor
// 1000.
TLabelFactor DepthLabelFactor(const std::string& title, float maxV, float minV, float inc, int height) {
  const bool e = PlotSettings.AxisWithExponent, m = PlotSettings.ManualAxisIncrements;
  const bool p = Header.ManualPlotRange;
  const double s = static_cast<double>(maxV) - minV;
  if (e && (maxV >= 100000 || minV <= -100000) && !(m && inc < 1000) && (p || s >= 2000))
    return {0.001f, title + "*10E+3"};
  if (e && (maxV >= 10000 || minV <= -10000) && (!m || inc >= 100) && (p || s >= 200))
    return {0.01f, title + "*10E+2"};
  if (e && (maxV >= 1000 || minV <= -1000) && (!m || inc >= 10) && (p || s >= 20) && height < 400)
    return {0.1f, title + "*10"};
  if ((maxV < 0.01f && minV > -0.01f) || s < 0.01) return {10000, title + "*10E-4"};
  if (m && inc < 0.01f) return {10000, title + "*10E-4"};
  if ((maxV < 0.3f && minV > -0.3f) || s < 0.3) return {100, title};
  if (m && inc < 0.1f) return {100, title};
  if ((maxV >= 3 || minV <= -3) && s >= 3) return {(m && inc < 1) ? 10.0f : 1.0f, title};
  return {10, title};
}

// A tick number: n as an integer, or n / 10 and n / 100 with one or two
// decimals (a point as separator, at least 3 characters).
std::string TickText(long long n, float f) {
  n = std::max(n, -LLONG_MAX); // its magnitude must be a long as well
  int decimals = 0;
  if (f == 10) decimals = 1;
  if (f == 100) decimals = 2;
  if (decimals == 0) return std::to_string(n);
  const long long div = decimals == 1 ? 10 : 100;
  // The sign is taken off before dividing and written separately, because integer division drops
  // it for values between -1 and 0: n = -5 with factor 10 gives 0 and 5, and only the prefix makes
  // it "-0.5".
  const long long a = n < 0 ? -n : n;
  std::string frac = std::to_string(a % div);
  // Restores the zeros the remainder loses: 105 with factor 100 leaves 5, which must become "05"
  // to read 1.05 and not 1.5.
  while (static_cast<int>(frac.size()) < decimals)
    frac = "0" + frac;
  std::string text = (n < 0 ? "-" : "") + std::to_string(a / div) + "." + frac;
  while (text.size() < 3)
    text = " " + text;
  return text;
}

// Centres the title along the axis and sets it off by part of the band. side gives both the side
// of the axis and the turn of a vertical title.
void WriteAxisTitle(TCanvas& c, int x0, int y0, int width, int height, int hBand, int vBand, bool horizontal,
                    int side, const std::string& title) {
  c.Font = Settings.TextFont;
  c.FontAngle = 0;
  const int h = c.TextHeight(title), w = c.TextWidth(title);
  if (horizontal) {
    int y = y0 + (hBand * side) / 2;
    // Above the axis the text has to be lifted by about its own height, or it would hang down
    // towards the numbers.
    if (side == -1) y -= Round32(0.95 * h);
    c.TextOut(x0 + width / 2 - w / 2, y, title);
    return;
  }
  const TCanvasFont keep = c.SelectedFont();
  TRotatedFont rotated;
  // The angle is in tenths of a degree, so side 1 reads upwards and side -1 downwards. That is why
  // the start point below lies half a text width under the centre in the first case and over it in
  // the second.
  CreateRotatedFont(c.Font, side * 900, rotated);
  // If no rotated font could be made, the title is still written, in the font already selected.
  if (rotated.Created) c.SelectFont(rotated.Font);
  const TBrushStyle brush = c.Brush.Style;
  c.Brush.Style = TBrushStyle::Clear;
  if (side == -1)
    c.TextOut(x0 + vBand - vBand / 6, y0 + height / 2 - w / 2, title);
  else
    c.TextOut(x0 - vBand + vBand / 6, y0 + height / 2 + w / 2, title);
  c.Brush.Style = brush;
  c.SelectFont(keep);
}

// The line starts 5 pixels inside the plot, clear of the axis, and ends 5 pixels past the far
// edge. side turns it towards the data: -1 runs down from an axis on top, or left from one on the
// right.
void DrawGridLine(TCanvas& c, bool horizontal, int x0, int y0, int width, int height, int side, int at) {
  const TBrushStyle brush = c.Brush.Style;
  c.Pen = {PlotSettings.GridColor, 1, TPenStyle::Dot, TPenMode::Copy};
  c.Brush.Style = TBrushStyle::Clear;
  if (horizontal) {
    c.MoveTo(at, y0 - 5 * side);
    c.LineTo(at, y0 - (height + 5) * side);
  } else {
    c.MoveTo(x0 + 5 * side, at);
    c.LineTo(x0 + (width + 5) * side, at);
  }
  // The pen goes back to its default, not to the caller's pen, so DrawLinearTicks has to set the
  // pen colour again for each tick.
  c.Pen = TPen{};
  c.Brush.Style = brush;
}

// Reaches a pixels to both sides of the axis line; side only turns the direction of the stroke.
void Tick(TCanvas& c, bool horizontal, int x0, int y0, int side, int at, int a) {
  if (horizontal) {
    c.MoveTo(at, y0 - a);
    c.LineTo(at, y0 + a);
  } else {
    c.MoveTo(x0 - side * a, at);
    c.LineTo(x0 + side * a, at);
  }
}

// The automatic tick step: the largest power of ten that fits at least
// twice into the range (0 below a range of 2).
long long AutomaticStep(double s) {
  long long v = 1;
  // A range of 19 gives 1 and a range of 20 gives 10. Below 2, or for a negative range, the loop
  // never runs and 1 / 10 gives 0, which callers take as "no ticks". The upper bound limits the
  // result to 1e11.
  while (v < 1000000000000LL && Trunc(s / v) >= 2)
    v *= 10;
  return v / 10;
}

// The arguments of one DrawPlotAxes call that stay fixed while its ticks are drawn; Direction and
// Side have the meaning given there.
struct TAxisFrame {
  int X0, Y0, Width, Height;
  bool NoLine, ShowGrid, ShowLabels, Horizontal;
  int Direction, Side, HBand, VBand;
};

// Centres a number on its tick. One that would stick out past the end of the axis is pushed back,
// and a slanted line then joins it to its tick.
void WriteNumber(TCanvas& c, const TAxisFrame& a, int at, int len, int tickA, const std::string& text) {
  const int h = c.TextHeight(text), w = c.TextWidth(text);
  const bool printer = c.IsPrinter;
  if (a.Horizontal) {
    int tx = at - w / 2;
    const int ty = a.Y0 + (a.HBand / 4) * a.Side - h / 2;
    // Applies when the right edge of the text passes the end of the axis, but not on a printer and
    // not when an unrotated depth axis stands beyond that end. With X0 = 60, len = 400, at = 450
    // and w = 40 the text would start at 430 and end 10 pixels too far, so it moves to 420.
    if (w + tx - a.X0 > len && !printer && (!PlotSettings.ShowDepthAxis || PlotSettings.Rotate90Degree)) {
      tx = a.X0 + len - w;
      c.MoveTo(at, a.Y0);
      c.LineTo(tx + w / 2, a.Y0 + a.Side * tickA);
    }
    c.TextOut(tx, ty, text);
    return;
  }
  // The vertical case tolerates a quarter of the text height past the lower end before the number
  // is moved up.
  int ty = at - h / 2;
  if (ty + Round32(0.75 * h) - a.Y0 > len && !printer && a.Direction == 1 &&
      (!PlotSettings.ShowDepthAxis || !PlotSettings.Rotate90Degree)) {
    ty = a.Y0 + len - h + 1;
    c.MoveTo(a.X0, at);
    c.LineTo(a.X0 - 2 * tickA * a.Side, ty + h / 2);
  } else if (ty < -Round32(0.25 * h) && !printer && a.Direction == -1) {
    // The limit here is row 0, the upper edge of the image, and not Y0: with Direction -1 the
    // highest value sits at the top, where its number may use the margin.
    ty = 0;
    c.MoveTo(a.X0, at);
    c.LineTo(a.X0 - 2 * tickA * a.Side, ty + h / 2);
  }
  const int tx = a.Side == -1 ? a.X0 + a.VBand / 8 : a.X0 - w - a.VBand / 8;
  c.TextOut(tx, ty, text);
}

// pos counts from the smallest value, which lies at the far end when Direction is -1: pos 0 on an
// axis of 400 pixels becomes 400.
int Mirrored(const TAxisFrame& a, int pos, int len) { return a.Direction == -1 ? len - pos : pos; }

// The value of tick i, t0 + i * v, taken in double: far out on an axis the
// sum of longs would overflow; it saturates as Round does.
long long TickValue(double t0, int i, long long v) {
  return platform::Round(static_cast<long double>(platform::Round(t0)) +
                         static_cast<long double>(i) * static_cast<long double>(v));
}

// Takes values already multiplied by f. Tick i stands at i * y + x pixels, where y is the pixel
// distance of two ticks and x the gap between the axis start and the first tick.
void DrawLinearTicks(TCanvas& c, const TAxisFrame& a, long long v, double s, float minV, float upp, float f) {
  const int len = a.Horizontal ? a.Width : a.Height;
  // Finds the first multiple of v at or above minV. Trunc cuts towards zero, which is already
  // upwards for negative values (-25 with step 10 gives -20), so only positive ones need the extra
  // step: 3 gives 0 and then 10.
  long long k = static_cast<long long>(Trunc(minV / static_cast<double>(v)));
  if (minV > 0 && minV > static_cast<double>(k) * v && k < LLONG_MAX) ++k;
  const double t0 = static_cast<double>(k) * v;
  const int x = upp != 0 ? Round32(std::fabs(t0 - minV) / upp) : 0;
  double y = v / s * len;
  // Ticks closer than 10 pixels are thinned by doubling the step: 15 units on 60 pixels with step
  // 1 give 4 pixels, then 8, then 16 with step 4. t0 was fixed before and stays the first tick.
  // The bound on v ends the loop where y can never reach 10, as with a length of 0.
  while (y < 10 && v < (1LL << 60)) {
    v *= 2;
    y = v / s * len;
  }
  // A box shrunk to a few pixels has no room for ticks ten pixels apart;
  // counting on would run the tick values past the range of a long.
  if (len <= 0 || y < 10) return;
  // For page blocks without margins the loop starts one tick before the axis, since part of a
  // number centred left of X0 can still reach into the page.
  int i =
      (a.Horizontal && c.IsPrinter && PlotAxes.PageBlockPrinting && PlotAxes.PrinterWithoutMargins) ? -1 : 0;
  c.Font = Settings.NumberFont;
  // The half length of a tick is a fifth of the text height, at most a tenth of the band on a
  // horizontal axis. The floor of 2 comes last because a narrow band can push the value down to 0.
  int tickA = c.TextHeight("T") / 5;
  if (tickA > 1 && a.Horizontal) tickA = std::min(tickA, a.HBand / 10);
  if (tickA <= 1) tickA = 2;
  // Minor ticks closer than a pixel draw the same pixels as ticks a pixel
  // apart: a tick number of millions (typed by mistake) draws no more.
  const int minors = static_cast<int>(std::min<double>(PlotSettings.TickNumber, std::ceil(y) + 1));
  for (int count = 0; count <= kMaxTicks; ++count, ++i) {
    // Each position is worked out from i, not from the tick before, so rounding to whole pixels
    // does not add up along the axis.
    const int pos = Round32Plus(i * y, x);
    if (pos > len) break;
    const int at = (a.Horizontal ? a.X0 : a.Y0) + Mirrored(a, pos, len);
    if (!a.NoLine) {
      c.Pen.Color = Settings.NumberFont.Color;
      Tick(c, a.Horizontal, a.X0, a.Y0, a.Side, at, tickA);
      if (a.ShowLabels) WriteNumber(c, a, at, len, tickA, TickText(TickValue(t0, i, v), f));
      // A tick number of 5 gives 4 minor ticks between two numbered ones; below 2 there are none.
      for (int j = 1; minors >= 2 && j < minors; ++j) {
        const int pj = Round32Plus((i + static_cast<double>(j) / minors) * y, x);
        if (pj < len)
          Tick(c, a.Horizontal, a.X0, a.Y0, a.Side, (a.Horizontal ? a.X0 : a.Y0) + Mirrored(a, pj, len),
               tickA / 2);
        // Before the first tick there is no earlier one to start from, so tick 0 also places minor
        // ticks backwards, as far as the axis start.
        const int pk = Round32Plus((i - static_cast<double>(j) / minors) * y, x);
        if (i == 0 && pk >= 0)
          Tick(c, a.Horizontal, a.X0, a.Y0, a.Side, (a.Horizontal ? a.X0 : a.Y0) + Mirrored(a, pk, len),
               tickA / 2);
      }
    }
    if (a.ShowGrid) DrawGridLine(c, a.Horizontal, a.X0, a.Y0, a.Width, a.Height, a.Side, at);
  }
}

// Depth of each sample of the current header from the velocity file of the
// depth axis; z[0] is a depth above every sample.
std::vector<double> SampleDepths(std::vector<double>& velocity) {
  // Keeps the vector sizes valid for a negative or huge header value. Samples are counted from 1,
  // so the vectors get n + 1 places.
  const std::int32_t n = std::clamp(Header.SamplesPerTrace, 0, 65000);
  TVelocityNodes vel{}, depth{};
  std::string modelName, label;
  std::int32_t count = 0;
  float position = 0, second = 0;
  bool failed = false;
  ReadVelocityFile1D(PlotSettings.DepthAxisVelocityFile, modelName, vel, depth, label, count, position,
                     second, failed, false);
  std::vector<float> result(static_cast<std::size_t>(n) + 1, 0.0f);
  VelocityFunctionFromModel1D(vel, depth, count, 1, n, Header.StartTime, Header.TimeIncrement, true, false,
                              result, 1);
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  velocity.assign(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<double> z(static_cast<std::size_t>(n) + 1, -5e20);
  for (std::int32_t k = 1; k <= n; ++k) {
    velocity[static_cast<std::size_t>(k)] = static_cast<double>(result[static_cast<std::size_t>(k)]) * factor;
    // Sample 1 lies at StartTime. The factor 0.5 below treats t as two-way time: velocity 0.1 and
    // time 50 give depth 2.5.
    const double t = (k - 1) * static_cast<double>(Header.TimeIncrement) + Header.StartTime;
    z[static_cast<std::size_t>(k)] = velocity[static_cast<std::size_t>(k)] * 0.5 * t;
  }
  return z;
}

// The time of the first sample whose depth reaches depth, or of the last.
double TimeOfDepth(const std::vector<double>& z, double depth) {
  const std::size_t n = z.size() - 1;
  // There is no interpolation, so a depth always lands on a sample. With sample depths 0, 1, 2, 3
  // and an increment of 0.5 from time 0, depth 1.4 stops at sample 3 and gives 1.0.
  std::size_t k = 1;
  while (k < n && depth > z[k])
    ++k;
  return (static_cast<double>(k) - 1) * Header.TimeIncrement + Header.StartTime;
}

// A chosen name is kept in PlotSettings, so later draws do not ask again. Cancelling stores
// nothing, and the next draw opens the dialog once more.
bool ChooseDepthAxisVelocityFile() {
  if (!PlotSettings.DepthAxisVelocityFile.empty()) return true;
  if (!PlotWindowState.OpenVelocityFileDialog) return false;
  std::string name;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
  if (!PlotWindowState.OpenVelocityFileDialog(name, folder, "1D-models(*.vel)|*.vel") || name.empty())
    return false;
  PlotSettings.DepthAxisVelocityFile = name;
  return true;
}

std::string FormattedCoordinate(double value) {
  char buffer[64];
  // The result is padded on the left to PickPlaces: 10 places with 2 decimals turn 1234.5 into
  // three spaces and 1234.50. snprintf stops at the buffer size, so a huge value is cut short.
  std::snprintf(buffer, sizeof buffer, "%*.*f", std::clamp(Settings.PickPlaces, 0, 40),
                std::clamp(Settings.PickDecimalPlaces, 0, 20), value);
  return buffer;
}

// Splits seconds without leading zeros on hours and minutes and without wrapping at a day: 3725
// gives hour 1, minute 2 and 5 seconds, and 90000 gives hour 25.
std::string TimeOfDayText(double s) {
  const long long hours = static_cast<long long>(Trunc(s / 3600));
  const long long minutes = static_cast<long long>(Trunc((s - 3600.0 * hours) / 60));
  const double seconds = s - 3600.0 * hours - 60.0 * minutes;
  return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + platform::FormatGeneral(seconds, 7);
}

} // namespace

void CreateRotatedFont(const platform::TFontValue& Font, int Angle, TRotatedFont& Handle) {
  // The name must survive the way to UTF-8 and back unchanged. On a mismatch Handle is not
  // touched, so callers pass a fresh one and test Created.
  if (platform::Utf8ToAnsi(platform::AnsiToUtf8(Font.Name)) != Font.Name) return;
  Handle.Created = true;
  Handle.Font = {Font, Angle};
}

void AxisLabelFactor(const std::string& Title, float MaxValue, float MinValue, float Increment, int Height,
                     float& Factor, std::string& ShownTitle) {
  // Uses the same rules as DrawPlotAxes, so numbers a caller writes itself agree with the drawn
  // axis when it passes the same range, increment and height.
  const TLabelFactor label = LinearLabelFactor(Title, MaxValue, MinValue, Increment, Height);
  Factor = label.F;
  ShownTitle = label.Title;
}

void DrawPlotAxes(int X0, int Y0, int Width, int Height, bool NoLine, int& HorizontalBand, int& VerticalBand,
                  TCanvas& Canvas, const std::string& Title, bool ShowGrid, bool ShowLabels, int Direction,
                  bool Horizontal, int Side, float& Increment, float UnitsPerPixel, float MaxValue,
                  float MinValue) {
  // Returns before the canvas or Increment is touched. HorizontalBand is needed for both
  // directions, VerticalBand only for a vertical axis.
  if (!((!NoLine || ShowGrid) && (Horizontal || VerticalBand > 0) && HorizontalBand > 0)) return;
  TCanvas& c = Canvas;
  c.Font = Settings.TextFont;
  c.FontAngle = 0;
  c.Brush = {clWhite, TBrushStyle::Clear};
  c.Pen = {Settings.NumberFont.Color, 1, TPenStyle::Solid, TPenMode::Copy};
  // An absurdly large increment counts as not set; 0 then leads to the automatic step below, even
  // with manual increments on.
  if (std::fabs(Increment) > 1e10f) Increment = 0;
  if (!NoLine) {
    c.MoveTo(X0, Y0);
    if (Horizontal)
      c.LineTo(X0 + Width, Y0);
    else
      c.LineTo(X0, Y0 + Height);
  }
  // The factor must be found before the scaling below, as its limits are in the caller's units.
  // Afterwards range, pixel scale and increment are all in label units and must stay consistent
  // until the end.
  const TLabelFactor label = LinearLabelFactor(Title, MaxValue, MinValue, Increment, Height);
  const float f = label.F;
  MaxValue *= f, MinValue *= f, UnitsPerPixel *= f, Increment *= f;
  if (ShowLabels && !NoLine)
    WriteAxisTitle(c, X0, Y0, Width, Height, HorizontalBand, VerticalBand, Horizontal, Side, label.Title);
  const double s = static_cast<double>(MaxValue) - MinValue;
  long long v = 0;
  if (PlotSettings.ManualAxisIncrements && Increment > 0) {
    // Too large a manual step, measured in label units, leaves an axis with line and title but no
    // ticks. Increment goes back to the caller's units first.
    if (std::fabs(Increment) > 32000) {
      Increment /= f;
      c.Pen = TPen{};
      return;
    }
    // Ticks need a whole step: 0.5 on a range of 0 to 10 has factor 10 and becomes 5. A step that
    // rounds to 0 draws no ticks.
    v = platform::Round(Increment);
  } else {
    v = AutomaticStep(s);
    Increment = static_cast<float>(v);
  }
  const TAxisFrame frame{X0,         Y0,         Width,     Height, NoLine,         ShowGrid,
                         ShowLabels, Horizontal, Direction, Side,   HorizontalBand, VerticalBand};
  // DrawLinearTicks divides by both v and s, so neither may be 0.
  if (v > 0 && s != 0) DrawLinearTicks(c, frame, v, s, MinValue, UnitsPerPixel, f);
  // Hands the step back in the caller's units: for 0 to 50000 with factor 0.001 the step 10 is
  // returned as about 10000.
  Increment /= f;
  c.Pen = TPen{};
  c.Brush.Style = TBrushStyle::Solid;
}

void DrawNonLinearDepthAxis(int X0, int Y0, int Width, bool NoLine, int& HorizontalBand, int& VerticalBand,
                            TCanvas& Canvas, const std::string& Title, bool ShowGrid, bool ShowLabels,
                            int Direction, bool Horizontal, int Side, float& Increment, float VelocityFactor,
                            float UnitsPerPixel, float TimeEnd, float TimeStart, int Height) {
  if (NoLine && !ShowGrid) return;
  // May open a dialog, so it comes after the test that there is anything to draw.
  if (!ChooseDepthAxisVelocityFile()) return;
  // velocityAtTime divides by the time increment and clamps to 1..n, which needs at least one
  // sample.
  if (Header.SamplesPerTrace < 1 || Header.TimeIncrement <= 0) return;
  std::vector<double> velocity;
  const std::vector<double> z = SampleDepths(velocity);
  const std::int32_t n = static_cast<std::int32_t>(velocity.size()) - 1;
  // Takes the nearest sample, counted from 1: with start 0 and increment 0.5, time 10 is sample
  // 21. Times outside the trace use its first or last sample.
  auto velocityAtTime = [&](double t) {
    const std::int64_t k0 = platform::Round((t - Header.StartTime) / Header.TimeIncrement) + 1;
    return velocity[static_cast<std::size_t>(std::clamp<std::int64_t>(k0, 1, n))];
  };
  float minV = static_cast<float>(TimeStart * 0.5 * velocityAtTime(TimeStart));
  float maxV = static_cast<float>(TimeEnd * 0.5 * velocityAtTime(TimeEnd));

  TCanvas& c = Canvas;
  c.Font = Settings.TextFont;
  c.FontAngle = 0;
  c.Brush = {clWhite, TBrushStyle::Clear};
  c.Pen = TPen{};
  if (std::fabs(Increment) > 1e10f) Increment = 0;
  if (!NoLine) {
    c.MoveTo(X0, Y0);
    c.LineTo(X0, Y0 + Height);
  }
  const TLabelFactor label = DepthLabelFactor(Title, maxV, minV, Increment, Height);
  const float f = label.F;
  maxV *= f, minV *= f, Increment *= f;
  if (ShowLabels && !NoLine)
    WriteAxisTitle(c, X0, Y0, Width, Height, HorizontalBand, VerticalBand, false, Side, label.Title);
  const double s = static_cast<double>(maxV) - minV;
  long long v = 0;
  // Unlike DrawPlotAxes, manual mode does not fall back on the automatic step: an increment that
  // rounds to 0 gives no ticks.
  if (PlotSettings.ManualAxisIncrements) {
    if (std::fabs(Increment) > 32000) {
      Increment /= f;
      c.Pen = TPen{};
      return;
    }
    v = platform::Round(Increment);
  } else {
    v = AutomaticStep(s);
    Increment = static_cast<float>(v);
  }
  const double timeRange = static_cast<double>(TimeEnd) - TimeStart;
  if (v > 0 && timeRange != 0) {
    long long k = static_cast<long long>(Trunc(minV / static_cast<double>(v)));
    if (minV > 0 && minV > static_cast<double>(k) * v) ++k;
    const double y = Height / timeRange;
    c.Font = Settings.NumberFont;
    const int tickA = std::clamp(c.TextHeight("T") / 5, 2, 4);
    // Goes from label units back to depth, from depth to the time of a sample, and from there
    // linearly to a row. With times 0 to 100 on 400 pixels, time 25 lies 100 rows below Y0, or 300
    // when Direction is -1.
    auto rowOf = [&](double depth) {
      int p = Round32((TimeOfDepth(z, depth / f) - TimeStart) * y);
      if (Direction == -1) p = Height - p;
      return Y0 + p;
    };
    // No more minor ticks than the axis has pixels.
    const int minors = std::min(PlotSettings.TickNumber, std::max(Height, 0) + 1);
    int ticks = 0;
    for (double d = static_cast<double>(k) * v; d < maxV && ticks <= kMaxTicks;
         d += static_cast<double>(v), ++ticks) {
      const int at = rowOf(d);
      if (!NoLine) {
        Tick(c, false, X0, Y0, Side, at, tickA);
        if (ShowLabels) {
          const std::string text = TickText(platform::Round(d), f);
          const int h = c.TextHeight(text), w = c.TextWidth(text);
          c.TextOut(Side == -1 ? X0 + VerticalBand / 8 : X0 - w - VerticalBand / 8, at - h / 2, text);
        }
        // Minor ticks divide the depth step evenly, not the pixels, so their spacing changes with
        // the velocity just as that of the numbered ticks does.
        for (int j = 1; minors >= 2 && j < minors; ++j)
          Tick(c, false, X0, Y0, Side, rowOf(d + j * static_cast<double>(v) / minors), tickA / 2);
      }
      if (ShowGrid) DrawGridLine(c, false, X0, Y0, Width, Height, Side, at);
    }
  }
  Increment /= f;
  c.Brush.Style = TBrushStyle::Solid;
}

void DrawTraceTimeOfDayLabels(const std::string& DataFileName, int X0, int Y0, bool TimeOfCollection,
                              bool AtMinDistance, bool AtBottom, bool AtTop, TCanvas& Canvas,
                              float LabelInterval, float XPerPixel, float DistanceStart, int Height,
                              int Width) {
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones.
  if (!PlotSettings.ShowAxis || !(XPerPixel > 0) || PlotSettings.FlipXAxis || PlotSettings.Rotate90Degree)
    return;
  platform::TBinaryFile file(DataFileName);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return;
  }
  TCanvas& c = Canvas;
  const TCanvasFont keep = c.SelectedFont();
  c.Font = Settings.NumberFont;
  c.FontAngle = 0;
  // Labels at the top or bottom run vertically, downwards in the normal view and upwards with a
  // flipped y axis; the single label above the data stays horizontal.
  if (!AtMinDistance) {
    TRotatedFont rotated;
    CreateRotatedFont(c.Font, PlotSettings.FlipYAxis ? 900 : -900, rotated);
    if (rotated.Created) c.SelectFont(rotated.Font);
  }
  c.Brush = {clWhite, Settings.CommentMarkerTextbox == 1 ? TBrushStyle::Clear : TBrushStyle::Solid};
  const bool flipY = PlotSettings.FlipYAxis;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    // Records are read one after another, so this must come before any continue, or the trace
    // number and the record would drift apart. The loop is left by break, so the font is restored
    // and the file closed.
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const auto& h = TraceIo.TraceHeader();
    double x = (t - 1) * static_cast<double>(Header.TraceIncrement) + ProfileRange.ProfileStart;
    double spacing = Header.TraceIncrement;
    if (PlotSettings.UseTraceHeaderDistances) {
      x = h.Distance;
      // Header distances can be uneven, so the mean spacing stands in: the shown width in distance
      // units divided by the trace count.
      spacing = static_cast<double>(XPerPixel) * Width / std::max(1, Header.TraceCount);
    }
    // Clamped: a printer scale near zero keeps far traces far outside.
    const int col = Round32(std::clamp(X0 + (x - DistanceStart) / XPerPixel, -1.0e9, 1.0e9));
    if (col < X0 || col > X0 + Width) continue;
    // The tolerance is half a trace spacing, so with even spacing about one trace is labelled per
    // interval: at spacing 0.5 a trace may lie up to 0.25 away from the multiple.
    if (!IsNearMultiple(static_cast<float>(x), LabelInterval, static_cast<float>(spacing / 2))) continue;
    const std::string xs = FormattedCoordinate(h.ReceiverX), ys = FormattedCoordinate(h.ReceiverY);
    const std::string label = TimeOfCollection ? TimeOfDayText(h.TimeCollect) : xs + "/" + ys;
    const int th = c.TextHeight(label), tw = c.TextWidth(label);
    // TextOut starts at the upper corner of the text as read. Turned downwards the letters extend
    // left of that point, turned upwards right of it, hence plus or minus half the text height to
    // centre them on the trace. AtTop wins over AtBottom, and both over AtMinDistance.
    if (AtTop) {
      if (flipY)
        c.TextOut(col - th / 2, Y0 + Height, label);
      else
        c.TextOut(col + th / 2, Y0, label);
    } else if (AtBottom) {
      if (flipY)
        c.TextOut(col - th / 2, Y0 + tw, label);
      else
        c.TextOut(col + th / 2, Y0 + Height - tw, label);
    } else if (AtMinDistance) {
      auto centred = [&](const std::string& s) { return std::max(0, col - c.TextWidth(s) / 2); };
      // Coordinates go on two lines only if 3.5 text heights fit above the data; otherwise both
      // share one line, as the time does.
      if (TimeOfCollection || Y0 < Round32(3.5 * th)) {
        const int y = flipY ? Y0 + Height + Round32(2.5 * th) : Y0 - Round32(2.5 * th);
        c.TextOut(centred(label), y, label);
      } else {
        const int y1 = flipY ? Y0 + Height + Round32(3.5 * th) : Y0 - Round32(3.5 * th);
        const int y2 = flipY ? Y0 + Height + Round32(2.5 * th) : Y0 - Round32(2.5 * th);
        c.TextOut(centred(xs), y1, xs);
        c.TextOut(centred(ys), y2, ys);
      }
      // Only the first matching trace is labelled in this mode.
      break;
    }
  }
  c.SelectFont(keep);
  file.Close();
  file.IOResult();
}
