/*
 * Converts between pixels and data with the scales, starts and margins of the display windows, and
 * draws the trace that is dragged in time. A read-out first brings the box's file header into the
 * shared header globals, since velocity, sample and trace numbers are derived from it. One of
 * three axis layouts then gives distance, time and depth, after which the reduction velocity, the
 * amplitude and the elevation axis are applied in that order. The dragged trace uses the same
 * header globals and trace buffers, so it records that they now belong to slot 1.
 */
#include "analysis2d/CursorCoordinates.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

std::size_t At(int w) { return static_cast<std::size_t>(w); }

// Display velocity in header units (distance per time unit of the data).
double HeaderVelocity() {
  float factor = 1;
  float perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return static_cast<double>(Settings.PlotVelocity) * factor;
}

// Depth per time unit: half the display velocity; 1 when the time axis is
// no time (depth data).
double DepthFactor() {
  if (!Header.TimeAxisIsTime) return 1;
  // With a velocity of 0.1 in header units the factor is 0.05, so time 40 reads as depth 2.
  return HeaderVelocity() * 0.5;
}

// Sample numbers count from 1, and 0 means none: with start 0 and increment 0.5, time 10 gives 20
// + 1 = 21. There is no upper limit here, so the result can exceed the samples of the trace.
std::int32_t SampleOfTime(double time) {
  if (!(Header.TimeIncrement > 0)) return 0;
  // Rounded, then one added with saturation (a cursor far down a huge
  // zoom).
  const std::int32_t m = platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1);
  return m < 0 ? 0 : m;
}

