/*
 * Draws the cube's frame and axes in image pixels around the data picture. DrawCubeAxes serves a
 * pass before the data and one after it: for each front face it strokes the edges, picks the edges
 * that carry an axis, writes the titles and passes each edge as a TCubeAxisTick to
 * DrawCubeAxisTicks, which gets its values from CubeAxisRange and its scale from CubeTickScaleOf.
 * The faces, the outline flags and the PixelOf mapping of the render context must be ready
 * beforehand; faces count from 1. The rotation sign, the sketch and the axis names stand apart
 * from this path.
 */
#include "volume3d/CubeAxes.h"

#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"
#include "volume3d/PointInTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansToDegrees = 57.29577951;
constexpr TColor kBackEdgeGrey = 164u * 0x010101u;
constexpr TColor kGreen = 0x008000, kBlue = 0xFF0000;

using platform::Round32;

struct TPixelF {
  double x = 0, y = 0;
};

// Takes the whole pixel from PixelOf and only widens it to double, so midpoints, normals and ticks
// start from the very points that ClosedEdges draws.
TPixelF PixelF(const TCubeRenderContext& c, float x, float z) {
  const TPoint p = c.PixelOf(x, z);
  return {double(p.x), double(p.y)};
}

void ClosedEdges(TCubeRenderContext& c, const TCubeFace& f) {
  std::vector<TPoint> p;
  for (int v = 0; v < 4; ++v) p.push_back(c.PixelOf(f.VX[static_cast<std::size_t>(v)], f.VZ[static_cast<std::size_t>(v)]));
  // Polyline leaves its figure open, so the first corner is repeated to get the fourth edge.
  p.push_back(p.front());
  c.Image->Canvas().Polyline(p);
}

// Whether pixel (x, y) lies inside face f (its two triangles).
bool InsideFace(const TCubeRenderContext& c, const TCubeFace& f, double x, double y) {
  std::array<TPixelF, 4> v;
  for (int i = 0; i < 4; ++i) v[static_cast<std::size_t>(i)] = PixelF(c, f.VX[static_cast<std::size_t>(i)], f.VZ[static_cast<std::size_t>(i)]);
  const auto tri = [&](int a, int b, int e) {
    return IsPointInTriangle(float(v[static_cast<std::size_t>(a)].x), float(v[static_cast<std::size_t>(a)].y),
                             float(v[static_cast<std::size_t>(b)].x), float(v[static_cast<std::size_t>(b)].y),
                             float(v[static_cast<std::size_t>(e)].x), float(v[static_cast<std::size_t>(e)].y), float(x), float(y));
  };
  // The two triangles share the diagonal 0-2; they cover the face only as long as its vertices are
  // stored in order around it.
  return tri(0, 1, 2) || tri(2, 3, 0);
}

// The width is a minimum, padded with blanks on the left: 50 with width 4 and no decimals gets two
// blanks in front, and these count in the measured text width.
std::string FixedText(double v, std::int32_t width, std::int32_t decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, v);
  return buffer;
}

} // namespace

// increasesRight matters only in the arrow form, which also passes over the typed titles. An axis
// other than 0 or 1 is taken as z, where a typed title goes before the depth title and that before
// the time title.
std::string CubeAxisTitle(const TCubeAxisTexts& a, std::int32_t axis, bool increasesRight) {
  const char* letter = axis == 0 ? "x" : axis == 1 ? "y" : "z";
  if (!a.ShowAxis) return increasesRight ? std::string(letter) + "->" : "<-" + std::string(letter);
  if (axis == 0) return a.UserX ? a.XTitle : "x[" + a.DistanceDimension + "]";
  if (axis == 1) return a.UserY ? a.YTitle : "y[" + a.DistanceDimension + "]";
  if (a.UserZ) return a.ZTitle;
  return a.UseDepthAxis ? "depth[" + a.DistanceDimension + "]" : a.TimeAxisTitle;
}

