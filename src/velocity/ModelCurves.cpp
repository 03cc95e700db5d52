/*
 * Computes traveltime curves from the layered velocity model and draws them into a display window.
 * DrawModelTraveltimeCurves first has PrepareCurvePoints fill the shared CurvePoints with the shot
 * position and the offsets across the window, then brings the layer quantities up to date, and
 * then hands a drawing context to the reflection, refraction or VSP routine; that order matters,
 * since those routines read both. The VSP curve is computed apart from its drawing, so that
 * VspTraveltimeDifferences can compare the same points with picks. Arrays of nodes, layers and
 * offsets count from 1, and element 0 stays unused.
 */
#include "velocity/ModelCurves.h"

#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"
#include "velocity/AnalysisModel.h"

#include <algorithm>
#include <cmath>

namespace {

// TColor holds red in its lowest byte, which is why 0xFF0000 is blue.
constexpr TColor kGreen = 0x008000;
constexpr TColor kLime = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
constexpr std::int32_t kMaxCurvePoints = 1024;

TAnalysisModelGlobals& M() { return AnalysisModel; }

// Right and bottom edges are outside, so neighbouring rectangles never share a pixel.
bool Inside(const TRect& r, const TPoint& p) { return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom; }

bool Drawable(const TPoint& p) { return std::abs(p.x) < 32000 && std::abs(p.y) < 32000; }

// fdx is a distance from the shot, and adding shot makes it a place on the profile: fdx 10, shot
// 5, window start 0 and 0.5 per pixel give column 30 right of left.
TPoint ToPixel(double fdx, double t, int w, double yPerPixel, double xPerPixel, int top, int left, float shot) {
  const auto& d = DisplayWindows;
  const auto k = static_cast<std::size_t>(w);
  // Limits far-off values before they are narrowed to 32 bits. The limit lies far beyond what
  // Drawable accepts, so with ordinary window origins such a point is still left out.
  const auto clampPixel = [](long double v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(platform::Round(v), -1000000, 1000000));
  };
  return TPoint{clampPixel((fdx - d.WindowDistanceStart[k] + shot) / xPerPixel) + left,
                clampPixel((t - d.WindowTimeStart[k]) / yPerPixel) + top};
}

// A polyline whose segments start only at points that are not (0, 0).
class TCurvePen {
public:
  TCurvePen(TCanvas& c, const TRect* clip) : c_(c), clip_(clip) {}
  void Point(const TPoint& p) {
    // With a clip rectangle both ends must lie inside; a segment crossing the edge is dropped, not
    // cut.
    const bool both = !clip_ || (Inside(*clip_, p) && Inside(*clip_, last_));
    if (started_ && !(last_.x == 0 && last_.y == 0) && both && Drawable(p) && Drawable(last_)) {
      c_.MoveTo(last_.x, last_.y);
      c_.LineTo(p.x, p.y);
    }
    // A rejected point is remembered as well, so the curve shows a break there instead of a line
    // bridging it.
    last_ = p;
    started_ = true;
  }

private:
  TCanvas& c_;
  const TRect* clip_;
  TPoint last_{};
  bool started_ = false;
};

// Draws a hollow circle and puts pen and brush back, so a curve drawn afterwards keeps its own
// colour. The + 1 makes up for the right and bottom bounds of an ellipse being exclusive.
void Circle(TCanvas& c, const TPoint& p, int radius, TColor color) {
  if (!Drawable(p)) return;
  const TPen pen = c.Pen;
  const TBrush brush = c.Brush;
  c.Pen.Color = color;
  c.Pen.Width = 1;
  c.Brush.Style = TBrushStyle::Clear;
  c.Ellipse(p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1);
  c.Pen = pen;
  c.Brush = brush;
}

// Holds references to the canvas and the clip rectangle, so it must not outlive the drawing call
// that built it.
struct TDrawContext {
  int w;
  TCanvas& c;
  double ypp, xpp;
  int top, left;
  const TRect& clip;
  TModelUnits u;
  TPoint Pixel(double x, double t) const {
    return ToPixel(u.fd * x, t, w, ypp, xpp, top, left, CurvePoints.Shot);
  }
};

