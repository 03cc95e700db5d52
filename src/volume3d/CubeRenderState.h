// The shared state of the rotated cube display of the 3D window: the cube
// controls a render reads (a snapshot the window takes at each render), the
// window-wide cube state a render leaves for the mouse, pick and readout
// code, the corner and face tables of the cube, and the per-render context
// that the renderer, the sample plotting, the axes and the overlays share.
// Screen convention: rotated x to the right, rotated z downwards, rotated y
// the depth (smaller is nearer the viewer); the projection is parallel.
#pragma once
#include "graphics/Canvas.h"
#include "volume3d/Volume3DArray.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TImage;
class TDIBSurface;

enum class TCubePlanes { Front, Back, Scroll, Single, Full };
enum class TCubeValueRange { All, Inside, Outside, Isoline };
enum class TCubeShadingFilter { No, Sqrt, Ln, Med1, Med2 };
enum class TCubeShadingColor { Gray, ActPalette, Blue, Red };

// The cube controls of the 3D window as one render reads them.
struct TCubeControls {
  std::int32_t XMin = 1, YMin = 1, ZMin = 1, XMax = 1, YMax = 1, ZMax = 1;
  std::int32_t ScaleX = 1, ScaleY = 1, ScaleZ = 1;
  std::int32_t Magnification = 100; // per cent, all axes
  std::int32_t FillScale = 100;     // "fill scale (%)"
  float AngleX = 0, AngleY = 0, AngleZ = 0; // degrees
  TCubePlanes Planes = TCubePlanes::Front;
  bool Hide = true;
  bool Shading = false;
  TCubeShadingFilter ShadingFilter = TCubeShadingFilter::No;
  TCubeShadingColor ShadingColor = TCubeShadingColor::Gray;
  std::int32_t IntensityChange = 100;
  std::int32_t FullDirection = 3; // 1 x, 2 y, 3 z
  bool FullShowBox = false;
  bool UseEnvelopeData = false;
  bool CutActive = false;
  std::int32_t CutSizeX = 0, CutSizeY = 0, CutSizeZ = 0;
  bool KeepCornerPoint = false;
  bool Contour = false, ContourCut = false;
  std::string XCuts, YCuts, ZCuts;
  std::int32_t CutStep = 1;
  // The scrolled cut: its track position times the step factor, in the
  // direction of the view (1 x-cuts, 2 y-cuts, 3 slices).
  std::int32_t ScrollPosition = 1, ScrollStepFactor = 1, ScrollDirection = 3;
  bool ShowBorder = false;
  bool Actualize = true;
  bool BlackBackground = false, RotationAxes = false, FlipZ = false;
  // "indiv. cut": only points near the plane A x + B y + C z + D = 0.
  bool IndividualCut = false;
  double PlaneA = 0, PlaneB = 0, PlaneC = 0, PlaneD = 0, PlaneTolerance = 1;
  bool PickSurfaces = false, Cores = false, ColorBar = false, Picks = false;
  TCubeValueRange ValueRange = TCubeValueRange::All;
  float ValueMin = 0, ValueMax = 0;
};

// The grid of the volume: sizes from the volume, origin and increment per axis.
struct TCubeGrid3D {
  std::int32_t SizeX = 0, SizeY = 0, SizeZ = 0;
  double OriginX = 0, OriginY = 0, OriginZ = 0;
  float IncrementX = 1, IncrementY = 1, IncrementZ = 1;
};

struct TCubeRotation {
  float CosX = 1, SinX = 0, CosY = 1, SinY = 0, CosZ = 1, SinZ = 0;
};
TCubeRotation CubeRotationOf(float angleX, float angleY, float angleZ);
// RotateXYZ in the display's order: about z, then y, then x.
void RotateCubePoint(const TCubeRotation& r, float& x, float& y, float& z);