// Turns the shown samples into axis values: samples 1 to 101 at increment 0.5 from start 0 give s
// = 0 and r = 50. n counts intervals, here 100, so a single sample gives 0. The caller must set
// direction beforehand, since it is only inverted here and x and y leave it alone.
void CubeAxisRange(const TCubeRenderContext& c, const TCubeAxisTexts& a, std::int32_t axis, double& s, double& r,
                   std::int32_t& n, std::int32_t& direction) {
  const TCubeControls& k = c.C;
  const auto& g = c.Grid;
  if (axis == 0) {
    s = (k.XMin - 1.0) * g.IncrementX + a.XStart, r = (k.XMax - 1.0) * g.IncrementX + a.XStart, n = k.XMax - k.XMin;
  } else if (axis == 1) {
    s = (k.YMin - 1.0) * g.IncrementY + a.YStart, r = (k.YMax - 1.0) * g.IncrementY + a.YStart, n = k.YMax - k.YMin;
  } else {
    s = (k.ZMin - 1.0) * g.IncrementZ + a.ZStart, r = (k.ZMax - 1.0) * g.IncrementZ + a.ZStart, n = k.ZMax - k.ZMin;
    if (a.ElevationMode) {
      direction = -direction;
      // Elevation is the reference minus the z value, so the ends change places to keep s below r:
      // reference 100 with 0 to 30 becomes 70 to 100. s0 keeps the old start because s is
      // overwritten first.
      const double s0 = s;
      s = a.ElevationReference - r;
      r = a.ElevationReference - s0;
    }
    // Together with elevation mode this is the second inversion, which leaves direction as the
    // caller passed it.
    if (k.FlipZ) direction = -direction;
    if (a.UseDepthAxis) s *= a.DepthFactor, r *= a.DepthFactor;
  }
}

// Chooses the factor E that makes whole-number steps fit the range. The first match wins, so the
// exponent rules run from the coarsest down and the decimal rules from the finest up. A narrow
// span is enough to get decimals: 1000 to 1000.1 is below 0.2 wide and gets E = 100 with two
// decimals.
TCubeTickScale CubeTickScaleOf(const TCubeAxisTexts& a, double s, double r, double inc) {
  const bool man = a.ManualIncrements;
  const double w = r - s;
  // The limit on a manual increment keeps the scaled step at 1 or more: 1000 x 0.001 is 1, while
  // 500 would become 0.5. The next two rules pair 100 with 0.01 and 10 with 0.1 in the same way.
  if (a.AxisWithExponent && (r >= 100000 || s <= -100000) && (!man || inc >= 1000) && (a.ManualPlotRange || w >= 2000))
    return {0.001, 0, 1};
  if (a.AxisWithExponent && (r >= 10000 || s <= -10000) && (!man || inc >= 100) && (a.ManualPlotRange || w >= 200))
    return {0.01, 0, 1};
  if (a.AxisWithExponent && (r >= 1000 || s <= -1000) && (!man || inc >= 10) && (a.ManualPlotRange || w >= 20) &&
      a.DataRectHeight < 400)
    return {0.1, 0, 5};
  if ((r < 0.01 && s > -0.01) || w < 0.01 || (man && inc < 0.01)) return {10000, 4, 6};
  if ((r < 0.2 && s > -0.2) || w < 0.2 || (man && inc < 0.1)) return {100, 2, 3};
  if ((r < 2 && s > -2) || w < 2 || (man && inc < 1)) return {10, 1, 3};
  return {1, 0, (r >= 200 || s <= -200) ? 7 : 4};
}