void DrawReflections(const TDrawContext& dc, std::int32_t layers) {
  auto& m = M();
  const bool rms = m.AverageMode == TAverageMode::Rms;
  double sumT = 0, sumV = 0, sumV2 = 0;
  std::vector<TLayerAverages> averages(static_cast<std::size_t>(layers) + 1);
  // AccumulateLayer carries its sums from layer to layer, so the layers have to be taken from the
  // top without a gap. The averages are kept because the multiples need them again below.
  for (std::int32_t h = 1; h <= layers; ++h) {
    TLayerAverages a;
    AccumulateLayer(h, sumT, sumV, sumV2, a);
    averages[static_cast<std::size_t>(h)] = a;
    const double o = rms ? a.Rms2 : a.Mean2, w = a.Mean2;
    const bool useG = rms && w > 0 && m.LongOffsetApproximation;
    // G measures how far the squared rms velocity exceeds the squared mean: 4.4 against 4 gives
    // 0.1. It stays 0 when the long offset form is off, and the zeros passed to ReflectionTime
    // then select the plain hyperbola.
    const double G = useG ? o / w - 1 : 0;
    m.ModelHeterogeneity[static_cast<std::size_t>(h)] = static_cast<float>(G);
    m.ModelMeanVelocity[static_cast<std::size_t>(h)] = static_cast<float>(std::sqrt(std::max(0.0, o)));
    TCurvePen pen(dc.c, nullptr);
    for (std::int32_t i = 1; i <= CurvePoints.Count; ++i) {
      const double hh = CurvePoints.SlantOffsets[static_cast<std::size_t>(i)];
      const double t = useG ? ReflectionTime(a.T0, o, w, G, hh, m.ModelDipAngle[static_cast<std::size_t>(h)],
                                             m.DipCorrection)
                            : ReflectionTime(a.T0, o, 0, 0, hh, m.ModelDipAngle[static_cast<std::size_t>(h)],
                                             m.DipCorrection);
      pen.Point(dc.Pixel(CurvePoints.Offsets[static_cast<std::size_t>(i)], t));
    }
  }
  if (m.RayBasedReflections) {
    const TPen kept = dc.c.Pen;
    dc.c.Pen.Color = kGreen;
    const double v1 = m.ModelLayerVelocity[1];
    for (std::int32_t d = 1; d <= layers; ++d) {
      TCurvePen pen(dc.c, &dc.clip);
      // Rays leave in steps of 0.9 degrees from vertical up to 87.3 degrees; steeper angles would
      // approach a horizontal ray, whose tangent has no bound.
      for (std::int32_t R = 1; R <= 98; ++R) {
        const double theta = (R - 1) * 0.015707964;
        double t = 0, x = 0;
        bool dropped = false;
        for (std::int32_t k = 1; k <= d && !dropped; ++k) {
          const double vk = m.ModelLayerVelocity[static_cast<std::size_t>(k)];
          // Snell's law relates each layer to the first. A layer twice as fast as the first loses
          // rays beyond 30 degrees, from R = 35 (30.6 degrees) on. Dividing by v1 and vk relies on
          // the caller having refused velocities <= 0.
          const double s = k == 1 ? std::sin(theta) : std::sin(theta) * vk / v1;
          if (s < 0 || s > 1) {
            dropped = true;
            break;
          }
          const double tk = s >= 1 ? M_PI / 2 : std::asin(s);
          const double thk = m.ModelLayerThickness[static_cast<std::size_t>(k)];
          const double cs = std::cos(tk);
          // The factor 2 counts the way down and the way up, in time here and in distance below.
          t += cs > 0 ? 2 * thk / (cs * vk) : 0;
          x += cs > 0 ? 2 * thk * std::tan(tk) : 0;
        }
        if (dropped) continue;
        pen.Point(dc.Pixel(x, t));
      }
    }
    dc.c.Pen = kept;
  }
  if (m.Multiples) {
    const TPen kept = dc.c.Pen;
    // The multiples need a colour unlike the primaries, so red gives way to lime when the curves
    // are red already.
    dc.c.Pen.Color = kept.Color == clRed ? kLime : clRed;
    for (std::int32_t h = 1; h <= layers; ++h) {
      const TLayerAverages& a = averages[static_cast<std::size_t>(h)];
      const double o = rms ? a.Rms2 : a.Mean2, t0 = 2 * a.T0;
      TCurvePen pen(dc.c, nullptr);
      for (std::int32_t i = 1; i <= CurvePoints.Count; ++i) {
        const double hh = CurvePoints.SlantOffsets[static_cast<std::size_t>(i)];
        // A multiple has twice the zero-offset time but the same velocity as its primary: T0 = 20,
        // hh = 3 and o = 0.01 give sqrt(1600 + 900) = 50.
        const double t2 = o > 0 ? t0 * t0 + hh * hh / o : t0 * t0;
        pen.Point(dc.Pixel(CurvePoints.Offsets[static_cast<std::size_t>(i)], std::sqrt(std::max(0.0, t2))));
      }
    }
    dc.c.Pen = kept;
  }
}

