// The 3D window's cursor: a pixel of an image box turned into the
// coordinates of the cut under it, the window that holds it, the 3D point of
// the volume there, its trace, sample, column and row, the amplitude and the
// read-out lines. The window hands in the box and the controls it reads; the
// view geometry comes from View3D and the per-window pixel scales noted by
// the replot (Cursor3DGeometry). No control is touched here.
#pragma once
#include "analysis3d/View3DState.h"
#include "volume3d/Volume3DArray.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct T3DCursorState {
  double Cursor3DX = 0, Cursor3DY = 0, Cursor3DTime = 0;
  std::int32_t Current3DTraceNumber = 0;
  std::int32_t Current3DSampleNumber = 0;
  std::int32_t CursorColumnIndex = 0, CursorRowIndex = 0;
  double Cursor3DDistance = 0;
  // The 2D file whose header is in the globals (several-2D-files mode).
  std::int32_t Loaded2DFileHeaderIndex = 0;
};
inline T3DCursorState Cursor3D;

// What the last replot of a box or window drew: data units per pixel and
// the top-left pixel of the data area (the axis margins of the scroll mode).
struct T3DCursorGeometry {
  std::array<double, kMax3DWindows + 1> WindowUnitsPerPixelX{}, WindowUnitsPerPixelY{};
  std::array<std::int32_t, 4> BoxDataLeft{}, BoxDataTop{};
};
inline T3DCursorGeometry Cursor3DGeometry;

// The read-out number: fixed with 1 decimal above 1000, 3 above 10, else 5,
// 8 significant digits, at most 20 characters.
std::string Format3DCursorValue(double value);

// Windows mode: the last window 1..25 whose rectangle holds (x, y), or whose
// top or left border lies within 20 pixels (x, y snap onto that border);
// 0 when none.
std::int32_t Find3DCursorWindow(const std::array<TRect, kMax3DWindows + 1>& rects, std::int32_t& x,
                                std::int32_t& y);

// 1-based grid index of value on an axis from origin by increment; 0 when
// the increment is not positive.
std::int32_t Cursor3DGridIndex(double value, double origin, double increment);

// The amplitude of cut `index` at column, row averaged over CutSmoothing
// cuts that exist (0 outside the cut).
float AverageCutAmplitude(const T3DSmallIntArray& volume, T3DCutKind kind, std::int32_t index, std::int32_t column,
                          std::int32_t row);

struct T3DCursorInput {
  std::int32_t Box = 1;                // 1..3
  bool NthColumn = false;              // move onto every n-th column (continuous picking)
  std::int32_t NthTrace = 1;
  bool XYZ = false;                    // "xyz-cuts"
  std::int32_t XYZGrouping = 1;
  bool ShowAmplitudes = false;         // "&Amplitudes"
  std::int32_t TrackPosition = 1;      // TrackBar2
  std::array<std::int32_t, 3> XYZTracks{1, 1, 1};   // XTrackEdit, YTrackEdit, ZTrackEdit
  std::array<std::int32_t, 3> XYZTrackMax{1, 1, 1};
  const T3DSmallIntArray* Primary = nullptr;
  const T3DSmallIntArray* Secondary = nullptr;
  // Several-2D-files mode: the chosen files.
  const std::vector<std::string>* ChosenFiles = nullptr;
};

struct T3DCursorResult {
  std::int32_t Column = 0;
  float Amplitude = 0;
  double PixelYValue = 0, PixelXValue = 0; // along the box's pixel y and x axes
  std::int32_t Window = 0;
  std::array<std::string, 4> Coordinates{"x:", "y:", "A:", "d:"}; // ShowCoordinates
  std::array<std::string, 2> Cuts{"x-cut:", "y-cut:"};          // ShowCuts
  bool ReadoutsWritten = false;
};

// The conversion of one mouse position (x, y may snap onto a window border).
T3DCursorResult CursorToCutCoordinates(std::int32_t& x, std::int32_t& y, const T3DCursorInput& in);

// The cursor point as a trace of the primary 3D file (its header read into
// the globals): trace, distance and sample into Cursor3D and the trace
// header. False when the header could not be read.
bool SetPickTraceFromCursor(const std::string& volumeFileName);

// The trace of the 3D file at grid (ix, iy) from 0: along x within a line
// for "X"/"Y" lines, else along y.
std::int32_t PickTraceNumber(std::int32_t ix, std::int32_t iy, const std::string& direction,
                             const std::string& constantDirection, std::int32_t countX, std::int32_t countY);
