// The straight-line velocity determination behind the regression window:
// two travel-time series over one distance axis, cut into segments whose
// ends are point numbers, one least-squares line per segment and series,
// the segment boundaries found and dragged in the window's picture, and
// the segment velocities written into the actual layer. Plain C++; the
// window (LinearRegressionForm) draws and drives it.
//
// The segment table is the edit-value table: entries 2i-1 and 2i of
// EditValueTraceNumbers are the first and last point of segment i (the last
// point of a segment is the first of the next), EditValueTimes holds the
// intercept and velocity of series 1, EditValuePositions those of series 2.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TCanvas;
struct TModelLayerRecord;

struct TLinearRegressionData {
  // Points 1..N at [1..N] ([0] unused): distance, time of series 1 ("*")
  // and of series 2 ("o").
  std::vector<float> Distances{0.0f}, Times1{0.0f}, Times2{0.0f};
  // The distance at which the intercept times are taken.
  float XMin = 0;
  bool Dragging = false;
  // The boundary being dragged, 1..2S in the segment table; 0 none.
  std::int32_t SelectedBoundary = 0;
  std::int32_t PointCount() const { return static_cast<std::int32_t>(Distances.size()) - 1; }
};

inline TLinearRegressionData LinearRegression;

// Points and segments from scratch: boundaries are the point numbers where
// segments meet, first and last point included (b0 < b1 < ... < bS).
void SetLinearRegressionPoints(const std::vector<float>& distances, const std::vector<float>& times1,
                               const std::vector<float>& times2, float xmin);
void SetRegressionSegments(const std::vector<std::int32_t>& boundaries);
std::int32_t RegressionSegmentCount();

// Fits every segment of both series again into the segment table.
void RefitRegressionSegments();

// The picture's plot: origin 40 pixels from the left and the top, extent
// the rest of the picture; scales in pixels per unit, 0 when a range is
// not positive.
struct TRegressionPlot {
  int Left = 40, Top = 40, Width = 0, Height = 0;
  float XMin = 0, XMax = 0, TMin = 0, TMax = 0;
  float XScale = 0, TScale = 0;
  bool Scaled() const { return XScale > 0 && TScale > 0; }
  int PixelX(float x) const;
  int PixelY(float t) const;
};
TRegressionPlot RegressionPlotFor(int imageWidth, int imageHeight);

// 1 for the electromagnetic family (distance per ns), 1000 for the seismic
// one (distance per ms to per s).
float RegressionVelocityScale(std::int32_t waveCode);

// The boundary (1..2S) whose point lies nearest to pixel column x; on equal
// distance the even one (end of the left segment) when x lies left of the
// column, else the odd one. 0 without segments.
std::int32_t FindNearestSegmentBoundary(const TRegressionPlot& plot, int x);

// Mouse press: the boundary to drag, only with scales and two segments at
// least.
void StartRegressionDrag(const TRegressionPlot& plot, int x);
// Mouse move while dragging: the selected boundary goes to the point
// nearest to x (the first on ties), the touching boundary of the
// neighbouring segment with it; the first and the last boundary stay. A
// segment keeps two points at least, so that boundaries never cross. Every
// segment is fitted again. False when nothing moved.
bool DragRegressionBoundary(const TRegressionPlot& plot, int x);

// The mean of both series' |velocity| of segment s (1..S), times scale.
float SegmentMeanVelocity(std::int32_t segment, float scale);

// Parameter 1 of points first..last of every segment of the layer (at most
// its 250 slots) becomes the segment's mean velocity. False, writing
// nothing, with one segment or none.
bool TakeOverRegressionVelocities(TModelLayerRecord& layer, float scale);

// The read-out lines under the mouse: "x", "y" values with their units, and
// the mean velocity of the nearest boundary's segment ("" when none or
// withVelocity is false).
std::vector<std::string> RegressionReadout(const TRegressionPlot& plot, int x, int y, const std::string& timeUnit,
                                           bool withVelocity, float scale);

// The picture: white, points as "*" and "o" (axes with withAxes), then the
// two lines of every segment with its velocity.
void DrawLinearRegression(TCanvas& c, const TRegressionPlot& plot, bool withAxes, const std::string& timeUnit,
                          float scale);