void DrawRefractions(const TDrawContext& dc) {
  const auto& m = M();
  const std::int32_t N = m.ModelNodeCount;
  const std::int32_t rays = RefractionRaysPerInterval(CurvePoints.Count, N);
  const bool scale = Header.TimeDimension != "ns" && Header.TimeDimension != "ps";
  // Scaling depths and velocities alike leaves dz / dv unchanged, so offsets come out scaled by f
  // and times do not. Dividing both by f later restores the offsets and multiplies the times by
  // 1000.
  const double f = scale ? 0.001 : 1.0;
  std::vector<double> depths(static_cast<std::size_t>(N) + 2), velocities(static_cast<std::size_t>(N) + 2);
  for (std::int32_t i = 1; i <= N + 1; ++i) {
    // N nodes bound just N - 1 intervals; a made-up node at twice the last depth closes the one
    // below the last node.
    const double depth = i == N + 1 ? 2.0 * m.ModelNodeDepth[static_cast<std::size_t>(N)]
                                    : m.ModelNodeDepth[static_cast<std::size_t>(i)];
    depths[static_cast<std::size_t>(i)] = depth * f / dc.u.fd;
    velocities[static_cast<std::size_t>(i)] = VelocityFunctions.ModelNodeVelocity[static_cast<std::size_t>(i)] * f;
  }
  TTurningRays r;
  GradientRefractionTraveltimes(depths, velocities, N, r, rays);
  const std::int32_t stored = std::min<std::int32_t>(r.RayCount, kMaxCurvePoints);
  // Rays counted but not stored read as 0, which keeps the indexes inside the arrays.
  const auto X = [&](std::int32_t j) { return j <= stored ? r.Offsets[static_cast<std::size_t>(j)] / f : 0.0; };
  const auto T = [&](std::int32_t j) {
    return j <= stored ? r.Times[static_cast<std::size_t>(j)] / f - X(j) / 9999999.0 : 0.0;
  };
  const auto& d = DisplayWindows;
  // The window reaches to the left of the shot, so the curves are also drawn at negative offsets.
  const bool mirror = d.WindowDistanceStart[static_cast<std::size_t>(dc.w)] - CurvePoints.Shot < 0;
  // Each interval that returns rays adds exactly `rays` of them, so a group is one branch of the
  // curve. Both functions must therefore use the same number.
  for (std::int32_t g = 0; g * rays < r.RayCount; ++g) {
    const std::int32_t first = g * rays + 1, last = g * rays + rays;
    // Offsets may shrink at first as the rays go deeper; the blue circle marks the first ray after
    // which they grow, and the red one the end of the branch.
    for (std::int32_t j = first; j < last; ++j)
      if (X(j) < X(j + 1)) {
        Circle(dc.c, dc.Pixel(X(j), T(j)), 3, kBlue);
        if (mirror) Circle(dc.c, dc.Pixel(-X(j), T(j)), 1, kBlue);
        break;
      }
    const TPoint end = dc.Pixel(X(last), T(last));
    if (Inside(dc.clip, end)) Circle(dc.c, end, 3, clRed);
    const TPoint mirrored = dc.Pixel(-X(last), T(last));
    if (mirror && Inside(dc.clip, mirrored)) Circle(dc.c, mirrored, 1, clRed);
    TCurvePen right(dc.c, nullptr), leftSide(dc.c, nullptr);
    for (std::int32_t j = first; j <= last; ++j) {
      right.Point(dc.Pixel(X(j), T(j)));
      if (mirror) leftSide.Point(dc.Pixel(-X(j), T(j)));
    }
  }
}

} // namespace

