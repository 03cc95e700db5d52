/*
 * Converts between image pixels and profile data, and turns the result into read-out texts. Both
 * directions rest on the shared axis margins and on each window's start, end and data units per
 * pixel, so the margins must be set as they were when the image was drawn. A mouse position goes
 * through FixedArrayPixelToData, which stores the cursor's distance, trace and sample in
 * FixedArray; ShowFixedArrayCursorReadouts then formats them if the point lies inside the window's
 * data. The header of the window under the mouse replaces the loaded one and is not put back here.
 */
#include "fixedarray/FixedArrayCursor.h"

#include "analysis2d/MouseReadouts.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <cmath>
#include <string>

namespace {

// The call also fills a time unit value, which is not needed here.
float VelocityFactor() {
  float factor = 1, timeUnitsPerBase = 1;
  GetVelocityUnitFactor(factor, timeUnitsPerBase, Settings.VelocityDimension, true);
  return factor;
}

// The slice has a flip option of its own, which acts in addition to the general FlipYAxis.
bool SliceFlipped(int w) { return w == kTimeSliceWindow && PlotOptionsGlobals.FlipYAxisOnlyTimeSlices; }

std::string Cut20(const std::string& s) { return s.substr(0, 20); }

} // namespace

void SetFixedArrayAxisMargins(bool flipYAxis) {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  // Cleared first, so that margins from an earlier layout do not remain when an axis is switched
  // off.
  d.AxisMarginLeft = d.AxisMarginRight = d.AxisMarginTop = d.AxisMarginBottom = 0;
  if (!p.ShowAxis) return;
  d.AxisMarginLeft = p.AxisLabelWidth;
  if (flipYAxis) {
    d.AxisMarginBottom = p.AxisLabelHeight;
  } else {
    d.AxisMarginTop = p.AxisLabelHeight;
    // Rotated and unflipped, the depth axis takes the bottom and the right margin stays 0. In the
    // other cases with a depth axis it takes the right one.
    if (p.ShowDepthAxis && p.Rotate90Degree) {
      d.AxisMarginBottom = p.AxisLabelHeight;
      return;
    }
  }
  if (p.ShowDepthAxis) d.AxisMarginRight = p.AxisLabelWidth;
}

void SetFixedArrayAxisMargins() { SetFixedArrayAxisMargins(PlotSettings.FlipYAxis); }

// Distance 20 in a window from 10 to 110 at 0.5 per pixel with a left margin of 50 gives x =
// 10/0.5 + 50 = 70, or 90/0.5 + 50 = 230 when flipped. Neither scale may be 0.
void FixedArrayDataToPixel(int w, double time, double distance, std::int32_t& x, std::int32_t& y) {
  const auto& d = DisplayWindows;
  const std::size_t i = static_cast<std::size_t>(w);
  // Rotated, distance runs down and time across. WindowXPerPixel still belongs to distance and
  // WindowYPerPixel to time, and the flip options have no effect.
  if (PlotSettings.Rotate90Degree) {
    y = platform::Round32Plus((distance - d.WindowDistanceStart[i]) / d.WindowXPerPixel[i], d.AxisMarginTop);
    x = platform::Round32Plus((time - d.WindowTimeStart[i]) / d.WindowYPerPixel[i], d.AxisMarginLeft);
    return;
  }
  const double dd = PlotSettings.FlipXAxis ? d.WindowDistanceEnd[i] - distance : distance - d.WindowDistanceStart[i];
  x = platform::Round32Plus(dd / d.WindowXPerPixel[i], d.AxisMarginLeft);
  const double t =
      PlotSettings.FlipYAxis || SliceFlipped(w) ? d.WindowTimeEnd[i] - time : time - d.WindowTimeStart[i];
  y = platform::Round32Plus(t / d.WindowYPerPixel[i], d.AxisMarginTop);
}