// Assumes evenly spaced traces: with profile start 10 and increment 0.25, distance 11 gives trace
// 5. Like the sample number, it is not limited at the upper end.
std::int32_t TraceOfDistance(double distance) {
  if (!(Header.TraceIncrement > 0)) return 0;
  const std::int32_t n = platform::Round32Plus((distance - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
  return n < 0 ? 0 : n;
}

// The amplitude costs a header load and a trace read at each call, so it is fetched only when one
// of these displays uses it. Otherwise the current trace and sample numbers keep their earlier
// values outside the CMP display.
bool ReadOutNeedsAmplitude() {
  const TCursorCoordinateGlobals& c = CursorCoordinates;
  return Settings.DataAnalysis.ShowAmplitudes || c.WiggleWindow1 || c.TraceHeaderDistancies1 ||
         c.viewcameramarker1 || c.viewcameratracenumber1 || c.profileline1;
}

bool LayerShowInBox2(int w) { return w == 2 && PlotWindowState.SpeedLayerShow; }

// The number the CMP display shows for a trace: CMP, shot or receiver sort
// number of its header, its offset, or its field record.
double CmpAxisNumber(int choice, std::int32_t trace) {
  // This is the header in the trace buffer, not one looked up by number, so the trace must have
  // been read just before. The trace argument serves the offset choice alone.
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  switch (choice) {
  case 0:
    return h.CmpSortNumbers[0];
  case 1:
    return h.CmpSortNumbers[1];
  case 2:
    return h.CmpSortNumbers[2];
  case 3:
    return CursorCoordinateServices.CmpGeometryOffset ? CursorCoordinateServices.CmpGeometryOffset(trace)
                                                      : 0.0;
  default:
    return h.FieldRecordNumber;
  }
}

// Works on box 1 and ignores the flip settings. The position along x is first taken as a distance
// to find the trace, and only then replaced by a sort number.
void CmpSortedReadOut(int x, int y, double& xValue, double& yValue, double& distance, double& time,
                      double& depth, float& amplitude, double& secondValue, double f) {
  const TDisplayWindows& d = DisplayWindows;
  const TDisplayWindows::TWindowDoubles& ds = d.WindowDistanceStart;
  xValue = (x - d.AxisMarginLeft) * static_cast<double>(d.WindowXPerPixel[1]) + ds[1];
  yValue = (y - d.AxisMarginTop) * static_cast<double>(d.WindowYPerPixel[1]) + d.WindowTimeStart[1];
  depth = yValue * f;
  distance = xValue;
  time = yValue;
  TCursorCoordinateGlobals& c = CursorCoordinates;
  c.CurrentSampleNumber = SampleOfTime(time);
  std::int32_t trace = 1;
  double nearest = distance;
  // The nearest trace is searched because the ensembles are placed by their trace distances, not
  // by a fixed increment.
  FindTraceNearestDistance(trace, TraceHeaderArrays.PrimaryTraceDistances, true, static_cast<float>(distance),
                           nearest, Header.DataFileNames[1]);
  c.CurrentTraceNumber = trace;
  ReadTraceSampleAndDistance(Header.DataFileNames[1], trace, c.CurrentSampleNumber, secondValue, amplitude);
  // Both numbers come from the trace just read, so these lines must follow the read. The
  // trace-header distance it left in secondValue is overwritten here.
  xValue = CmpAxisNumber(c.CMPSortingGroup, trace);
  secondValue = CmpAxisNumber(c.ShowSecondAxis, trace);
}

// The screen axes are exchanged: x pixels are scaled with the time step and y pixels with the
// distance step. With left margin 50, time start 0 and 0.2 per pixel, x 150 reads as time 20. The
// flip settings have no effect, as in DataToPixel.
void RotatedReadOut(int x, int y, int w, double& xValue, double& yValue, double& distance, double& time,
                    double& depth, double f) {
  const TDisplayWindows& d = DisplayWindows;
  xValue = (x - d.AxisMarginLeft) * static_cast<double>(d.WindowYPerPixel[At(w)]) + d.WindowTimeStart[At(w)];
  yValue =
      (y - d.AxisMarginTop) * static_cast<double>(d.WindowXPerPixel[At(w)]) + d.WindowDistanceStart[At(w)];
  depth = xValue * f;
  distance = yValue;
  time = xValue;
}

void NormalReadOut(int x, int y, int w, double& xValue, double& yValue, double& distance, double& time,
                   double& depth, double f) {
  const TDisplayWindows& d = DisplayWindows;
  const double xpp = d.WindowXPerPixel[At(w)];
  const double ypp = d.WindowYPerPixel[At(w)];
  // A flipped axis counts back from the end of the shown range: with end 100 and 0.5 per pixel, 20
  // pixels right of the margin is distance 90.
  if (PlotSettings.FlipXAxis)
    xValue = d.WindowDistanceEnd[At(w)] - (x - d.AxisMarginLeft) * xpp;
  else
    xValue = (x - d.AxisMarginLeft) * xpp + d.WindowDistanceStart[At(w)];
  // The vertical axis of a layer show is already depth, so the velocity factor is not applied, nor
  // is the vertical flip.
  if (LayerShowInBox2(w)) {
    yValue = (y - CursorCoordinates.LayerShowMarginTop) * ypp + d.WindowTimeStart[2];
    depth = yValue;
  } else {
    if (PlotSettings.FlipYAxis)
      yValue = d.WindowTimeEnd[At(w)] - (y - d.AxisMarginTop) * ypp;
    else
      yValue = (y - d.AxisMarginTop) * ypp + d.WindowTimeStart[At(w)];
    depth = yValue * f;
  }
  distance = xValue;
  time = yValue;
}

// The parameter file of slot w read quietly; false when it cannot be read.
bool ReadSlotHeaderQuietly(int w) {
  // The message switch is shared, so it is put back after the load. The failure flag is cleared
  // first so that the result speaks for this load and not for an earlier one.
  const bool shown = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  Header.HeaderReadFailed = false;
  LoadFileHeaderOfSlot(w);
  Header.ShowHeaderReadErrors = shown;
  return !Header.HeaderReadFailed;
}

// If the slot has no file or its header cannot be read, the amplitude stays 0 and secondValue and
// the current trace and sample numbers are left as they were.
void AmplitudeReadOut(int w, double distance, double time, float& amplitude, double& secondValue) {
  const std::string& file = Header.DataFileNames[At(w)];
  if (file.empty() || !ReadSlotHeaderQuietly(w)) return;
  TCursorCoordinateGlobals& c = CursorCoordinates;
  // With trace-header distances the spacing may be uneven, so the nearest trace is searched;
  // otherwise the number follows from the constant increment.
  if (PlotSettings.UseTraceHeaderDistances) {
    std::int32_t trace = 1;
    double nearest = distance;
    FindTraceNearestDistance(trace, TraceHeaderArrays.PrimaryTraceDistances, w == 1,
                             static_cast<float>(distance), nearest, file);
    c.CurrentTraceNumber = trace;
  } else {
    c.CurrentTraceNumber = TraceOfDistance(distance);
  }
  c.CurrentSampleNumber = SampleOfTime(time);
  ReadTraceSampleAndDistance(file, c.CurrentTraceNumber, c.CurrentSampleNumber, secondValue, amplitude);
}

} // namespace

namespace {

// The pixel of `units` from the margin. A box squeezed to no height or width
// has no units per pixel: its positions then lie far off the picture, at
// the limits of the type rather than past them.
std::int32_t PixelFromMargin(std::int32_t margin, double units, double perPixel) {
  // The sum is formed in 64 bits so that adding the margin cannot overflow before the clamp. With
  // margin 50, 20 units and 0.2 per pixel the result is 150.
  const std::int64_t p = std::int64_t{margin} + platform::Round32(units / perPixel);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX));
}

} // namespace