TVspGeometry VspCurveGeometry() {
  // A header read again since the user typed them has the file's positions.
  ApplyTypedVspPositions();
  TVspGeometry g;
  // Two traces and a positive increment are the least that define a depth step; otherwise no VSP
  // curve is computed.
  g.Drawn = Header.TraceCount >= 2 && Header.TraceIncrement > 0;
  g.ShotStart = Header.ShotLateralOffset;
  g.ShotReceiverOffset = Header.DataType == 6 ? ProfileRange.ProfileCrossStart - Header.ShotPosition : 0.0;
  g.ShotPosition = Header.ShotPosition;
  g.CrossStart = ProfileRange.ProfileCrossStart;
  return g;
}

std::vector<TVspCurvePoint> VspCurvePoints() {
  const auto& m = M();
  const std::int32_t traces = Header.TraceCount;
  // Has to come before the shot positions are read from Header below, since it may first put the
  // typed ones there.
  const TVspGeometry g = VspCurveGeometry();
  if (!g.Drawn) return {};
  const TModelUnits u = CurrentModelUnits();
  // Short profiles get extra points for a smooth curve: 40 traces give 160 points a quarter of the
  // increment apart.
  const std::int32_t J = traces < 50 ? 4 : traces < 100 ? 2 : 1;
  const std::int32_t points = std::min(traces * J, 65000);
  const double dz = Header.TraceIncrement / static_cast<double>(J);
  const bool singleShot = Header.DataType == 6;
  const double dx = g.ShotReceiverOffset;
  const double dz0 = singleShot ? ProfileRange.ProfileStart - Header.ShotLateralOffset : 0.0;
  std::vector<float> v(static_cast<std::size_t>(points) + 2, 0.0f);
  std::int32_t count = m.ModelNodeCount;
  VelocityFunctionFromModel1D(VelocityFunctions.ModelNodeVelocity, m.ModelNodeDepth, count, 1, points,
                              Header.ShotLateralOffset, dz, false, false, v,
                              m.AverageMode == TAverageMode::Mean ? 1 : 0);
  std::vector<TVspCurvePoint> curve(static_cast<std::size_t>(points));
  for (std::int32_t l = 1; l <= points; ++l) {
    auto& q = curve[static_cast<std::size_t>(l - 1)];
    q.Depth = ((l - 1) * dz + ProfileRange.ProfileStart) / u.fd;
    // The ray is taken as straight from source to receiver: 3 across and 4 down make 5, divided by
    // the velocity averaged down to that depth. For other data types dx and dz0 are 0 and R is the
    // distance from the first point.
    const double R = std::hypot(dx, (l - 1) * dz + dz0) / u.fd;
    const double vl = v[static_cast<std::size_t>(l)] / u.ft;
    q.Time = vl > 0 ? R / vl : 0;
    q.Step = dz;
  }
  return curve;
}

std::vector<TVspLayerDifference> VspTraveltimeDifferences(const TotalLineGraphRecord& picks, std::int32_t count) {
  const auto& m = M();
  const std::int32_t n = UsablePickCount(picks, count);
  const std::vector<TVspCurvePoint> curve = VspCurvePoints();
  std::vector<TVspLayerDifference> layers;
  if (curve.empty() || n < 1) return layers;
  const TModelUnits u = CurrentModelUnits();
  // The pick depth: the receiver y, or x where y does not grow down the well.
  const bool useX = n >= 2 && PickAt(picks, n).RecY <= PickAt(picks, 1).RecY;
  const auto depthOf = [&](std::int32_t i) { return useX ? PickAt(picks, i).RecX : PickAt(picks, i).RecY; };
  const std::int32_t N = m.ModelNodeCount;
  std::int32_t j = 1;
  TVspLayerDifference current;
  current.Layer = 1;
  // Layers without a pick are stored too, with Count 0 and their means left alone, so entry j - 1
  // of the result belongs to layer j.
  const auto close = [&] {
    if (current.Count > 0) {
      current.Mean = current.Sum / current.Count;
      current.MeanAbsolute = current.SumAbsolute / current.Count;
      current.Rms = std::sqrt(current.SumSquares / current.Count);
    }
    layers.push_back(current);
  };
  for (const TVspCurvePoint& q : curve) {
    // Node 2 j is the lower boundary of layer j, and a point exactly on it still counts to the
    // layer above. The test against N leaves the deepest layer open downward.
    while (2 * j < N && m.ModelNodeDepth[static_cast<std::size_t>(2 * j)] / u.fd < q.Depth) {
      close();
      ++j;
      current = TVspLayerDifference{};
      current.Layer = j;
    }
    for (std::int32_t i = 1; i <= n; ++i) {
      // A pick counts where it lies within a tenth of the step from a curve point; picks between
      // the points are passed over.
      if (std::fabs(depthOf(i) - q.Depth) > 0.1 * q.Step) continue;
      // Positive when the model arrives later than the pick.
      const double d = q.Time - PickAt(picks, i).Time;
      current.Sum += d, current.SumAbsolute += std::fabs(d), current.SumSquares += d * d;
      ++current.Count;
    }
  }
  close();
  return layers;
}

