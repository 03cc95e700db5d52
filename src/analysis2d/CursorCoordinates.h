// Pixels of a box of the 2D window and the data under them: DataToPixel
// places a distance and a time in box w, PixelToDataAndAmplitude turns a
// pixel into distance, time, depth, trace and sample and reads the
// amplitude there (leaving that trace in TraceSamples and its file's header
// in the header globals, which the trace window draws from), and
// GenerateMoveTraceAndPlotIt draws one trace of the primary line shifted in
// time while the user drags it. Normal, flipped and rotated displays are
// handled alike; the CMP-sorted box 1 reads its sort numbers as x values,
// and box 2 of a layer show has its own top margin.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The read-out position and what the read-out routines keep between calls.
struct TCursorCoordinateGlobals {
  // Trace and sample under the cursor (0 when none).
  std::int32_t CurrentTraceNumber = 0;
  std::int32_t CurrentSampleNumber = 0;
  // Window whose header the header globals hold for the read-out (0: none).
  std::int32_t CursorHeaderWindow = 0;
  // Top margin of box 2 while it shows a layer show.
  std::int32_t LayerShowMarginTop = 0;

  // Controls of the window the read-out looks at; the window keeps them in
  // step. The CMP-sorted ensembles are shown in box 1 with the CMP button
  // down; CMPSortingGroup: 0 "CMP", 1 "shot", 2 "receiver", 3 "offset";
  // ShowSecondAxis: 0 "CMP", 1 "shot", 2 "rec.", 3 "offset", 4 "f-rec.".
  bool CmpSortedShown = false;
  bool SpeedCMPProcessing = false;
  std::int32_t CMPSortingGroup = 0;
  std::int32_t ShowSecondAxis = 0;
  // Menu items that need the amplitude under the cursor (beside View >
  // amplitudes): the trace window, trace-header distances, camera markers,
  // the line map following the cursor's trace.
  bool WiggleWindow1 = false;
  bool TraceHeaderDistancies1 = false;
  bool viewcameramarker1 = false;
  bool viewcameratracenumber1 = false;
  bool profileline1 = false;
};

inline TCursorCoordinateGlobals CursorCoordinates;

// The offset of a trace in the CMP geometry table (for the "offset"
// sorting of the CMP display); set by the CMP mode, unset gives 0.
struct TCursorCoordinateServices {
  std::function<double(std::int32_t trace)> CmpGeometryOffset;
};

inline TCursorCoordinateServices CursorCoordinateServices;

// Pixel (x, y) of box w for distance and time.
void DataToPixel(std::int32_t& x, std::int32_t& y, int w, double distance, double time);

// The data under pixel (x, y) of box w: x and y value (the data along the
// screen axes: distance and time, or time and distance when rotated, or the
// sort numbers of the CMP display), distance, time, depth, the amplitude
// there and the second value (the trace-header distance, or the CMP
// display's second axis number). Sets CurrentTraceNumber and
// CurrentSampleNumber. Files that cannot be read give amplitude 0 without a
// message.
void PixelToDataAndAmplitude(int x, int y, int w, double& xValue, double& yValue, double& distance,
                             double& time, double& depth, float& amplitude, double& secondValue);

// Draws trace MoveTraceNumber of the primary line into box 1 at the time
// shift MoveTraceShift; unless firstPlot the drawing at
// MoveTracePreviousShift is erased first (not-xor pen). The caller updates
// MoveTracePreviousShift after each draw. Nothing is drawn when the trace
// cannot be read.
void GenerateMoveTraceAndPlotIt(bool firstPlot);
