/*
 * Draws a borehole trajectory, and in mode 1 the migrated reflectors, inside a scaled frame with
 * axes. DrawBoreholeView reads the curves and their ranges, Frame turns the ranges into scales,
 * and DrawCurve maps the samples through TScales::At. The reads must come before Frame, since the
 * vertical scale depends on the ranges.
 */
#include "graphics/BoreholeDrawing.h"

#include "graphics/PlotAxes.h"
#include "interpretation/BoreholeMigration.h"
#include "interpretation/BoreholeTrajectory.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <vector>

namespace {

constexpr TColor kAqua = clAqua; // red 0, green 255, blue 255
constexpr std::size_t kMaxPolylinePoints = 65000;
constexpr int kMargin = 5, kTop = 20;

struct TScales {
  int W = 0, H = 0;
  double Sv = 0, Sh = 0, MinZ = 0, Start = 0;
  TPoint At(double u, double z) const {
    // Held far off the picture: a point outside the plotted ranges still
    // gives a position the lines can be drawn to.
    return {platform::RoundPixel((u - Start) * Sh, kMargin), platform::RoundPixel(-((z - MinZ) * Sv), H - kMargin)};
  }
};

TScales Frame(TCanvas& canvas, const TBoreholeView& v, const TCurveRanges& r) {
  TScales s;
  s.W = canvas.Width();
  s.H = canvas.Height();
  s.MinZ = r.MinZ;
  s.Start = v.DistanceStart;
  // A picture 425 high with heights from 0 to 100 gets (425 - 25) / 100 = 4 pixels a unit. An
  // empty range gets scale 0, which puts the whole curve at one height.
  s.Sv = r.MaxZ - r.MinZ > 0 ? (s.H - kMargin - kTop) / (r.MaxZ - r.MinZ) : 0;
  const double range = v.DistanceEnd - v.DistanceStart;
  s.Sh = range > 0 ? (s.W - 2 * kMargin) / range : 0;
  // Without a distance range there are no axes, and 1 / Sh below would divide by zero.
  if (s.Sh > 0) {
    int hb = 0, vb = 0;
    float increment = 0;
    DrawPlotAxes(kMargin, kTop, s.W - 2 * kMargin, s.H - kTop - kMargin, false, hb, vb, canvas, "", false,
                 true, 1, true, -1, increment, static_cast<float>(1 / s.Sh),
                 static_cast<float>(v.DistanceEnd), static_cast<float>(v.DistanceStart));
  }
  return s;
}

void Background(TCanvas& canvas) {
  canvas.Font = Settings.NumberFont;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Color = kAqua;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
}

// Draws the samples from up to, but not including, to; an empty range draws nothing.
void DrawCurve(TCanvas& canvas, const TScales& s, const TBoreholeCurve& c, std::size_t from, std::size_t to) {
  std::vector<TPoint> points;
  for (std::size_t i = from; i < to && points.size() < kMaxPolylinePoints; ++i)
    points.push_back(s.At(c.Length[i], c.Z[i]));
  // A polyline leaves its end pixel undrawn; the last point is set too so
  // that a single point shows.
  canvas.Polyline(points);
  if (!points.empty()) canvas.SetPixel(points.back().x, points.back().y, canvas.Pen.Color);
}

} // namespace

void DrawBoreholeView(TCanvas& canvas, const TBoreholeView& v) {
  Background(canvas);
  TBoreholeCurve hole, reflectors;
  TCurveRanges r;
  if (!ReadBoreholeTrajectory(v.TrajectoryFile, hole, r)) return;
  if (v.Mode == 1 && !ReadMigratedReflectorFile(v.ReflectorFile, reflectors, r)) return;
  const TScales s = Frame(canvas, v, r);
  canvas.Pen.Color = v.Mode == 1 ? clRed : clBlack;
  DrawCurve(canvas, s, hole, 0, hole.Length.size());
  canvas.Pen.Color = clBlack;
  if (v.Mode != 1) return;
  std::size_t first = 0;
  // Runs one step past the end so that the last run is drawn too: codes 1, 1, 2 give the runs [0,
  // 2) and [2, 3). The end test must stand first, as it keeps Code[i] from being read there.
  for (std::size_t i = 1; i <= reflectors.Code.size(); ++i)
    if (i == reflectors.Code.size() || reflectors.Code[i] != reflectors.Code[first]) {
      DrawCurve(canvas, s, reflectors, first, i);
      first = i;
    }
}