namespace {

void DrawVsp(const TDrawContext& dc) {
  const auto& m = M();
  const std::vector<TVspCurvePoint> curve = VspCurvePoints();
  if (curve.empty()) return;
  const auto& d = DisplayWindows;
  const auto k = static_cast<std::size_t>(dc.w);
  const bool rotated = PlotSettings.Rotate90Degree;
  TCurvePen pen(dc.c, &dc.clip);
  for (const TVspCurvePoint& q : curve) {
    const double z = q.Depth, t = q.Time;
    // dc.Pixel would add the shot position, which has no place on a depth axis, and could not
    // exchange the axes for the rotated display.
    const double col = (dc.u.fd * z - d.WindowDistanceStart[k]) / dc.xpp;
    const double row = (t - d.WindowTimeStart[k]) / dc.ypp;
    const TPoint p = rotated ? TPoint{static_cast<std::int32_t>(platform::Round(row)) + dc.left,
                                      static_cast<std::int32_t>(platform::Round(col)) + dc.top}
                             : TPoint{static_cast<std::int32_t>(platform::Round(col)) + dc.left,
                                      static_cast<std::int32_t>(platform::Round(row)) + dc.top};
    pen.Point(p);
  }
  const TPen kept = dc.c.Pen;
  dc.c.Pen.Style = TPenStyle::Dot;
  dc.c.Pen.Width = 1;
  dc.c.Brush.Style = TBrushStyle::Clear;
  for (std::int32_t b = 1; b <= m.ModelNodeCount / 2; ++b) {
    const double z = m.ModelNodeDepth[static_cast<std::size_t>(2 * b)] / dc.u.fd;
    const double col = (dc.u.fd * z - d.WindowDistanceStart[k]) / dc.xpp;
    const double r0 = 0, r1 = (d.WindowTimeEnd[k] - d.WindowTimeStart[k]) / dc.ypp;
    TPoint a{static_cast<std::int32_t>(platform::Round(col)) + dc.left, static_cast<std::int32_t>(r0) + dc.top};
    TPoint e{a.x, static_cast<std::int32_t>(platform::Round(r1)) + dc.top};
    // The window origin comes off before the axes are exchanged and goes back on after: (left +
    // 30, top) becomes (left, top + 30).
    if (rotated) a = {a.y - dc.top + dc.left, a.x - dc.left + dc.top}, e = {e.y - dc.top + dc.left, e.x - dc.left + dc.top};
    if (Drawable(a) && Drawable(e)) {
      dc.c.MoveTo(a.x, a.y);
      dc.c.LineTo(e.x, e.y);
    }
  }
  dc.c.Pen = kept;
}

} // namespace

