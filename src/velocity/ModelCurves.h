// The travel times the velocity-analysis model predicts, drawn over the
// ensemble (window 8) or the second line (window 9): reflection hyperbolae
// of every layer bottom (dip, long-offset term, ray-traced reflections,
// first surface multiples), turning-ray refraction curves of the model's
// velocity gradients, and the direct-arrival curve of VSP data. The window
// geometry comes from DisplayWindows; nothing here knows a widget.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>
#include <vector>

// Offset x_i (base units) and signed slant offset h_i of curve point i
// (at [1..r]); element 1 of the offsets also carries a model file's second
// header number until the next drawing.
struct TCurvePoints {
  std::vector<float> Offsets, SlantOffsets;
  std::int32_t Count = 0;
  float Shot = 0;
};
inline TCurvePoints CurvePoints;

// The set-up of the points for window w; false when nothing is to be drawn
// (a zero scale or fewer than two points).
bool PrepareCurvePoints(int w, double yPerPixel, double xPerPixel);

// t of the primary reflection of layer h (1-based, layer quantities of the
// model already computed) at signed slant offset hOffset, by the window's
// options: dip, long-offset term or the plain hyperbola.
double ReflectionTime(double t0, double o, double w, double G, double hOffset, float dipDegrees, bool dip);

// Draws every curve of the current reflection type into canvas. The
// offsets are the pixel position of the data area's top and left edge,
// clip the data area. False when a layer with a non-positive interval
// velocity suppressed the drawing.
bool DrawModelTraveltimeCurves(int w, TCanvas& canvas, double yPerPixel, double xPerPixel, int top, int left,
                               const TRect& clip);

// Turning rays through a piecewise-linear velocity-depth function (nodes
// 1..count at [1..count]): time, offset, ray parameter and turning depth of
// each ray, raysPerInterval rays (at least two) for every interval whose
// bottom velocity exceeds all above; at most 1024 rays are stored, RayCount
// counts them all.
struct TTurningRays {
  std::vector<double> Times, Offsets, RayParameters, TurningDepths; // [1..]
  std::int32_t RayCount = 0;
};
void GradientRefractionTraveltimes(std::vector<double> depths, std::vector<double> velocities, std::int32_t count,
                                   TTurningRays& rays, std::int32_t raysPerInterval);

// Rays per interval of the refraction drawing: the point count, at most
// 1024 div N, at least two.
std::int32_t RefractionRaysPerInterval(std::int32_t points, std::int32_t nodes);

// The VSP direct-arrival curve of the model over the ensemble of slot 8:
// receiver depth (base units), straight-ray time through the average
// velocity, and the depth step of the points (distance units). Empty
// without at least two traces.
struct TVspCurvePoint {
  double Depth = 0, Time = 0, Step = 0;
};
std::vector<TVspCurvePoint> VspCurvePoints();
// The geometry that curve is drawn with, for the window to show: the shot's
// depth (its lateral offset), the horizontal shot-receiver offset of a
// single-shot/VSP profile (0 for other data), the shot position and the
// line's cross-line start; Drawn false where there is no curve.
struct TVspGeometry {
  bool Drawn = false;
  double ShotStart = 0, ShotReceiverOffset = 0, ShotPosition = 0, CrossStart = 0;
};
TVspGeometry VspCurveGeometry();

// Travel-time differences (curve minus pick) of the VSP picks, layer by
// layer down the curve: every pick within a tenth of the point spacing of
// a curve point counts. Mean, mean absolute and RMS are set when Count > 0.
struct TVspLayerDifference {
  std::int32_t Layer = 0, Count = 0;
  double Sum = 0, SumAbsolute = 0, SumSquares = 0;
  double Mean = 0, MeanAbsolute = 0, Rms = 0;
};
std::vector<TVspLayerDifference> VspTraveltimeDifferences(const TotalLineGraphRecord& picks, std::int32_t count);
