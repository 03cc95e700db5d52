/*
 * Computes pixel boxes for the 3D window in three stages: the one or two view boxes, the three
 * boxes of the xyz view, and the single layout windows inside a box. Each function takes its
 * measures in an input struct and returns a new result, keeping nothing between calls. Lengths are
 * divided by a scale in data units per pixel, and the box that others lean on is set first, since
 * they take their edges from it. The xyz layout may also show a message and drop an option whose
 * proportions are too extreme, which the caller reads back from the result.
 */
#include "analysis3d/Layout3D.h"

#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

std::int32_t R(double x) { return platform::Round32(x); }

// Data length over a scale, in pixels plus a margin; no scale gives the margin.
std::int32_t Side(double length, double scale, std::int32_t margin) {
  return T3DBox::Edge(scale > 0 ? R(length / scale) : 0, margin);
}

} // namespace

T3DViewBoxLayout Layout3DViewBoxes(const T3DViewBoxInput& in) {
  T3DViewBoxLayout out;
  T3DBox& b = out.Box1;
  const std::int32_t colorBar = in.ColorBars ? in.ColorBarWidth : 0;
  if (in.WindowsMode) {
    b.Height = in.ViewAreaHeight;
    b.Width = in.ViewAreaWidth - colorBar;
    b.Left = 10;
  } else {
    if (in.PixelsPerTrace) {
      b.Height = R(in.CutHeightPoints * in.WindowScaleY);
      b.Width = R(in.CutWidthPoints * in.WindowScaleX);
      // The label bands added with saturation: a huge window scale makes
      // the cut as wide as the 32-bit range, and the screen limits below
      // take it back to the view area.
      if (in.ShowAxis) {
        b.Width = platform::Round32(static_cast<long double>(b.Width) +
                                    static_cast<long double>(in.AxisLabelWidth) * (in.ShowDepthAxis ? 2 : 1));
        b.Height = platform::Round32(static_cast<long double>(b.Height) + in.AxisLabelHeight);
      }
      // A negative scale (typed) gives no box of its own size: a pixel.
      b.Height = std::max(1, std::min(b.Height, in.ViewAreaHeight - 2 * in.TrackBarHeight));
      b.Width = std::max(1, std::min(b.Width, in.ViewAreaWidth - (in.SideWidth + 20)));
      // Added after the limits, so a box held to one pixel ends up 11 pixels wide and high.
      b.Height += 10;
      b.Width += 10;
    } else {
      b.Width = in.ViewAreaWidth - in.SideWidth - 10 - colorBar;
      b.Height = in.ViewAreaHeight - in.BottomBand - 20;
    }
    b.Left = in.SideWidth + 10;
  }
  // The split comes before the distortion-free fit, so the fit works on the half that one file
  // really gets.
  if (in.SecondFile) {
    if (in.HorizontalSplit)
      b.Width /= 2;
    else
      b.Height /= 2;
  }
  if (!in.WindowsMode && !in.PixelsPerTrace && in.DistortionFree && in.VerticalLength > 0) {
    // r is the wanted width over height of the data area, with the two lengths exchanged when the
    // cut is rotated.
    const double r = in.Rotate90 ? in.VerticalLength / in.HorizontalLength : in.HorizontalLength / in.VerticalLength;
    const long double L = in.MarginLeft, T = in.MarginTop, B = in.MarginBottom;
    // In long double and held to the box it fits into: a length ratio of
    // 1e30 gives sizes beyond the 32-bit range, and a fitted side never
    // grows past the view area's box (nor below a pixel).
    const std::int32_t width = b.Width, height = b.Height;
    if (r > 1) {
      // Without margins, r = 2 and a box of 800 by 600 want a height of 400, which fits and is
      // taken. A box of 800 by 300 can't hold 400, so its height stays and the width becomes 600.
      const std::int32_t h = platform::Round32((b.Width - L) / r + T + B);
      if (b.Height < h)
        b.Width = platform::Round32(r * (b.Height - T - B) + L);
      else
        b.Height = h;
    } else if (r != 0) {
      const std::int32_t w = platform::Round32(r * (b.Height - T - B) + L);
      if (b.Width < w)
        b.Height = platform::Round32((b.Width - L) / r + T + B);
      else
        b.Width = w;
    }
    // std::clamp needs its lower bound not above the upper one. The min and max with 1 keep that
    // true even when the box came in with a zero or negative side.
    b.Width = std::clamp(b.Width, std::min(1, width), std::max(1, width));
    b.Height = std::clamp(b.Height, std::min(1, height), std::max(1, height));
  }
  b.Top = in.TopEdge + 20;
  out.Box2Shown = in.SecondFile;
  // Copied only now, so that the second box has the fitted size and the same free edge as the
  // first.
  out.Box2 = b;
  if (in.HorizontalSplit)
    out.Box2.Left = T3DBox::Edge(b.Right(), 1);
  else
    out.Box2.Top = T3DBox::Edge(b.Bottom(), 1);
  return out;
}