bool PrepareCurvePoints(int w, double yPerPixel, double xPerPixel) {
  auto& p = CurvePoints;
  const auto& d = DisplayWindows;
  const auto& m = M();
  if (yPerPixel == 0 || xPerPixel == 0 || Settings.CmpCurvesSize <= 1 || !IsDisplayWindowNumber(w)) return false;
  p.Shot = w == 9 && m.UseSecondShotPosition ? m.SecondLineShotPosition : m.AnalysisShotPosition;
  const auto k = static_cast<std::size_t>(w);
  std::int64_t r = Settings.CmpCurvesSize;
  const double range8 = d.WindowDistanceEnd[8] - d.WindowDistanceStart[8];
  // Window 9 gets points in proportion to its width, so both windows are sampled equally densely:
  // 100 points over 50 units in window 8 make 200 over 100 units in window 9.
  if (w == 9 && range8 > 0) r = platform::Round(r * (d.WindowDistanceEnd[k] - d.WindowDistanceStart[k]) / range8);
  r = std::min<std::int64_t>(r, kMaxCurvePoints);
  // The spacing below divides by Count - 1, so a single point would not do.
  if (r < 2) return false;
  p.Count = static_cast<std::int32_t>(r);
  p.Offsets.assign(static_cast<std::size_t>(kMaxCurvePoints) + 2, 0.0f);
  p.SlantOffsets.assign(static_cast<std::size_t>(kMaxCurvePoints) + 2, 0.0f);
  const float fd = CurrentModelUnits().fd;
  const double s = Header.SRDistance;
  for (std::int32_t i = 1; i <= p.Count; ++i) {
    // Offsets run evenly from edge to edge, seen from the shot: a window 0 .. 100 with the shot at
    // 20 and 5 points gives -20, 5, 30, 55, 80.
    const double x = d.WindowDistanceStart[k] - p.Shot +
                     (i - 1) * (d.WindowDistanceEnd[k] - d.WindowDistanceStart[k]) / (p.Count - 1);
    // Adds the source-receiver distance at right angles and keeps the side: x = -4 and s = 3 give
    // -5.
    const double h = (x >= 0 ? 1 : -1) * std::sqrt(x * x + s * s);
    p.Offsets[static_cast<std::size_t>(i)] = static_cast<float>(x / fd);
    p.SlantOffsets[static_cast<std::size_t>(i)] = static_cast<float>(h / fd);
  }
  return true;
}

double ReflectionTime(double t0, double o, double w, double G, double h, float dipDegrees, bool dip) {
  double t2;
  // A dip takes precedence over the long offset form. It stretches the hyperbola: t0 = 3, h = 8, o
  // = 1 and 60 degrees give sqrt(9 + 0.25 * 64) = 5.
  if (dip && dipDegrees != 0) {
    const double c = std::cos(dipDegrees * M_PI / 180.0);
    t2 = o > 0 ? t0 * t0 + c * c * h * h / o : t0 * t0;
  } else if (w > 0 && t0 > 0) {
    // Near the shot this follows the hyperbola of o = w (G + 1), and farther out it bends below
    // it: t0, w, G and h all 1 give sqrt(4 / 3) = 1.155 instead of sqrt(1.5) = 1.225.
    t2 = (t0 * t0 + h * h / w) / (1 + h * h * G / ((G + 1) * t0 * t0 * w));
  } else {
    t2 = o > 0 ? t0 * t0 + h * h / o : t0 * t0;
  }
  return t2 < 0 ? 0 : std::sqrt(t2);
}

std::int32_t RefractionRaysPerInterval(std::int32_t points, std::int32_t nodes) {
  // Shares the stored points among the intervals: 500 points and 5 nodes give 204 rays each, 1020
  // together. At least 2 are needed for a step between rays.
  const std::int32_t limit = kMaxCurvePoints / std::max(nodes, 1);
  return std::max(2, std::min(points, limit));
}

