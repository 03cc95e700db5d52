// What the cube display draws besides data: the face edges, the x, y and z
// axes with titles, ticks and values along the outline edges, the mark of the
// cube-cutting corner, the black-background inversion, the whitening outside
// the front faces and the small rotation-axes sign; and two routines of the 3D
// window describing the view as a whole: the small oblique cube sketch of
// the shown cut and the axis titles of the cut views.
#pragma once
#include "volume3d/CubeRenderState.h"

#include <string>

// Axis values and titles the cube axes read.
struct TCubeAxisTexts {
  double XStart = 0, YStart = 0, ZStart = 0; // coordinate of sample 1
  bool ShowAxis = true;
  // Typed-in titles (used when their box is checked).
  bool UserX = false, UserY = false, UserZ = false;
  std::string XTitle, YTitle, ZTitle;
  std::string DistanceDimension = "m";
  std::string TimeAxisTitle = "t[ns]";
  bool UseDepthAxis = false;
  // Depth axis: times become depths by PlotVelocity x 0.5 x the unit factor.
  double DepthFactor = 1;
  bool ElevationMode = false;
  double ElevationReference = 0;
  bool AxisWithExponent = false, ManualIncrements = false, ManualPlotRange = false;
  // Manual increments in, automatic tick steps out (element 1 of each axis).
  double IncrementX = 0, IncrementY = 0, IncrementZ = 0;
  // Height of the data rectangle (the 0.1 exponent rule needs less than 400).
  std::int32_t DataRectHeight = 1000;
};

// Pass one (before the data): back edges grey; both passes: front edges,
// axes and (in the first pass or with "show border") the red corner mark;
// after the data with "black background" the picture is inverted.
void DrawCubeAxes(TCubeRenderContext& c, const TCubeAxisTexts& axes, bool firstPass, bool maskOutsideFront);

// Ticks and values of one axis along the edge (x1, y1)-(x2, y2) in pixels.
struct TCubeAxisTick {
  std::int32_t Axis = 0;      // 0 x, 1 y, 2 z
  std::int32_t Direction = 1; // +1 the values start at the first end
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double NormalX = 0, NormalY = 0;
  double AnchorD = 0.5, AnchorE = 0.5;
  bool VerticalLabels = false;
};
// The tick scale of a value range: e, decimals, width.
struct TCubeTickScale {
  double E = 1;
  std::int32_t Decimals = 0, Width = 4;
};
TCubeTickScale CubeTickScaleOf(const TCubeAxisTexts& axes, double s, double r, double increment);
// Start, end and sample count of axis a (with elevation, flip and depth rules);
// direction is inverted where the rules say so.
void CubeAxisRange(const TCubeRenderContext& c, const TCubeAxisTexts& axes, std::int32_t a, double& s, double& r,
                   std::int32_t& n, std::int32_t& direction);
// Draws the ticks; returns the number of ticks drawn.
std::int32_t DrawCubeAxisTicks(TCubeRenderContext& c, TCubeAxisTexts& axes, const TCubeAxisTick& t);

// The title of axis a as it is written ("x[m]", or "x->" / "<-x" without ShowAxis).
std::string CubeAxisTitle(const TCubeAxisTexts& axes, std::int32_t a, bool increasesRight);

void MaskOutsideFrontFaces(TCubeRenderContext& c);
void DrawRotationAxes(TCubeRenderContext& c);

// The small cube sketch of the cut views: where cut `cutNumber` of
// `cutCount` lies (0 cuts: only the outline).
enum class TSketchView { XCuts, YCuts, Slices };
struct TSketchState {
  bool XYZCuts = false;
  bool WindowsOrScroll = true;
  TSketchView View = TSketchView::XCuts;
  std::int32_t CutCount = 0;
};
void DrawCubeOrientationSketch(std::int32_t cutNumber, bool redraw, TImage& image, const TSketchState& state);

// The axis titles of the cut views for the data kind, then the user titles.
struct TViewAxisNames {
  std::string Horizontal, Vertical, Depth;
  bool DepthAxisAllowed = true, BothDistances = false;
};
struct TViewAxisInput {
  bool VolumeInRam = false;
  std::string DataTypeName;
  TSketchView View = TSketchView::XCuts;
  bool CubeMode = false;
  std::string DistanceTitle, TimeTitle;
  bool UserX = false, UserY = false, UserZ = false, UserDepth = false;
  std::string XTitle, YTitle, ZTitle, DepthTitle;
};
void Actualize3DAxisNames(const TViewAxisInput& in, TViewAxisNames& out);
