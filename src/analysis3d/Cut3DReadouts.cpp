/*
 * Writes the texts that tell the user where the shown cut lies. A cut number becomes a coordinate
 * through the scroll origin and increment, then text whose decimals depend on its size.
 * Compose3DCutReadout stores the position and depth texts in View3D and returns the coordinate
 * text, which Scroll3DMemoLines takes as its input. Both choose their labels by the cut kind and
 * the data type in the header.
 */
#include "analysis3d/Cut3DReadouts.h"

#include "analysis3d/View3DState.h"
#include "datafile/UnitFactors.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/FloatText.h"

#include <algorithm>
#include <cmath>

namespace {

bool FDSnapshots() { return Header.DataTypeName.rfind("FD-Snapshots", 0) == 0; }
bool XYZData() { return Header.DataTypeName == "xyz-data"; }

// The factor and the velocity unit of the file's time and distance units
// (not the unit some other window's file left in the settings).
float VelocityFactor(std::string* unitOfFile = nullptr) {
  float factor = 1, perBase = 1;
  // A local copy goes into the call, so the unit in the settings cannot be changed through this
  // argument.
  std::string unit = Settings.VelocityDimension;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  if (unitOfFile) *unitOfFile = unit;
  return factor;
}

// Cuts count from 1: with origin 10 and increment 0.5, cut 5 lies at 12.
double CutCoordinate(std::int32_t k) { return (k - 1.0) * View3D.ScrollIncrement + View3D.ScrollOrigin; }

} // namespace

// 12.3456 gets 3 decimals, or 2 when reduced. Zero has its own last case, since the test before it
// catches what is left over, tiny and negative values alike.
T3DCoordinateFormat Format3DCoordinate(double value, bool reduce) {
  T3DCoordinateFormat f;
  if (value >= 10000) f = {7, 0};
  else if (value >= 1000) f = {6, 1};
  else if (value >= 100) f = {6, 2};
  else if (value >= 10) f = {6, 3};
  else if (value >= 1) f = {6, 4};
  else if (value >= 0.001) f = {6, 5};
  else if (value != 0) f = {7, 0};
  else f = {6, 4};
  if (reduce && f.Decimals > 0) --f.Decimals;
  return f;
}

std::string Format3DCoordinateText(double value, bool reduce) {
  const T3DCoordinateFormat f = Format3DCoordinate(value, reduce);
  // Reducing can bring a value from 1000 up to below 10000 down to 0 decimals, which sends it to
  // the general format with width 6.
  return f.Decimals > 0 ? platform::FormatFixed(value, 15, f.Decimals) : platform::FormatGeneral(value, f.Width);
}

std::string Compose3DCutReadout(std::int32_t k) {
  auto& v = View3D;
  // Cleared first, because a cut without a depth would otherwise keep the text of the one before.
  v.CutDepthText.clear();
  const double coordinate = CutCoordinate(k);
  const std::string text = Format3DCoordinateText(coordinate);
  v.WindowCutCoordinate[static_cast<std::size_t>(std::clamp(v.CurrentWindowIndex, 1, kMax3DWindows))] = coordinate;
  const T3DCutKind kind = Current3DCutKind();
  bool depthBelow = false;
  switch (kind) {
  case T3DCutKind::XCuts:
    v.CutPositionText = "x: " + text;
    break;
  case T3DCutKind::YCuts:
    v.CutPositionText = (FDSnapshots() ? "t: " : "y: ") + text;
    // For snapshots the y-cuts run along time, so they carry the depth there; for other data
    // except xyz-data the slices do.
    depthBelow = FDSnapshots();
    break;
  case T3DCutKind::Slices:
    v.CutPositionText = (FDSnapshots() || XYZData() ? "z: " : "t: ") + text;
    depthBelow = !FDSnapshots() && !XYZData();
    break;
  }
  if (depthBelow && PlotOptionsGlobals.Scan3DShowRightAxis) {
    // Half the velocity times the time: velocity 0.1 at time 40 with factor 1 gives a depth of 2.
    const double depth = Settings.PlotVelocity * 0.5 * coordinate * VelocityFactor();
    if (kind == T3DCutKind::Slices) {
      const T3DCoordinateFormat f = Format3DCoordinate(depth, true);
      v.CutDepthText = "d: " + platform::FormatFixed(depth, 15, f.Decimals);
    } else {
      v.CutDepthText = "d: " + platform::FormatGeneral(depth, 7);
    }
  }
  return text;
}

std::vector<std::string> Scroll3DMemoLines(const std::string& text, std::int32_t k, bool minmax) {
  const auto& v = View3D;
  std::vector<std::string> lines;
  const std::string n = std::to_string(k);
  const T3DCutKind kind = Current3DCutKind();
  if (FDSnapshots()) {
    lines.push_back(kind == T3DCutKind::XCuts   ? "actual x-pos at: " + text
                    : kind == T3DCutKind::YCuts ? "actual snapshottime: " + text
                                                : "actual z-pos at: " + text);
  } else if (kind == T3DCutKind::XCuts) {
    lines.push_back(n + ". actual x-line at: " + text);
  } else if (kind == T3DCutKind::YCuts) {
    lines.push_back(n + ". actual y-line at: " + text);
  } else if (XYZData()) {
    lines.push_back(n + ". actual z-line at: " + text);
  } else {
    if (v.CutSmoothing < 2)
      lines.push_back(n + ".actual timeslice at: " + text);
    else
      lines.push_back(n + ".act.slice from " + Format3DCoordinateText(CutCoordinate(std::max(k - v.CutSmoothing, 1))) +
                      " to " + Format3DCoordinateText(CutCoordinate(k + v.CutSmoothing)));
    if (Settings.PlotVelocity != 0) {
      // The factor stays 1 when the vertical axis is not a time, and the coordinate itself is then
      // written as the depth.
      double f = 1;
      std::string suffix;
      if (Header.TimeAxisIsTime) {
        std::string unit;
        f = Settings.PlotVelocity * 0.5 * VelocityFactor(&unit);
        suffix = " at v=" + platform::FormatGeneral(Settings.PlotVelocity, 5) + "[" + unit + "]";
      }
      lines.push_back("depth: " + platform::FormatGeneral(CutCoordinate(k) * f, 5) + suffix);
    }
  }
  if (minmax)
    lines.push_back("mean: " + platform::FormatFixed(v.BoxMeanAmplitude[1], 7, 0) + " max.: " +
                    platform::FormatFixed(std::max(std::fabs(v.CutMin), v.CutMax), 7, 0));
  return lines;
}
