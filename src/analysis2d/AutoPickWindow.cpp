/*
 * Turns mouse events on the 2D window into the corners and slope of the auto-pick search window
 * and outlines it in red on box 1. A press collapses the window to the cursor point, moves stretch
 * or tilt it, and the release ends the drag. The handlers share the drag flags, the last cursor
 * position and `AutoPickParameters`, and each returns whether it took the event.
 */
#include "analysis2d/AutoPickWindow.h"

#include "analysis2d/AutoPicking.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PlotScaleZoom.h"
#include "graphics/ImageCopy.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// A window drag runs (press to release).
bool windowDrag = false;

bool DialogExists() { return AutoPickWindowHooks.DialogExists && AutoPickWindowHooks.DialogExists(); }

void Call(const std::function<void()>& f) {
  if (f) f();
}

void Convert(int x, int y, double& distance, double& time) {
  double xValue = 0, yValue = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(x, y, 1, xValue, yValue, distance, time, depth, amplitude, second);
}

// The lower corner at the end distance goes to the cursor's time.
void Tilt(double time) {
  // The slope is in degrees over the window's width: with distances 10 to 30, end time 50 and the
  // cursor at 70, atan(20 / 20) gives 45. A window without width keeps its slope, as the division
  // would fail.
  TAutoPickParameterRecord& p = AutoPickParameters;
  const double dx = static_cast<double>(p.SearchEndDistance) - p.SearchStartDistance;
  if (dx == 0) return;
  p.Slope = static_cast<float>(std::atan((time - p.SearchEndTime) / dx) * kDegreesPerRadian);
}

// Copying the work image over the display first wipes the previous outline; without it each move
// would leave another one behind.
void RestoreAndDraw() {
  TDataAnalysisBox& b = DataAnalysisBox(1);
  if (!b.Image || !b.Work) return;
  CopyImageToImage(*b.Work, *b.Image, SRCCOPY);
  DrawAutoPickWindow();
  b.Image->Repaint();
}

} // namespace

bool AutoPickWindowMouseDown(int box, bool right, int x, int y) {
  if (!PickPanelState.SpeedPickDown || !AutoPickWindow.AutoPickChecked || !DialogExists()) return false;
  TDataAnalysisState& s = DataAnalysisState;
  if (right) {
    // Outside a drag a right press brings up the dialog instead, whichever box it hits.
    if (windowDrag && s.RangeDragActive) {
      double distance = 0, time = 0;
      Convert(x, y, distance, time);
      Tilt(time);
      RestoreAndDraw();
    } else {
      Call(AutoPickWindowHooks.RaiseDialog);
    }
    return true;
  }
  if (box != 1 || PlotScaleZoom.ManualZoomActive) return false;
  s.MouseDownX = s.MouseMoveX = x;
  s.MouseDownY = s.MouseMoveY = y;
  s.RangeDragActive = true;
  windowDrag = true;
  TAutoPickParameterRecord& p = AutoPickParameters;
  double distance = 0, time = 0;
  Convert(x, y, distance, time);
  // Slope 0 also tells the moves to put the end corner straight at the cursor.
  p.Slope = 0;
  p.SearchStartDistance = p.SearchEndDistance = static_cast<float>(distance);
  p.SearchStartTime = p.SearchEndTime = static_cast<float>(time);
  AutoPickWindow.LastDistance = distance;
  AutoPickWindow.LastTime = time;
  Call(AutoPickWindowHooks.ShowWindowValues);
  return true;
}

bool AutoPickWindowMouseMove(int x, int y, bool rightHeld) {
  if (!windowDrag || !DataAnalysisState.RangeDragActive) return false;
  double distance = 0, time = 0;
  Convert(x, y, distance, time);
  TAutoPickParameterRecord& p = AutoPickParameters;
  if (rightHeld) {
    Tilt(time);
  } else if (p.Slope == 0) {
    p.SearchEndDistance = static_cast<float>(distance);
    p.SearchEndTime = static_cast<float>(time);
  } else {
    // Once tilted, the drawn end corner lies off the stored one by the slope's shift, so the
    // cursor's step is added; storing its position would make the window jump.
    p.SearchEndDistance += static_cast<float>(distance - AutoPickWindow.LastDistance);
    p.SearchEndTime += static_cast<float>(time - AutoPickWindow.LastTime);
  }
  AutoPickWindow.LastDistance = distance;
  AutoPickWindow.LastTime = time;
  RestoreAndDraw();
  return true;
}

bool AutoPickWindowMouseUp(int x, int y) {
  (void)x;
  (void)y;
  if (!windowDrag) return false;
  windowDrag = false;
  DataAnalysisState.RangeDragActive = false;
  const TAutoPickParameterRecord& p = AutoPickParameters;
  // A window without width or height is not reported to the dialog, yet the release counts as
  // taken.
  if (p.SearchEndDistance != p.SearchStartDistance && p.SearchEndTime != p.SearchStartTime) {
    Call(AutoPickWindowHooks.ShowWindowValues);
    Call(AutoPickWindowHooks.RaiseDialog);
    RestoreAndDraw();
  }
  return true;
}

void DrawAutoPickWindow() {
  TDataAnalysisBox& b = DataAnalysisBox(1);
  if (!b.Image) return;
  std::vector<TPoint> corners;
  // The fifth point repeats corner 1 to close the outline.
  for (int corner = 1; corner <= 5; ++corner) {
    double distance = 0, time = 0;
    GetAutoPickStartLine(AutoPickParameters, corner == 5 ? 1 : corner, distance, time);
    TPoint pixel;
    DataToPixel(pixel.x, pixel.y, 1, distance, time);
    corners.push_back(pixel);
  }
  TCanvas& c = b.Image->Canvas();
  const TPen kept = c.Pen;
  c.Pen.Color = clRed;
  c.Pen.Mode = TPenMode::Copy;
  c.Pen.Style = TPenStyle::Solid;
  c.Polyline(corners);
  c.Pen = kept;
}
