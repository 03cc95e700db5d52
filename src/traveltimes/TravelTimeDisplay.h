// What the modelling window's travel-time image and ray display draw, as
// plain lists of polylines and crosses in pixels: the picks of a pick set
// (lines by shot and receiver gap, reduction velocity, the highlighted
// shot), the rays of the ray files kept in a point cache, the rays coloured
// by the travel-time difference of their source-receiver pair, the time
// range of the image and the read-out numbers. The window paints the lists.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Colours as the canvas takes them (0x00BBGGRR).
inline constexpr std::uint32_t kRayLime = 0x00FF00, kRayBlue = 0xFF0000, kRayRed = 0x0000FF, kRayBlack = 0;
// The pen colour of shot s (entry s mod 10, entry 10 for multiples of 10).
std::uint32_t RayShotColor(std::int32_t shot);

// The time range and the settings of the travel-time image that outlive a
// redraw.
struct TTravelTimeImageGlobals {
  float TimeViewStart = 0, TimeViewEnd = 0, TimeViewPerPixel = 0;
  float ModelReductionVelocity = 0;
  float PositionTolerance = 0;
  float MaxPickGap = 1000.0f;
  std::int32_t RayDecimation = 1;
  std::int32_t GreenRayCount = 0, BlueRayCount = 0, RedRayCount = 0;
  float ColourRmsDeviation = 0;
};
inline TTravelTimeImageGlobals TravelTimeImage;

// Longest polyline of the display.
inline constexpr std::int32_t kMaxRayLinePoints = 65000;

// The pen rule of lines: bold mode (bold symbol font, no highlighted shot)
// draws ordinary lines 2 and highlighted ones 1 pixel wide; otherwise
// ordinary lines are 1 pixel wide and highlighted ones `width`.
struct TRayPenRule {
  bool BoldFont = false;
  std::int32_t HighlightedShot = 0;
  std::int32_t Width(bool highlighted, std::int32_t width) const;
};

struct TDisplayLine {
  std::vector<std::pair<int, int>> Points;
  std::uint32_t Color = 0;
  std::int32_t Width = 1;
};

struct TDisplayCross {
  int X = 0, Y = 0, Half = 0, Ext = 0;
  std::uint32_t Color = 0;
  std::int32_t Width = 1;
  // The two strokes (x1, y1, x2, y2) each.
  std::pair<std::pair<int, int>, std::pair<int, int>> Stroke(int k) const;
};

struct TTravelTimePlotView {
  // Shown model range and its scales.
  float ZoomXMin = 0, ZoomZMin = 0, XPerPixel = 0, ZPerPixel = 0;
  float TimeViewStart = 0, TimeViewPerPixel = 0;
  // Margins and size of the travel-time image.
  int Left = 0, Top = 0, Right = 0, ImageWidth = 0, ImageHeight = 0;
  // 0 "x-project", 1 "y-project", 2 "z-project".
  int Project = 0;
  bool Reduction = false;
  float ReductionVelocity = 0;
  float MaxPickGap = 1000.0f;
  TRayPenRule Pen;
  bool HideOtherShots = false;
  std::int32_t MaxLinePoints = kMaxRayLinePoints;
  int CrossHalf = 0;
  bool Computed = false;
  std::uint32_t PickColor = 0;
  bool Points = true, Lines = true;
};

struct TDisplayPlan {
  std::vector<TDisplayLine> Lines;
  std::vector<TDisplayCross> Crosses;
};

// Time of a pick as shown (less |horizontal offset / v| with reduction).
double ShownPickTime(const TPickRecord& p, bool reduction, float velocity);
// The crosses and lines of a pick set.
TDisplayPlan PlanTravelTimes(const TPickRecord* picks, std::int32_t count, const TTravelTimePlotView& v);

// TimeViewStart/End over the shown sets (end widened by 5 %).
void TravelTimeViewRange(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                         std::int32_t calcCount, bool reduction, float velocity, float& start, float& end);

struct TRayPoint {
  float X = 0, Z = 0;
  std::int16_t Shot = 0, Ray = 0;
};

// The ray points of the last complete reading that lay inside the model
// plot; Count goes on beyond the cache.
struct TRayPointCache {
  std::vector<TRayPoint> Points;
  std::int32_t Count = 0;
  bool Cached = false;
};

inline constexpr std::int32_t kRayCacheLimit = 65000;

struct TRayPlotView {
  float ZoomXMin = 0, ZoomZMin = 0, XPerPixel = 0, ZPerPixel = 0;
  int Left = 0, Top = 0, ImageWidth = 0, ImageHeight = 0;
  std::int32_t Decimation = 1;
  TRayPenRule Pen;
  bool HideOtherShots = false;
  std::int32_t MaxLinePoints = kMaxRayLinePoints;
};

struct TRayReading {
  TDisplayPlan Plan;
  // A file could not be opened (the reading ended there).
  bool Stopped = false;
};

// The ray files read in order (file k colour and highlight k); the kept
// points go into the cache, which is marked complete only after every file
// was read with fewer than 65000 kept points. A file whose first line is the
// only header and which is the only file may hold several shots ("/" lines).
TRayReading ReadRayFiles(const std::vector<std::string>& files, const TRayPlotView& v, TRayPointCache& cache);

struct TRayColouring {
  bool On = false;
  const TPickRecord* Data = nullptr;
  std::int32_t DataCount = 0;
  const TPickRecord* Calc = nullptr;
  std::int32_t CalcCount = 0;
  float Tolerance = 0;
  // Second coordinate of the ray's z: false y, true z.
  bool SecondIsZ = false;
  float Rms = 0, Smallest = 0, Largest = 0;
  std::int32_t Factor = 100;
};

struct TRayDrawing {
  TDisplayPlan Plan;
  std::int32_t Green = 0, Blue = 0, Red = 0;
  bool Unmatched = false;
};

// The cached rays at the pixels of the current range, coloured when asked.
TRayDrawing DrawCachedRays(const TRayPointCache& cache, const TRayPlotView& v, bool highlightedOnly,
                           const TRayColouring& colouring);

// The first measured pick (in order) with a computed partner, both within
// the tolerance of the ray's ends; d = measured - computed time.
bool FindRayTravelTimeDifference(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                                 std::int32_t calcCount, float receiverZ, float receiverX, float sourceZ,
                                 float sourceX, float tolerance, bool secondIsZ, double& difference);

// A read-out value: one decimal above 1000 in magnitude, three above 10,
// else five.
std::string ReadoutNumber(double v);

// The rays of a tomography data file (lines of time, ray number, source x,
// y, z, receiver x, y, z) in the model image: every step-th ray as a
// straight line or, with OnlyEnds, a cross at each end. With YAsDepth the
// y coordinates are the depths. Coloured, a line's Color is the colour
// index of its apparent velocity (distance / time, x 1000 for seismic
// models) over VMin..VMax in 128 steps from ColorIndexBase; otherwise
// LineColor. False when the file cannot be read.
struct TTomographyRayView {
  float ZoomXMin = 0, ZoomZMin = 0, XPerPixel = 0, ZPerPixel = 0;
  int Left = 0, Top = 0;
  std::int32_t Step = 1;
  bool YAsDepth = false, Seismic = false, OnlyEnds = false, Coloured = false;
  float VMin = 0, VMax = 0;
  std::int32_t ColorIndexBase = 0;
  std::uint32_t LineColor = 0;
  int CrossHalf = 2;
};
bool PlanTomographyDataRays(const std::string& file, const TTomographyRayView& v, TDisplayPlan& plan);