// Between the multiplication by E and the label text all values are in scaled units; v / e brings
// back axis units. Without manual increments the step found is written into the texts, so they
// cannot be const.
std::int32_t DrawCubeAxisTicks(TCubeRenderContext& c, TCubeAxisTexts& a, const TCubeAxisTick& t) {
  double s = 0, r = 0;
  std::int32_t n = 0, direction = t.Direction;
  CubeAxisRange(c, a, t.Axis, s, r, n, direction);
  // The negated comparison also stops a NaN range; q further down divides by r - s.
  if (!(r - s > 0) || n <= 0) return 0;
  double& increment = t.Axis == 0 ? a.IncrementX : t.Axis == 1 ? a.IncrementY : a.IncrementZ;
  const TCubeTickScale sc = CubeTickScaleOf(a, s, r, increment);
  const double e = sc.E;
  s *= e, r *= e;
  double step = 0;
  // A typed increment is rounded to a whole scaled step: 0.5 on an axis from 0 to 50 gets E = 10
  // and step 5. Zero or a negative increment ends at the step test below.
  if (a.ManualIncrements) {
    if (std::fabs(increment * e) > 32000) return 0;
    step = Round32(increment * e);
  } else {
    // Looks for the largest power of ten that fits at least twice into the range: for 0 to 50 the
    // loop goes through 1 and 10, stops at 100, and the division makes it 10.
    step = 1;
    while (std::trunc((r - s) / step) >= 2) step *= 10;
    step /= 10;
    // Reported in axis units: 0 to 0.15 is scaled by 100, gets step 1 and reports 0.01.
    increment = step / e;
  }
  if (!(step > 0)) return 0;
  // trunc goes toward zero, so a negative start already lands inside the range (-25 with step 10
  // gives -20), while a positive one falls short and is moved up (3 gives 0, then 10).
  double vf = std::trunc(s / step) * step;
  if (s > 0 && s > vf) vf += step;
  const std::int64_t count = static_cast<std::int64_t>(std::trunc((r - vf) / step)) + 1;
  TCanvas& canvas = c.Image->Canvas();
  const int h = canvas.TextHeight("x");
  const double ex = t.X2 - t.X1, ey = t.Y2 - t.Y1, len = std::hypot(ex, ey);
  const double ux = len > 0 ? ex / len : 0, uy = len > 0 ? ey / len : 0;
  std::int32_t drawn = 0;
  // The cap bounds the work for a small typed increment: 0 to 5000 in steps of 1 asks for 5001
  // ticks and gets 1000.
  for (std::int64_t i = 1; i <= count && i <= 1000; ++i) {
    // Computed from the first value each time, so rounding errors do not add up along the axis.
    const double v = vf + double(i - 1) * step;
    const double q = (v - s) / (r - s);
    // Counted from the start point, or from the end point when the values
    // run the other way.
    const double px = direction > 0 ? t.X1 + q * ex : t.X2 - q * ex;
    const double py = direction > 0 ? t.Y1 + q * ey : t.Y2 - q * ey;
    const int x0 = Round32(px), y0 = Round32(py);
    // The outer end of the tick, a fifth of the text height along the normal, is also the point
    // the label is placed from.
    const int x1 = Round32(px + 0.2 * h * t.NormalX), y1 = Round32(py + 0.2 * h * t.NormalY);
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
    const std::string text = FixedText(v / e, sc.Width, sc.Decimals);
    const int tw = canvas.TextWidth(text), th = canvas.TextHeight(text);
    if (t.VerticalLabels)
      canvas.TextOut(x1 - Round32(tw * t.AnchorD), y1 + Round32(th * t.AnchorE), text);
    else
      canvas.TextOut(x1 - Round32(tw * t.AnchorD * ux), y1 - Round32(tw * t.AnchorD * uy), text);
    ++drawn;
  }
  return drawn;
}