// Inverts FixedArrayDataToPixel, so a change to the margins, flips or rotation there has to be
// made here too.
TFixedArrayPixelData FixedArrayPixelToData(int x, int y, int w, double& timeVariable,
                                           const TFixedArrayReadoutOptions& options) {
  TFixedArrayPixelData r;
  auto& f = FixedArray;
  const auto& d = DisplayWindows;
  const std::size_t i = static_cast<std::size_t>(w);
  LoadFileHeaderOfSlot(w);
  // A time axis holds two-way time, hence the half: velocity 0.1 with factor 1 turns time 40 into
  // depth 2. Otherwise the axis value itself counts as depth.
  const double k = Header.TimeAxisIsTime ? 0.5 * Settings.PlotVelocity * VelocityFactor() : 1.0;
  double time = 0, distance = 0;
  if (PlotSettings.Rotate90Degree) {
    time = (x - d.AxisMarginLeft) * static_cast<double>(d.WindowYPerPixel[i]) + d.WindowTimeStart[i];
    distance = (y - d.AxisMarginTop) * static_cast<double>(d.WindowXPerPixel[i]) + d.WindowDistanceStart[i];
    r.ScreenX = time;
    r.ScreenY = distance;
  } else {
    const double px = (x - d.AxisMarginLeft) * static_cast<double>(d.WindowXPerPixel[i]);
    distance = PlotSettings.FlipXAxis ? d.WindowDistanceEnd[i] - px : px + d.WindowDistanceStart[i];
    const double py = (y - d.AxisMarginTop) * static_cast<double>(d.WindowYPerPixel[i]);
    time = PlotSettings.FlipYAxis || SliceFlipped(w) ? d.WindowTimeEnd[i] - py : py + d.WindowTimeStart[i];
    r.ScreenX = distance;
    r.ScreenY = time;
  }
  // Depth and the screen values are taken before the reduction shift below, so they keep to the
  // axis as drawn.
  r.Depth = time * k;
  f.CursorDistance = distance;
  timeVariable = time;
  const double v = Settings.PlotVelocity * VelocityFactor();
  if (PlotSettings.UseReductionVelocity && v != 0) {
    // Gives back the time that the reduced display took off: distance 30, shot at 10 and v = 2 add
    // 10. The sample number below is computed from this full time.
    time += std::fabs(distance - Header.ShotPosition) / v;
    timeVariable = time;
  }
  if ((options.ShowAmplitudes || options.TraceLookup) && !Header.DataFileNames[i].empty()) {
    // Error messages are off for this load only, and the earlier setting returns at once. If the
    // load fails, the trace and sample numbers keep their last values and the amplitude stays 0.
    const bool shown = Header.ShowHeaderReadErrors;
    Header.ShowHeaderReadErrors = false;
    LoadFileHeaderOfSlot(w);
    Header.ShowHeaderReadErrors = shown;
    if (!Header.HeaderReadFailed) {
      std::int64_t trace = 0, sample = 0;
      if (PlotSettings.UseTraceHeaderDistances) {
        // The trace headers hold the positions: the nearest one, read from
        // the window's file.
        std::int32_t nearest = 1;
        double nearestDistance = 0;
        FindTraceNearestDistance(nearest, {}, false, static_cast<float>(distance), nearestDistance,
                                 Header.DataFileNames[i]);
        trace = nearest;
      } else if (Header.TraceIncrement > 0) {
        // Traces count from 1: start 5, increment 0.25 and distance 6 give 4 + 1 = 5. Without a
        // positive increment the number stays 0.
        trace = platform::Round((distance - ProfileRange.ProfileStart) / Header.TraceIncrement) + 1;
      }
      // Samples count from 1 as well: time 20 from start 0 at increment 0.5 is sample 41.
      if (Header.TimeIncrement > 0) sample = platform::Round((time - Header.StartTime) / Header.TimeIncrement) + 1;
      // A position before the first trace or sample can give a negative number, which is stored as
      // 0.
      f.CursorTraceNumber = static_cast<std::int32_t>(trace < 0 ? 0 : trace);
      f.CursorSampleNumber = static_cast<std::int32_t>(sample < 0 ? 0 : sample);
      double headerDistance = 0;
      ReadTraceSampleAndDistance(Header.DataFileNames[i], f.CursorTraceNumber, f.CursorSampleNumber, headerDistance,
                                 r.Amplitude);
    }
  }
  // The distance output is the cursor's distance along the lines.
  r.Distance = f.CursorDistance;
  // Depth becomes a height below the reference: reference 120 and depth 2 give 118. A reference
  // text that cannot be parsed leaves the depth as it is.
  if (PlotSettings.ElevationAxis && PlotSettings.ElevationAxisEnabled && !PlotSettings.Rotate90Degree) {
    long double reference = 0;
    if (platform::ParseFloat(PlotSettings.ElevationReferenceEdit, reference, true))
      r.Depth = static_cast<double>(reference) - r.Depth;
  }
  return r;
}