// What a render leaves for the window's mouse, pick and readout code.
struct TCubeDisplayState {
  std::int32_t CubeXMin = 1, CubeYMin = 1, CubeZMin = 1, CubeXMax = 1, CubeYMax = 1, CubeZMax = 1;
  TCubeRotation CubeRotation;
  std::int32_t CubeExtentWidth = 0, CubeExtentHeight = 0;
  TRect CubeImageRect;
  double CubeOffsetX = 0, CubeOffsetZ = 0;
  std::int32_t CubeFrontCorner = 0;
  // The fill factor of the last render that plotted data (the cells of the
  // buffers and of CubePixelCoordinates are cube pixels times it).
  double CubeFillFactor = 1;
  // Per DIB cell [column][row from the top][slot]: x, y, z of the plotted
  // point, its value in slot 3 (window 1) or 4 (window 2). Interactive
  // renders only; readers bound their indices by the array's size.
  T3DDoubleArray CubePixelCoordinates;
  // Arm length of the rotation-axis symbol in pixels (a print with enlarged
  // fonts enlarges it too).
  std::int32_t RotationAxisSymbolLength = 30;
};
inline TCubeDisplayState CubeDisplay;

struct TCubeCorner {
  float x = 0, y = 0, z = 0; // scaled, rotated and magnified
  std::int32_t ix = 0, iy = 0, iz = 0;
  bool OnOutline = false, Hidden = false;
};

struct TCubeFace {
  std::array<float, 4> VX{}, VZ{};
  float MeanDepth = 0;
  bool HasHiddenCorner = false, Drawn = false;
};

// Corners of each face (1-based corner numbers) and the corners' edge neighbours.
inline constexpr std::array<std::array<int, 4>, 7> kCubeFaceCorners{
    {{0, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 7, 3}, {1, 5, 8, 4}, {1, 5, 6, 2}, {4, 8, 7, 3}}};
inline constexpr std::array<std::array<int, 3>, 9> kCubeCornerNeighbours{
    {{0, 0, 0}, {2, 4, 5}, {1, 3, 6}, {2, 4, 7}, {1, 3, 8}, {1, 6, 8}, {2, 5, 7}, {3, 6, 8}, {4, 5, 7}}};

struct TCutBox {
  std::int32_t X1 = 1, X2 = 1, Y1 = 1, Y2 = 1, Z1 = 1, Z2 = 1;
};

inline constexpr float kCubeEmptyDepth = 1e20f;

// One render's state.
struct TCubeRenderContext {
  TCubeControls C;
  TCubeGrid3D Grid;
  std::array<TCubeCorner, 9> Corners{};
  std::array<TCubeFace, 7> Faces{};
  std::int32_t sx = 1, sy = 1, sz = 1;
  float MinX = 0, MaxX = 0, MinZ = 0, MaxZ = 0; // magnified projected extremes
  std::int32_t Left = 0, Top = 0;
  TImage* Image = nullptr;
  std::int32_t Window = 1;
  bool Interactive = true, ShowBorder = false, OutlineOnly = false;
  double FillFactor = 1;
  std::int32_t DibWidth = 0, DibHeight = 0;
  TDIBSurface* Surface = nullptr;
  // [W' + 2][H' + 2], column-major: index column * BufferRows + row.
  std::int32_t BufferColumns = 0, BufferRows = 0;
  std::vector<float> DepthBuffer, ShadeBuffer;
  std::vector<std::uint32_t> ColorBuffer;
  // Per cell the order key of its point (the trace-by-trace full display).
  std::vector<std::int64_t> OrderKeys;
  bool ShadingPass = false;
  TCutBox Box;
  std::int32_t rx = 0, ry = 0, rz = 0;
  // Lines of the scroll memo ("plot N points"); the last is what shows.
  std::vector<std::string> MemoLines;

  float& Depth(std::int32_t i, std::int32_t j) { return DepthBuffer[static_cast<std::size_t>(i) * BufferRows + j]; }
  float& Shade(std::int32_t i, std::int32_t j) { return ShadeBuffer[static_cast<std::size_t>(i) * BufferRows + j]; }
  std::uint32_t& Color(std::int32_t i, std::int32_t j) {
    return ColorBuffer[static_cast<std::size_t>(i) * BufferRows + j];
  }
  // Pixel of a magnified projected point.
  TPoint PixelOf(float x, float z) const;
};

// Corners, extent, offsets, centring and the front corner (kept when "keep
// corner" is checked) from the controls; the image size centres the cube.
void ComputeCubeGeometry(TCubeRenderContext& c, std::int32_t imageWidth, std::int32_t imageHeight);
// The outline flags and the one hidden corner (the farthest inside the outline).
void MarkCubeOutlineCorners(TCubeRenderContext& c);
void ComputeCubeFaces(TCubeRenderContext& c);
