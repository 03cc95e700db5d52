// The velocity adaptations drawn over the boxes of the 2D window: the curve
// being fitted at the cursor and the stored items of the adaptation list,
// each in the geometry of its box (DataToPixel).
#pragma once
#include "interpretation/AdaptationFiles.h"

#include <cstdint>
#include <optional>
#include <vector>

class TImage;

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

// Draws the shape into image in the geometry of box w (pen of the symbol
// font, width 2; kind 5 in the layer-show colour of its number).
void PlotAdaptationShape(const TAdaptationShape& s, TImage& image, int w, std::int32_t itemNumber);

// Every item in use: items of window 1 into box 1, those of window 2 into
// box 2 (when secondToo), each picture repainted.
void PlotAdaptationItems(bool secondToo);