TFixedArrayPixelData ShowFixedArrayCursorReadouts(int w, int x, int y, const TFixedArrayReadoutOptions& options,
                                                  TFixedArrayReadouts& readouts) {
  auto& f = FixedArray;
  const auto& d = DisplayWindows;
  const std::size_t i = static_cast<std::size_t>(w);
  double scratch = 0;
  const TFixedArrayPixelData r =
      FixedArrayPixelToData(x, y, w, w == kTimeSliceWindow ? scratch : f.CursorTime, options);
  if (w == kTimeSliceWindow) f.CursorTime = f.CurrentSliceTime;
  // When rotated, ScreenX holds the time, so the two are swapped back before the range test.
  const double distance = PlotSettings.Rotate90Degree ? r.ScreenY : r.ScreenX;
  const double time = PlotSettings.Rotate90Degree ? r.ScreenX : r.ScreenY;
  // With a reduction velocity only the distance is tested. A point outside leaves the texts alone,
  // but the cursor values in FixedArray have already changed.
  const bool inside = distance >= d.WindowDistanceStart[i] && distance <= d.WindowDistanceEnd[i] &&
                      (PlotSettings.UseReductionVelocity || (time >= d.WindowTimeStart[i] && time <= d.WindowTimeEnd[i]));
  if (!inside) return r;
  if (options.ShowAmplitudes)
    readouts.WorkingInfo =
        "sample: " + std::to_string(f.CursorSampleNumber) + " trace: " + std::to_string(f.CursorTraceNumber);
  readouts.ShowCoordinates[2] = "d: " + Cut20(platform::FormatFixed(f.CursorDistance, 8, 3));
  readouts.ShowCoordinates[0] = "x: " + Cut20(ReadoutNumberText(r.ScreenX));
  readouts.ShowCoordinates[1] = "y: " + Cut20(ReadoutNumberText(r.ScreenY));
  if (options.ShowTraceHeaderXYZ) {
    // No trace is read here; the coordinates are those of the header that TraceIo holds at this
    // moment.
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    readouts.ShowTraceHeaderXYZCoordinates[0] = "xc: " + Cut20(CoordinateNumberText(h.ReceiverX));
    readouts.ShowTraceHeaderXYZCoordinates[1] = "yc: " + Cut20(CoordinateNumberText(h.ReceiverY));
    readouts.ShowTraceHeaderXYZCoordinates[2] = "zc: " + Cut20(CoordinateNumberText(h.ReceiverZ));
  }
  if (PlotSettings.ShowDepthAxis) readouts.ShowDepthAmplitude[1] = "d: " + Cut20(ReadoutNumberText(r.Depth));
  if (options.ShowAmplitudes) readouts.ShowDepthAmplitude[0] = "A: " + Cut20(ReadoutNumberText(r.Amplitude));
  // Replaces the "d: " text set above in the same slot, so it has to come after it.
  if (options.TraceHeaderDistances) readouts.ShowCoordinates[2] = "dist: " + Cut20(ReadoutNumberText(r.Distance));
  return r;
}