// ORs a mask onto the picture: white sets all bits of a pixel, black leaves it as it is. The mask
// is black on the front faces, and the black pen keeps their border pixels too.
void MaskOutsideFrontFaces(TCubeRenderContext& c) {
  TImage& image = *c.Image;
  TBitmap mask(image.Width(), image.Height());
  TCanvas& m = mask.Canvas();
  m.Brush = {clWhite, TBrushStyle::Solid};
  m.FillRect(TRect{0, 0, mask.Width(), mask.Height()});
  m.Brush = {clBlack, TBrushStyle::Solid};
  m.Pen.Color = clBlack;
  for (int f = 1; f <= 6; ++f) {
    const TCubeFace& face = c.Faces[static_cast<std::size_t>(f)];
    if (face.HasHiddenCorner) continue;
    std::vector<TPoint> p;
    for (int v = 0; v < 4; ++v) p.push_back(c.PixelOf(face.VX[static_cast<std::size_t>(v)], face.VZ[static_cast<std::size_t>(v)]));
    m.Polygon(p);
  }
  image.Canvas().BitBlt(0, 0, image.Width(), image.Height(), m, 0, 0, SRCPAINT);
}

// The sign's origin lies two arm lengths from the right and bottom borders. After the rotation x
// and z give the screen position; y points along the view and is not used.
void DrawRotationAxes(TCubeRenderContext& c) {
  TImage& image = *c.Image;
  TCanvas& canvas = image.Canvas();
  const int arm = std::max(1, CubeDisplay.RotationAxisSymbolLength);
  const int ox = image.Width() - 2 * arm, oy = image.Height() - 2 * arm;
  const float len = static_cast<float>(arm);
  const struct {
    float x, y, z;
    TColor colour;
    const char* letter;
  } axes[] = {{len, 0, 0, clRed, "x"}, {0, len, 0, kGreen, "y"}, {0, 0, c.C.FlipZ ? -len : len, kBlue, "z"}};
  canvas.Font = Settings.TextFont;
  const auto brush = canvas.Brush;
  canvas.Brush.Style = TBrushStyle::Clear;
  for (const auto& a : axes) {
    float x = a.x, y = a.y, z = a.z;
    RotateCubePoint(CubeDisplay.CubeRotation, x, y, z);
    const int exx = ox + Round32(x), eyy = oy + Round32(z);
    canvas.Pen.Width = 3;
    canvas.Pen.Color = a.colour;
    canvas.MoveTo(ox, oy);
    canvas.LineTo(exx, eyy);
    canvas.Font.Color = a.colour;
    const int h = canvas.TextHeight(a.letter);
    // The letter goes half an arm beyond the tip: with the origin at 360 and the tip at 380 it
    // starts at 390, less 0.2 text heights.
    canvas.TextOut(exx + Round32(0.5 * (exx - ox)) - Round32(0.2 * h), eyy + Round32(0.5 * (eyy - oy)) - Round32(0.2 * h),
                   a.letter);
  }
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  canvas.Font = Settings.TextFont;
  canvas.Brush = brush;
}