T3DXYZLayout Layout3DXYZBoxes(const T3DXYZInput& in) {
  T3DXYZLayout out;
  out.DistortionFreeXY = in.DistortionFreeXY;
  out.DepthAxis = in.DepthAxis;
  out.Grouping = in.Grouping;
  const double X = in.X, Y = in.Y;
  double Z = in.Z;
  // X = 1000 with Y = 5 fails, as 1 % of X is 10. Grouping 0 then gives way to grouping 1, and the
  // caller finds both changes in the result.
  if (out.DistortionFreeXY && (X * 0.01 > Y || Y > X * 100)) {
    platform::ShowInformation(kXYScaleMessage);
    out.DistortionFreeXY = false;
    if (out.Grouping == 0) out.Grouping = 1;
  }
  if (out.DepthAxis) {
    const double depth = Z * in.DepthFactor;
    // With X and Y both 1000, a scaled depth from 50 to 20000 passes. Z is replaced only then;
    // otherwise it keeps its unscaled value.
    if (X * 0.02 > depth || depth < Y * 0.05 || depth > X * 20 || depth > Y * 20) {
      platform::ShowInformation(kZScaleMessage);
      out.DepthAxis = false;
    } else {
      Z = depth;
    }
  }
  // The margins as typed for the boxes' sides, and in double for the room
  // they leave (a typed margin may be as large as an int holds).
  const std::int32_t L = in.MarginLeft, T = in.MarginTop;
  const double Ld = L, Td = T;
  // g and b are the room left after one margin in each direction; the groupings take off further
  // margins for each additional box in a row or column.
  const double g = in.ViewAreaWidth - in.SideWidth - Ld - (in.ColorBars ? in.ColorBarWidth : 0);
  const double b = in.ViewAreaHeight - Td;
  const bool depth = out.DepthAxis, xy = out.DistortionFreeXY;
  T3DBox &b1 = out.Box1, &b2 = out.Box2, &b3 = out.Box3;
  const std::int32_t top = in.TopEdge + 20, left = in.SideWidth + 1;
  switch (out.Grouping) {
  case 0: {
    // Box 2 sits in the corner, box 1 below it and box 3 to its right, all on one scale. X = 1000,
    // Y = 500 and D = 500 in a room of 750 by 500 give scale 2, so box 2 measures 500 by 250 plus
    // margins.
    const double D = depth ? Z : (X >= Y ? Y : X);
    const double scale = std::max((X + D) / (g - Ld), (Y + D) / (b - Td));
    b2 = {left, top, Side(X, scale, L), Side(Y, scale, T)};
    b1 = {left, b2.Bottom(), b2.Width, Side(D, scale, T)};
    b3 = {b2.Right(), top, Side(D, scale, L), b2.Height};
    break;
  }
  case 1: {
    // Boxes 1 and 3 are stacked to the right of box 2. Without a depth axis each takes half of Y
    // and half the top margin, so together they match box 2 in height.
    const double D = depth ? Z : Y / 2;
    const double vertical = depth ? std::max(Y, 2 * D) : Y;
    const double scale = std::max(2 * X / (g - Ld), vertical / (b - Td));
    b2 = {left, top, Side(X, scale, L), Side(Y, scale, T)};
    b1 = {b2.Right(), top, b2.Width, Side(D, scale, T / 2)};
    b3 = {b1.Left, b1.Bottom(), b2.Width, b1.Height};
    break;
  }
  case 2: {
    // Box 2 spans the width, with boxes 1 and 3 side by side below it at half its width each.
    const double vertical = depth ? std::max(2 * Y, Y + Z) : 2 * Y;
    const double scale = std::max(X / g, vertical / (b - Td));
    b2 = {left, top, Side(X, scale, L), Side(Y, scale, T)};
    b1 = {left, b2.Bottom(), b2.Width / 2, Side(depth ? Z : Y, scale, T)};
    b3 = {b1.Right(), b1.Top, b1.Width, b1.Height};
    break;
  }
  case 3: {
    const double room = g - 2 * Ld;
    const double vertical = depth && Z > Y && !xy ? Z : Y;
    // Three boxes in a row. Distortion-free, one scale serves both directions and box 3 is as wide
    // as Y; otherwise the directions scale separately and each box gets a third of the room.
    double hs = xy ? (2 * X + Y) / room : 3 * X / room;
    double vs = depth ? vertical / b : Y / b;
    if (xy) hs = vs = std::max(hs, Y / b);
    b1 = {left, top, Side(X, hs, L), Side(depth ? Z : Y, vs, 0)};
    b2 = {b1.Right(), top, b1.Width, R(b + Td)};
    b3 = {b2.Right(), top, xy ? Side(Y, hs, L) : T3DBox::Edge(R(room / 3), L), b1.Height};
    break;
  }
  default: {
    // Any other grouping stacks the three boxes; b already lacks one top margin, so two more are
    // taken off.
    const double room = b - 2 * Td;
    const double vertical = depth ? std::max(3 * Y, Y + 2 * Z) : 3 * Y;
    // Distortion-free, box 3 is as wide as Y, so the longer of X and Y must fit the width.
    const double horizontal = xy ? std::max(X, Y) : X;
    double hs = horizontal / g, vs = vertical / room;
    if (xy) hs = vs = std::max(hs, vs);
    b1 = {left, top, Side(X, hs, L), Side(depth ? Z : Y, vs, T)};
    b2 = {left, b1.Bottom(), b1.Width, Side(Y, vs, T)};
    b3 = {left, b2.Bottom(), xy ? Side(Y, hs, L) : R(g), b1.Height};
    break;
  }
  }
  return out;
}