// An invalid box number leaves x and y untouched, so callers should give them a value beforehand.
void DataToPixel(std::int32_t& x, std::int32_t& y, int w, double distance, double time) {
  if (!IsDisplayWindowNumber(w)) return;
  const TDisplayWindows& d = DisplayWindows;
  const double xpp = d.WindowXPerPixel[At(w)];
  const double ypp = d.WindowYPerPixel[At(w)];
  if (PlotSettings.Rotate90Degree) {
    y = PixelFromMargin(d.AxisMarginTop, distance - d.WindowDistanceStart[At(w)], xpp);
    x = PixelFromMargin(d.AxisMarginLeft, time - d.WindowTimeStart[At(w)], ypp);
    return;
  }
  if (PlotSettings.FlipXAxis)
    x = PixelFromMargin(d.AxisMarginLeft, d.WindowDistanceEnd[At(w)] - distance, xpp);
  else
    x = PixelFromMargin(d.AxisMarginLeft, distance - d.WindowDistanceStart[At(w)], xpp);
  if (PlotSettings.FlipYAxis)
    y = PixelFromMargin(d.AxisMarginTop, d.WindowTimeEnd[At(w)] - time, ypp);
  else
    y = PixelFromMargin(d.AxisMarginTop, time - d.WindowTimeStart[At(w)], ypp);
}

void PixelToDataAndAmplitude(int x, int y, int w, double& xValue, double& yValue, double& distance,
                             double& time, double& depth, float& amplitude, double& secondValue) {
  xValue = yValue = distance = time = 0;
  amplitude = 0;
  if (!IsDisplayWindowNumber(w)) return;
  TCursorCoordinateGlobals& c = CursorCoordinates;
  // The read-out follows the mouse: a file that cannot be read gives no
  // message box on every move, only amplitude 0.
  if (w != c.CursorHeaderWindow) ReadSlotHeaderQuietly(w);
  // Recorded even when the load failed, so this step does not try an unreadable file again on each
  // move within the same box.
  c.CursorHeaderWindow = w;
  // Must come after the header load, because the factor depends on the header's axis type and
  // units.
  const double f = DepthFactor();
  const bool cmp = c.CmpSortedShown && c.SpeedCMPProcessing && w == 1;
  if (cmp)
    CmpSortedReadOut(x, y, xValue, yValue, distance, time, depth, amplitude, secondValue, f);
  else if (PlotSettings.Rotate90Degree)
    RotatedReadOut(x, y, w, xValue, yValue, distance, time, depth, f);
  else
    NormalReadOut(x, y, w, xValue, yValue, distance, time, depth, f);

  // Adds back the time that the reduced display took off: with velocity 50, shot position 0 and
  // distance 100, a shown time of 5 becomes 7. This has to precede the amplitude look-up, which
  // derives the sample number from the time.
  if (PlotSettings.UseReductionVelocity) {
    const double v = HeaderVelocity();
    if (v != 0) {
      yValue = std::fabs(distance - Header.ShotPosition) / v + yValue;
      time = yValue;
    }
  }
  // The CMP read-out has already read its trace and amplitude, and a second look-up would
  // overwrite its second axis number.
  if (!cmp && ReadOutNeedsAmplitude()) AmplitudeReadOut(w, distance, time, amplitude, secondValue);
  // Depth becomes a height below the reference value: reference 120 and depth 5 give 115.
  if (PlotSettings.ElevationAxis && PlotSettings.ElevationAxisEnabled && !PlotSettings.Rotate90Degree)
    depth = ElevationReferenceValue() - depth;
}