void DrawCubeAxes(TCubeRenderContext& c, const TCubeAxisTexts& axesIn, bool firstPass, bool maskOutsideFront) {
  // DrawCubeAxisTicks writes automatic steps into the texts it is given, so it works on a copy and
  // the caller's increments stay unchanged.
  TCubeAxisTexts axes = axesIn;
  TCanvas& canvas = c.Image->Canvas();
  canvas.Font = Settings.TextFont;
  canvas.Brush = {PlotSettings.TotalBackgroundColor, TBrushStyle::Solid};
  canvas.CopyMode = SRCCOPY;
  // The edges of faces with a hidden corner are stroked only before the data, so that the data can
  // cover them.
  if (firstPass) {
    canvas.Pen.Color = kBackEdgeGrey;
    for (int f = 1; f <= 6; ++f)
      if (c.Faces[static_cast<std::size_t>(f)].HasHiddenCorner) ClosedEdges(c, c.Faces[static_cast<std::size_t>(f)]);
  }
  canvas.Pen.Color = clBlack;
  // Has to come before the front edges, titles and ticks: it whitens everything outside the front
  // faces, which is where the titles go.
  if (!firstPass && maskOutsideFront) MaskOutsideFrontFaces(c);
  const auto on = [&](int corner) { return c.Corners[static_cast<std::size_t>(corner)].OnOutline; };
  for (int k = 1; k <= 6; ++k) {
    const TCubeFace& face = c.Faces[static_cast<std::size_t>(k)];
    if (face.HasHiddenCorner) continue;
    canvas.Pen.Color = clBlack;
    ClosedEdges(c, face);
    if (k > 4) continue;
    struct TEdge {
      std::int32_t Axis;
      int V1, V2;
    };
    std::vector<TEdge> edges;
    // Two corners for each of the faces 1 to 4 whose outline flags choose between two opposite
    // edges; entry 0 only fills the place before face 1. Faces 5 and 6 have left the loop already
    // and carry no axis.
    static constexpr int nearA[5] = {0, 1, 5, 2, 1}, nearB[5] = {0, 2, 6, 6, 5};
    const bool nearEdge = on(nearA[k]) && on(nearB[k]);
    // 0-1 and 3-2 run in the same sense, so the axis minimum stays at the first end whichever edge
    // is taken. Faces 1 and 2 carry x, faces 3 and 4 carry y.
    edges.push_back({k <= 2 ? 0 : 1, nearEdge ? 0 : 3, nearEdge ? 1 : 2});
    if (k >= 3) {
      const bool zEdge = k == 3 ? on(6) && on(7) : on(3) && on(2);
      edges.push_back({2, zEdge ? 1 : 0, zEdge ? 2 : 3});
    }
    for (const TEdge& e : edges) {
      const std::size_t i1 = static_cast<std::size_t>(e.V1), i2 = static_cast<std::size_t>(e.V2);
      // The first end holds the smaller sample number, the axis minimum.
      const TPixelF p1 = PixelF(c, face.VX[i1], face.VZ[i1]), p2 = PixelF(c, face.VX[i2], face.VZ[i2]);
      double s = 0, r = 0;
      std::int32_t n = 0, direction = 1;
      CubeAxisRange(c, axes, e.Axis, s, r, n, direction);
      const bool vertical = p1.x == p2.x;
      // Pixel y grows downwards and an upright title reads from bottom to top, so on a vertical
      // edge the lower end counts as the left one.
      const bool minAtLeft = vertical ? p1.y >= p2.y : p1.x < p2.x;
      const bool increasesRight = (direction > 0) == minAtLeft;
      const double dx = face.VX[i2] - face.VX[i1], dz = face.VZ[i2] - face.VZ[i1];
      // The minus turns the downward z into a rising angle: dx = 100 with dz = -100 gives 45
      // degrees. The angle stays within -90 to 90, so titles are not written upside down; dx = 0
      // is caught before the division.
      double H = dx == 0 ? kPi / 2 : std::atan(-dz / dx);
      double nx = std::sin(H), ny = std::cos(H);
      const double mx = (p1.x + p2.x) / 2, my = (p1.y + p2.y) / 2;
      double dAnchor = 0.5, eAnchor = 0.5;
      // A probe one pixel off the middle of the edge tells whether the normal points into the
      // face. If so it is turned outwards, and the anchors change sign with it so that their
      // products with the normal stay the same.
      if (InsideFace(c, face, mx + nx, my + ny)) nx = -nx, ny = -ny, dAnchor = eAnchor = -0.5;
      const std::string title = CubeAxisTitle(axes, e.Axis, increasesRight);
      // Font angles are in tenths of a degree, so 45 degrees becomes 450.
      canvas.FontAngle = Round32(H * kRadiansToDegrees * 10);
      const int h = canvas.TextHeight("x"), hl = canvas.TextHeight(title), wl = canvas.TextWidth(title);
      const auto brush = canvas.Brush;
      canvas.Brush.Style = TBrushStyle::Clear;
      // Centres the title on the middle of the edge, two text heights out. On a level edge ny = 1
      // and dAnchor = 0.5 move its start left by half its width; with the normal turned both are
      // negative and the shift is unchanged.
      if (e.Axis < 2)
        canvas.TextOut(Round32(2 * h * nx + mx) + Round32(hl * eAnchor * nx) - Round32(wl * dAnchor * ny),
                       Round32(2 * h * ny + my) - Round32(hl * eAnchor * ny) + Round32(wl * dAnchor * nx), title);
      else
        canvas.TextOut(Round32(2 * h * nx + mx) - Round32(hl * eAnchor * nx) - Round32(wl * dAnchor * ny),
                       Round32(2 * h * ny + my) + Round32(hl * eAnchor * ny) + Round32(wl * dAnchor * nx), title);
      TCubeAxisTick tick;
      tick.Axis = e.Axis;
      tick.Direction = direction;
      tick.X1 = p1.x, tick.Y1 = p1.y, tick.X2 = p2.x, tick.Y2 = p2.y;
      tick.NormalX = nx, tick.NormalY = ny;
      tick.AnchorD = dAnchor, tick.AnchorE = eAnchor;
      const double degrees = H * kRadiansToDegrees;
      if (e.Axis == 2 && degrees >= 80 && degrees <= 100) {
        // A steep z edge: the values are written 90 degrees less than the title.
        canvas.FontAngle = Round32((H - kPi / 2) * kRadiansToDegrees * 10);
        tick.AnchorD = 0.5;
        // A negative eAnchor means that the normal was turned: the value then goes a full text
        // height above the tick's end, otherwise 0.2 of one below it.
        tick.AnchorE = eAnchor < 0 ? -1.0 : 0.2;
        tick.VerticalLabels = true;
      }
      if (axes.ShowAxis) DrawCubeAxisTicks(c, axes, tick);
      canvas.FontAngle = 0;
      canvas.Brush = brush;
    }
  }
  const std::int32_t front = CubeDisplay.CubeFrontCorner;
  // A corner number of 0 stands for no corner, and the test comes before it is used as an index.
  if (front > 0 && (firstPass || c.C.ShowBorder) && c.C.CutActive) {
    const TCubeCorner& p = c.Corners[static_cast<std::size_t>(front)];
    const TPoint q = c.PixelOf(p.x, p.z);
    canvas.Pen.Color = clRed;
    const auto brush = canvas.Brush;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Ellipse(q.x - 4, q.y - 4, q.x + 5, q.y + 5);
    canvas.Brush = brush;
    canvas.Pen.Color = clBlack;
  }
  // Must stay the last step, since it inverts whatever is on the picture: black edges turn white.
  // With OutlineOnly the first pass does it.
  if ((!firstPass || c.OutlineOnly) && c.C.BlackBackground) {
    TImage& image = *c.Image;
    image.Canvas().BitBlt(0, 0, image.Width(), image.Height(), image.Canvas(), 0, 0, DSTINVERT);
  }
}

