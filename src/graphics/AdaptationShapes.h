// The shapes of the velocity adaptation in profile units: hyperbolas of
// diffractions and reflections, straight lines, and the two-point kinds,
// as (distance, time) points. Screen and printer map the points onto their
// own pixels and draw them with the same pen.
#pragma once
#include "graphics/Canvas.h"
#include "interpretation/AdaptationFiles.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What shapes one curve: kind (TAdaptationKind), apex or end point, width
// in traces, the velocity in the displayed unit, radius and angle (the
// first point for kinds 3 and 5) and the trace spacing of its box.
struct TAdaptationShape {
  std::int32_t Kind = kDiffractionItem;
  float X = 0, T = 0;
  std::int32_t Width = 50;
  float Velocity = 0, Radius = 0, Angle = 90;
  double TraceSpacing = 1;
  // "use S/R-dist." and the header's source-receiver distance.
  bool UseSRDistance = false;
  float SRDistance = 0;
  // Velocity and thickness of an overburden layer (0: none).
  float OverburdenVelocity = 0, OverburdenThickness = 0;
};

// The time of the curve at offset x from its apex (kinds 0, 1, 2), before
// the reduction velocity; none where it is not defined. velocityFactor
// turns the displayed velocity into header units; frequency axes draw only
// lines.
std::optional<double> AdaptationCurveTime(const TAdaptationShape& s, double x, float velocityFactor,
                                          bool frequencyAxis);

// The points (distance, time) of the shape: the polyline of kinds 0..2,
// the two ends of kinds 3 and 5, nothing for cores or undrawable shapes.
std::vector<std::pair<double, double>> AdaptationShapePoints(const TAdaptationShape& s);

// The shape of a stored item of the adaptation list.
TAdaptationShape AdaptationItemShape(const TAdaptationItemRecord& item);

// The pen of a shape: the symbol font's colour, kind 5 in the layer-show
// colour of its item number (1-based; 0 for the curve being fitted).
TPen AdaptationShapePen(std::int32_t kind, std::int32_t itemNumber, int width);
