// Where the 3D window's boxes go: the scroll box of the scroll, cube and
// windows presentations (halved for a second file, fitted free of
// distortion), the three boxes of the xyz view in its five groupings, and
// the grid of windows inside box 1. Pure geometry from what the window
// measures of its controls; the window then moves its widgets there.
#pragma once
#include "datafile/RectRoutines.h"

#include <algorithm>
#include <array>
#include <cstdint>

struct T3DBox {
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  // Held to the int range: a box scaled from a huge typed scale is as wide
  // as an int holds.
  std::int32_t Right() const { return Edge(Left, Width); }
  std::int32_t Bottom() const { return Edge(Top, Height); }
  static std::int32_t Edge(std::int32_t start, std::int32_t length) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{start} + length, INT32_MIN, INT32_MAX));
  }
};

struct T3DViewBoxInput {
  std::int32_t ViewAreaWidth = 0, ViewAreaHeight = 0;
  std::int32_t SideWidth = 0;   // the options column (0 when hidden in the scroll mode)
  std::int32_t BottomBand = 0;  // max(memo height, track bar + its panel)
  std::int32_t TopEdge = 0;     // Panel1 bottom (+ the pick panel)
  std::int32_t TrackBarHeight = 0;
  bool WindowsMode = false;
  bool ColorBars = false;
  std::int32_t ColorBarWidth = 0;
  bool SecondFile = false, HorizontalSplit = false;
  // Pixels per trace: the cut's points at the window scales.
  bool PixelsPerTrace = false;
  std::int32_t CutWidthPoints = 0, CutHeightPoints = 0;
  double WindowScaleX = 1, WindowScaleY = 1;
  bool ShowAxis = true, ShowDepthAxis = false;
  std::int32_t AxisLabelWidth = 50, AxisLabelHeight = 40;
  // Free of distortion: both view axes distances, the box's data lengths.
  bool DistortionFree = false;
  double HorizontalLength = 0, VerticalLength = 0;
  bool Rotate90 = false;
  std::int32_t MarginLeft = 0, MarginTop = 0, MarginBottom = 0;
};

struct T3DViewBoxLayout {
  T3DBox Box1, Box2;
  bool Box2Shown = false;
};

T3DViewBoxLayout Layout3DViewBoxes(const T3DViewBoxInput& in);

// The xyz view. X, Y: data lengths of the volume's x and y axes; Z the time
// length (turned into a depth with the depth option by depthFactor).
struct T3DXYZInput {
  std::int32_t ViewAreaWidth = 0, ViewAreaHeight = 0;
  std::int32_t SideWidth = 0, TopEdge = 0;
  bool ColorBars = false;
  std::int32_t ColorBarWidth = 0;
  std::int32_t MarginLeft = 0, MarginTop = 0;
  double X = 0, Y = 0, Z = 0;
  double DepthFactor = 1; // 0.5 x velocity x unit factor
  std::int32_t Grouping = 1; // 0 "by geometry" .. 4 "by rows"
  bool DistortionFreeXY = false, DepthAxis = false;
};

struct T3DXYZLayout {
  // Box 1 the y-cut, box 2 the slice, box 3 the x-cut.
  T3DBox Box1, Box2, Box3;
  // The options the scale checks switched off (their messages were shown).
  bool DistortionFreeXY = false, DepthAxis = false;
  std::int32_t Grouping = 1;
};

inline constexpr const char* kXYScaleMessage =
    "y-scale differs too much from x-scale - option time xy-axis free of distortion will be deactivated";
inline constexpr const char* kZScaleMessage =
    "z-scale differs too much from x- and/or y-scale - option time axis free of distortion will be deactivated";

// Shows the scale messages where the lengths differ too much and lays the
// three boxes out.
T3DXYZLayout Layout3DXYZBoxes(const T3DXYZInput& in);

// Window number of grid place (row r, column c): by columns (sorting 1)
// (c - 1) * rows + r, else (r - 1) * columns + c.
std::int32_t Window3DNumber(std::int32_t r, std::int32_t c, std::int32_t rows, std::int32_t columns,
                            std::int32_t sorting);

struct T3DWindowRectInput {
  std::int32_t BoxWidth = 0, BoxHeight = 0; // ScrollBox1
  std::int32_t ImageLeft = 0, ImageTop = 0;
  std::int32_t Rows = 1, Columns = 1;
  std::int32_t MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  bool Flipped = false;
  bool PixelsPerTrace = false;
  std::int32_t CutWidthPoints = 0, CutHeightPoints = 0;
  double WindowScaleX = 1, WindowScaleY = 1;
  bool DistortionFree = false;
  double HorizontalLength = 0, VerticalLength = 0;
  bool Rotate90 = false;
};

struct T3DWindowRect {
  TRect Rect;
  std::int32_t OffsetX = 0, OffsetY = 0, Width = 0, Height = 0;
  float ZoomX = 1, ZoomY = 1;
  bool Empty() const { return Rect.Left >= Rect.Right || Rect.Top >= Rect.Bottom; }
};

// The rectangle of the window in row r, column c (both from 1).
T3DWindowRect Compute3DWindowRect(const T3DWindowRectInput& in, std::int32_t r, std::int32_t c);

inline constexpr const char* kWindowsTooSmallMessage = "windows too small - please change window combinations";