void DrawCubeOrientationSketch(std::int32_t cutNumber, bool redraw, TImage& image, const TSketchState& st) {
  // Leaves room for the front square of side g and the oblique offset d: a width of 100 gives g =
  // 57 and d = 40, together 97. The height is not looked at, so the image should be at least as
  // high as wide.
  const int g = static_cast<int>(std::trunc(image.Width() / 1.707)) - 1;
  const int d = Round32(0.707 * g);
  TCanvas& canvas = image.Canvas();
  canvas.Pen.Color = clBlack;
  const auto line = [&](std::vector<TPoint> p) { canvas.Polyline(p); };
  // Without redraw nothing is erased and the cut is drawn over what the image holds.
  if (redraw) {
    canvas.CopyMode = SRCCOPY;
    canvas.Brush = {clWhite, TBrushStyle::Solid};
    canvas.FillRect(TRect{0, 0, image.Width(), image.Height()});
    if (st.XYZCuts) {
      canvas.Pen.Style = TPenStyle::Dot;
      line({{0, d}, {0, d + g}, {d, g}, {d + g, g}, {d + g, 0}, {d, 0}, {0, d}});
    } else {
      line({{0, d}, {0, d + g}, {g, d + g}, {g, d}, {0, d}});
      line({{0, d}, {d, 0}, {d + g, 0}, {g, d}});
      line({{g, d + g}, {d + g, g}, {d + g, 0}});
    }
  }
  canvas.Pen.Style = TPenStyle::Solid;
  if (st.WindowsOrScroll && st.CutCount >= 1) {
    // A cut number beyond the cube (a typed step of 2147483648) is drawn
    // just beyond its side, not at the end of the coordinates.
    const double q = std::clamp(double(cutNumber) / st.CutCount, -1.0, 2.0);
    if (st.View == TSketchView::XCuts) {
      canvas.Pen.Color = kGreen;
      // b is the cut's distance from the left side: 0 for cut 0, g for the last one.
      const int b = Round32(q * g);
      line({{b, d}, {b + d, 0}, {b + d, g}, {b, d + g}, {b, d}});
    } else if (st.View == TSketchView::Slices) {
      canvas.Pen.Color = kBlue;
      const int b = d + Round32(q * g);
      line({{0, b}, {d, b - d}, {d + g, b - d}, {g, b}, {0, b}});
    } else {
      canvas.Pen.Color = clRed;
      // Moves the front square along the oblique edge: with g = 57 and d = 40 the last cut gets cc
      // = 40 and dd = 0, the back of the cube.
      const int cc = Round32(q * g * 0.707), dd = d - cc;
      line({{cc, dd}, {cc + g, dd}, {cc + g, dd + g}, {cc, dd + g}, {cc, dd}});
    }
    canvas.Pen.Color = clBlack;
  }
  image.Repaint();
}