std::int32_t Window3DNumber(std::int32_t r, std::int32_t c, std::int32_t rows, std::int32_t columns,
                            std::int32_t sorting) {
  // With 2 rows and 3 columns, row 1 column 2 is window 3 when counting down the columns and
  // window 2 when counting along the rows.
  return sorting == 1 ? (c - 1) * rows + r : (r - 1) * columns + c;
}

T3DWindowRect Compute3DWindowRect(const T3DWindowRectInput& in, std::int32_t r, std::int32_t c) {
  T3DWindowRect w;
  const std::int32_t columns = std::max(1, in.Columns), rows = std::max(1, in.Rows);
  // Multiplying before dividing spreads the remainder: a box width of 104 in three columns gives
  // offsets 0, 33 and 66 before ImageLeft.
  const std::int32_t x0 = (c - 1) * (in.BoxWidth - 4) / columns + in.ImageLeft;
  const std::int32_t y0 = (r - 1) * (in.BoxHeight - 4) / rows + in.ImageTop;
  w.OffsetX = x0;
  w.OffsetY = y0;
  w.ZoomX = 1.0f / columns;
  w.ZoomY = 1.0f / rows;
  const std::int32_t m = in.Flipped ? in.MarginBottom : in.MarginTop;
  TRect& q = w.Rect;
  q.Left = in.MarginLeft + x0;
  q.Top = in.MarginTop + y0;
  if (in.PixelsPerTrace) {
    q.Right = R(in.CutWidthPoints * in.WindowScaleX) + q.Left - in.MarginLeft;
    q.Bottom = R(in.CutHeightPoints * in.WindowScaleY) + q.Top - m;
  } else {
    q.Right = R((in.BoxWidth - 4) * w.ZoomX) + q.Left - in.MarginLeft - in.MarginRight;
    q.Bottom = R((in.BoxHeight - 4) * w.ZoomY) + q.Top - m;
  }
  w.Width = q.Right - q.Left + 1;
  w.Height = q.Bottom - q.Top + 1;
  // The fit is skipped when the top margins of all rows already fill the box, and for lengths that
  // can't serve as divisors.
  if (in.DistortionFree && w.Width > 0 && w.Height > 0 && in.MarginTop * rows + 4 < in.BoxHeight &&
      in.HorizontalLength > 0 && in.VerticalLength > 0) {
    const double hl = in.Rotate90 ? in.VerticalLength : in.HorizontalLength;
    const double vl = in.Rotate90 ? in.HorizontalLength : in.VerticalLength;
    const double sx = w.Width / hl, sy = w.Height / vl;
    if (sx > sy) {
      // 400 by 200 pixels over lengths of 100 by 100 give 4 and 2 pixels per unit, so the width
      // shrinks to 200. The window's zoom is then its new share of the box, margins included.
      w.Width = R(sy / sx * w.Width);
      w.ZoomX = static_cast<float>(static_cast<double>(in.MarginLeft + w.Width + in.MarginRight) / (in.BoxWidth - 4));
    } else {
      w.Height = R(sx / sy * w.Height);
      w.ZoomY = static_cast<float>(static_cast<double>(m + w.Height) / (in.BoxHeight - 4));
    }
    // Width and Height count both edge pixels, hence the minus one.
    q.Right = q.Left + w.Width - 1;
    q.Bottom = q.Top + w.Height - 1;
  }
  return w;
}
