/*
 * Computes travel-time curves of diffractions, reflections and lines, and samples them trace by
 * trace into points for drawing. AdaptationShapePoints walks the offsets on both sides of the
 * apex, asks AdaptationCurveTime for the time and applies the reduction velocity last. Units, axis
 * type, reduction and colours are read from global settings and the header at the call.
 */
#include "graphics/AdaptationShapes.h"

#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

float VelocityFactor() {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return factor;
}

bool FrequencyAxis() { return Header.TimeDimension == "MHZ" || Header.TimeDimension == "HZ"; }

// Takes off the time a wave at the reduction velocity needs from the shot: at distance 100 from it
// and velocity 5, that is 20. A zero velocity leaves the time as it is and avoids the division.
double Reduced(double distance, double time, float factor) {
  if (!PlotSettings.UseReductionVelocity) return time;
  const double vr = static_cast<double>(Settings.PlotVelocity) * factor;
  if (vr == 0) return time;
  return time - std::fabs(distance - Header.ShotPosition) / vr;
}

} // namespace

std::optional<double> AdaptationCurveTime(const TAdaptationShape& s, double x, float velocityFactor,
                                          bool frequencyAxis) {
  const double v = static_cast<double>(s.Velocity) * velocityFactor;
  const bool line = s.Kind == kLineItem;
  // Curves work with one-way time to the centre of the object: T 20, velocity 0.1 and radius 0.5
  // give p = 10 + 5 = 15.
  double p = line ? s.T : s.T / 2.0;
  if (v > 0 && !line) p += s.Radius / v;
  if (line) {
    if (v == 0) return p;
    return frequencyAxis ? p + v * x : p + x / v;
  }
  // The negated test refuses a NaN velocity as well as zero and negative ones.
  if (!(v > 0)) return std::nullopt;
  const double u = static_cast<double>(s.OverburdenVelocity) * velocityFactor;
  const double z2 = u > 0 ? v * (p - s.OverburdenThickness / u) : 0;
  // The 0.25 cancels the factor 2 outside the root, so a reflection uses the full offset x, not
  // half of it.
  const double w = s.Kind == kReflectionItem ? 0.25
                   : std::fabs(s.Angle) < 89.99
                       ? std::pow(std::sin(static_cast<double>(s.Angle) * kDegree), 2)
                       : 1.0;
  double t = 0;
  if (s.Kind == kReflectionItem) {
    t = 2 * std::sqrt(p * p + w * x * x / (v * v));
  } else if (z2 > 0) {
    const double sum = u * s.OverburdenThickness + v * z2;
    if (!(sum > 0)) return std::nullopt;
    // sum / p is the squared RMS velocity of the two layers; the angle has no effect in this
    // branch.
    t = 2 * std::sqrt(p * p + p * x * x / sum);
  } else if (s.UseSRDistance) {
    const double a = s.SRDistance / 2.0;
    t = std::sqrt(p * p + w * (x - a) * (x - a) / (v * v)) +
        std::sqrt(p * p + w * (x + a) * (x + a) / (v * v));
  } else {
    t = 2 * std::sqrt(p * p + w * x * x / (v * v));
  }
  // Brings the apex back to T: 30 - 10 = 20 with the numbers above.
  if (s.Kind == kDiffractionItem) t -= 2 * s.Radius / v;
  return t;
}

std::vector<std::pair<double, double>> AdaptationShapePoints(const TAdaptationShape& s) {
  std::vector<std::pair<double, double>> points;
  const float factor = VelocityFactor();
  if (s.Kind == kTwoPointItem || s.Kind == kInterceptItem) {
    points.emplace_back(s.Radius, Reduced(s.Radius, s.Angle, factor));
    points.emplace_back(s.X, Reduced(s.X, s.T, factor));
    return points;
  }
  if (s.Kind == kCoreItem || s.T < 0) return points;
  const bool frequency = FrequencyAxis();
  if (frequency && s.Kind != kLineItem) return points;
  // In 64 bits: the width is negated (a width of -2147483648 read from an
  // item file gives no points, as every negative width does).
  const long long width = s.Width;
  // A width of 50 gives 101 points, the apex in the middle.
  for (long long j = -width; j <= width && points.size() < 65000; ++j) {
    const double x = j * s.TraceSpacing;
    const auto t = AdaptationCurveTime(s, x, factor, frequency);
    // A curve without a time has none at any distance (no positive
    // velocity, or no overburden sum): a width of a billion traces would
    // otherwise be walked point by point for nothing.
    if (!t) break;
    points.emplace_back(s.X + x, Reduced(s.X + x, *t, factor));
  }
  return points;
}

// Source-receiver distance and overburden keep their defaults, so a stored item is drawn without
// either.
TAdaptationShape AdaptationItemShape(const TAdaptationItemRecord& item) {
  TAdaptationShape s;
  s.Kind = item.ItemType;
  s.X = item.X;
  s.T = item.T;
  s.Width = item.Field8;
  s.Velocity = item.Velocity;
  s.Radius = item.Mode1;
  s.Angle = item.Mode2;
  s.TraceSpacing = Header.TraceIncrement;
  return s;
}

TPen AdaptationShapePen(std::int32_t kind, std::int32_t itemNumber, int width) {
  TPen pen{Settings.SymbolFont.Color, width, TPenStyle::Solid, TPenMode::Copy};
  if (kind == kInterceptItem && itemNumber >= 1) {
    const auto& colors = LayerCodeTable.LayerShowColors;
    // The remainder keeps the index in range; item 1 takes entry 1, and entry 0 comes up when the
    // number reaches the table size.
    pen.Color = colors[static_cast<std::size_t>(itemNumber) % colors.size()];
  }
  return pen;
}