namespace {

// Trace n of the primary line (clamped to the profile) into the buffers.
bool ReadMoveTrace(std::int32_t& n) {
  LoadFileHeaderOfSlot(1);
  // The header globals now hold slot 1. Without this note a read-out in the box used before would
  // skip its load and work with the wrong header.
  CursorCoordinates.CursorHeaderWindow = 1;
  if (Header.HeaderReadFailed || Header.TraceCount < 1) return false;
  // The count was tested above because clamping needs an upper limit of at least 1. The clamped
  // number goes back to the caller, which places the trace by it.
  n = std::clamp(n, 1, Header.TraceCount);
  double distance = 0;
  float amplitude = 0;
  // Sample 1 is asked for only to bring the trace into the buffers; its distance and amplitude are
  // dropped.
  return ReadTraceSampleAndDistance(Header.DataFileNames[1], n, 1, distance, amplitude);
}

// Two placements of the same trace differ only in the shift, which lets the erasing pass cover the
// same pixels as the earlier drawing.
TTracePlacement MovePlacement(const TImage& image, std::int32_t trace, float shift) {
  const TDisplayWindows& d = DisplayWindows;
  TTracePlacement p;
  p.TraceIndex = 1;
  p.TraceOffset = trace - 1;
  p.Decimation = 1;
  p.ActXStart = static_cast<float>(d.WindowDistanceStart[1]);
  // The first displayed sample is the first shown one: the trace is drawn
  // where that sample lies within the shown section.
  p.PlotYMin = static_cast<float>(d.WindowTimeStart[1]);
  // With start 0, shift 3, first shown sample 11 and increment 0.5 the trace begins at 0 + 3 + 10
  // * 0.5 = 8.
  p.StartTime = static_cast<float>(Header.StartTime + shift +
                                   (d.WindowFirstSample[1] - 1) * static_cast<double>(Header.TimeIncrement));
  p.ProfileStart = static_cast<float>(ProfileRange.ProfileStart);
  p.TraceIncrement = Header.TraceIncrement;
  p.TimeIncrement = Header.TimeIncrement;
  p.XPerPixel = d.WindowXPerPixel[1];
  p.YPerPixel = d.WindowYPerPixel[1];
  // Rotation exchanges the screen axes of the drawn points, and with them
  // the margins the trace is placed from.
  const bool rotated = PlotSettings.Rotate90Degree;
  p.MarginLeft = rotated ? d.AxisMarginTop : d.AxisMarginLeft;
  p.MarginTop = rotated ? d.AxisMarginLeft : d.AxisMarginTop;
  // An image smaller than its margins gives an empty area instead of a negative size.
  p.AreaWidth = std::max(0, image.Width() - d.AxisMarginLeft - d.AxisMarginRight);
  p.AreaHeight = std::max(0, image.Height() - d.AxisMarginTop - d.AxisMarginBottom);
  if (rotated) std::swap(p.AreaWidth, p.AreaHeight);
  p.FlipVertical = PlotSettings.FlipYAxis && !rotated;
  return p;
}

} // namespace

void GenerateMoveTraceAndPlotIt(bool firstPlot) {
  TDataAnalysisState& s = DataAnalysisState;
  // A local copy, so clamping it to the profile does not change the number kept in the state.
  std::int32_t trace = s.MoveTraceNumber;
  if (!ReadMoveTrace(trace)) return;
  const TDisplayWindows& d = DisplayWindows;
  const std::int32_t first = d.WindowFirstSample[1];
  const std::int32_t last = d.WindowLastSample[1];
  const float position = static_cast<float>((trace - 1) * static_cast<double>(Header.TraceIncrement) +
                                            ProfileRange.ProfileStart);
  // The buffers were just filled from the file, so the filters run once on fresh samples at each
  // redraw.
  ApplyDisplayFiltersToTrace(first, last, 1, 1, position, trace);

  TImage& image = *DataAnalysisBox(1).Image;
  TCanvas& canvas = image.Canvas();
  // The wiggle colour is a shared plot setting, borrowed for this drawing and put back below. An
  // early return placed in between would leave it black.
  const TColor savedColor = PlotSettings.WiggleColor;
  PlotSettings.WiggleColor = clBlack;
  canvas.Pen.Width = 1;
  canvas.CopyMode = SRCAND;
  // A black not-xor pen inverts the pixels it covers, so drawing the same line a second time
  // restores them. The first plot has nothing to erase and is drawn opaque.
  canvas.Pen.Mode = firstPlot ? TPenMode::Copy : TPenMode::NotXor;
  // Samples are drawn from 1 to count, relative to the first shown one: samples 101 to 300 give
  // 200.
  const std::int32_t count = last - first + 1;
  if (!firstPlot)
    DrawWiggleTraceLine(canvas, 1, count, MovePlacement(image, trace, s.MoveTracePreviousShift));
  DrawWiggleTraceLine(canvas, 1, count, MovePlacement(image, trace, s.MoveTraceShift));
  PlotSettings.WiggleColor = savedColor;
  canvas.Pen.Mode = TPenMode::Copy;
  canvas.Pen.Width = 1;
}