// The order of the stages matters: titles by data kind, then cube mode, then typed titles, which
// win. Without a volume in memory only the two flags are reset and the titles keep what they held.
void Actualize3DAxisNames(const TViewAxisInput& in, TViewAxisNames& out) {
  out.DepthAxisAllowed = true;
  out.BothDistances = false;
  if (!in.VolumeInRam) return;
  const std::string& D = in.DistanceTitle;
  const std::string& T = in.TimeTitle;
  // Only the first 12 characters are compared, so a longer type name with this beginning counts
  // too; xyz-data has to match in full.
  const bool snapshots = in.DataTypeName.substr(0, 12) == "FD-Snapshots";
  const bool xyz = in.DataTypeName == "xyz-data";
  const auto set = [&](const std::string& h, const std::string& v, bool depthOff, bool both) {
    out.Horizontal = h, out.Vertical = v;
    if (depthOff) out.DepthAxisAllowed = false;
    if (both) out.BothDistances = true;
  };
  switch (in.View) {
  case TSketchView::XCuts:
    if (snapshots) set(T, D, true, false);
    else if (xyz) set("Y-" + D, T, false, false);
    else set(D, T, false, false);
    break;
  case TSketchView::YCuts:
    if (snapshots) set("X-" + D, "Z-" + D, true, true);
    else set(xyz ? "X-" + D : D, T, false, false);
    break;
  case TSketchView::Slices:
    if (snapshots) set(D, T, false, false);
    else set("X-" + D, "Y-" + D, true, true);
    break;
  }
  // Changes only the slices view, as the two cut views already have T as vertical title for these
  // data kinds.
  if (!snapshots && !xyz && in.CubeMode) out.Vertical = T;
  // Each view shows two of the three axes, and a typed title for the third is passed over.
  switch (in.View) {
  case TSketchView::XCuts:
    if (in.UserY) out.Horizontal = in.YTitle;
    if (in.UserZ) out.Vertical = in.ZTitle;
    break;
  case TSketchView::YCuts:
    if (in.UserX) out.Horizontal = in.XTitle;
    if (in.UserZ) out.Vertical = in.ZTitle;
    break;
  case TSketchView::Slices:
    if (in.UserX) out.Horizontal = in.XTitle;
    if (in.UserY) out.Vertical = in.YTitle;
    break;
  }
  // Depth gets no default here: without a typed title it keeps the caller's text.
  if (in.UserDepth) out.Depth = in.DepthTitle;
}