// Traces rays that turn back within intervals of linearly changing velocity. z and v come by value
// because the velocities are adjusted here, and both need N + 2 elements; with fewer, the result
// has no rays.
void GradientRefractionTraveltimes(std::vector<double> z, std::vector<double> v, std::int32_t N, TTurningRays& r,
                                   std::int32_t m) {
  m = std::max(m, 2);
  r = TTurningRays{};
  const std::size_t size = static_cast<std::size_t>(kMaxCurvePoints) + 2;
  r.Times.assign(size, 0);
  r.Offsets.assign(size, 0);
  r.RayParameters.assign(size, 0);
  r.TurningDepths.assign(size, 0);
  if (N < 1 || z.size() < static_cast<std::size_t>(N) + 2 || v.size() < static_cast<std::size_t>(N) + 2) return;
  std::vector<double> G(static_cast<std::size_t>(N) + 1, 0.0);
  for (std::int32_t s = 1; s <= N; ++s) {
    const auto k = static_cast<std::size_t>(s);
    double dz = z[k + 1] - z[k];
    if (dz == 0) dz = 1e-4 * z[k];
    // Equal velocities would divide by zero, so the lower one is raised slightly. The next
    // interval starts from the raised value, which keeps the velocity continuous.
    if (v[k + 1] == v[k]) v[k + 1] = 1.0001 * v[k];
    G[k] = dz / (v[k + 1] - v[k]);
  }
  std::vector<double> W(static_cast<std::size_t>(N) + 1, 0.0);
  W[1] = 2 * G[1];
  // Each interval contributes the difference of a term at its top and at its bottom. Collecting
  // the terms by node leaves the change of G as weight, and one sum over the nodes is enough.
  for (std::int32_t K = 2; K <= N; ++K) W[static_cast<std::size_t>(K)] = 2 * (G[static_cast<std::size_t>(K)] - G[static_cast<std::size_t>(K) - 1]);
  double vmax = v[1];
  for (std::int32_t i = 1; i <= N; ++i) {
    const auto ki = static_cast<std::size_t>(i);
    const double vb = v[ki + 1];
    // A ray turns back only where the velocity exceeds everything above it, so intervals that stay
    // slower return none.
    if (!(vb > vmax)) continue;
    const double vstart = std::max(v[ki], vmax);
    const double step = (vb - vstart) / (m - 1);
    for (std::int32_t j = 1; j <= m; ++j) {
      const double vt = vstart + (j - 1) * step;
      double X = 0, T = 0;
      for (std::int32_t K = 1; K <= i; ++K) {
        const auto kk = static_cast<std::size_t>(K);
        const double root = std::sqrt(std::max(0.0, vt * vt - v[kk] * v[kk]));
        // A velocity rising from 3 to 5 over a depth of 1 has G = 0.5 and W = 1; the ray turning
        // at 5 has root 4, hence X = 4 and T = ln(9 / 3) = 1.0986.
        X += W[kk] * root;
        if (v[kk] > 0) T += W[kk] * std::log((vt + root) / v[kk]);
      }
      // Counts on beyond the arrays' capacity, so a reader has to limit RayCount to
      // kMaxCurvePoints before using it as an index.
      ++r.RayCount;
      if (r.RayCount <= kMaxCurvePoints) {
        const auto n = static_cast<std::size_t>(r.RayCount);
        r.Times[n] = T;
        r.Offsets[n] = X;
        r.RayParameters[n] = vt != 0 ? 1 / vt : 0;
        r.TurningDepths[n] = z[ki] + (vt - v[ki]) * G[ki];
      }
    }
    vmax = vb;
  }
}

bool DrawModelTraveltimeCurves(int w, TCanvas& canvas, double yPerPixel, double xPerPixel, int top, int left,
                               const TRect& clip) {
  // Nothing to draw is no failure; false is kept for a layer velocity <= 0.
  if (!PrepareCurvePoints(w, yPerPixel, xPerPixel)) return true;
  const TModelUnits u = CurrentModelUnits();
  const std::int32_t layers = (M().ModelNodeCount - 1) / 2;
  // Finishing the layers before the first stroke leaves the canvas untouched when one of them is
  // refused.
  for (std::int32_t h = 1; h <= layers; ++h) {
    ComputeLayerQuantities(h, u);
    if (M().ModelLayerVelocity[static_cast<std::size_t>(h)] <= 0) return false;
  }
  canvas.Pen.Color = Settings.CmpCurvesColor;
  canvas.Pen.Width = Settings.CmpCurvesPenSize;
  canvas.Pen.Style = TPenStyle::Solid;
  const TDrawContext dc{w, canvas, yPerPixel, xPerPixel, top, left, clip, u};
  switch (M().ReflectionType) {
  case TReflectionType::Reflection: DrawReflections(dc, layers); break;
  case TReflectionType::Refraction: DrawRefractions(dc); break;
  case TReflectionType::Vsp: DrawVsp(dc); break;
  }
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Style = TPenStyle::Solid;
  return true;
}
