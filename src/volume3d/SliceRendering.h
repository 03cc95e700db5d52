// The drawing of one cut window of the 3D window: an x-cut, a y-cut or a
// time slice held in the cut array, or a 2D line read trace by trace from
// its data file, resampled to the data rectangle of the cut image and drawn
// in point mode (one palette index per bitmap pixel, stretched once onto the
// image) or trace by trace with the profile plot's primitives. Histogram
// equalization and contrast stretching work on a colour-index buffer in
// memory that is shown through the window's 8-bit surface: no bitmap file
// is written. The caller sizes the image and passes the data rectangle.
#pragma once
#include "datafile/RectRoutines.h"

#include <cstdint>
#include <string>
#include <vector>

class TImage;
class TDIBSurface;
struct TLogPalette256;

// The cut array of the window holds this many rows per column (and at most
// as many columns); columns follow each other.
inline constexpr int kCutArraySide = 2048;
// The most samples a resampled column may have.
inline constexpr int kCutTraceLength = 65000;
// The largest point-mode bitmap, in bytes.
inline constexpr std::int64_t kSliceBitmapByteLimit = 10000000;

struct TSliceRenderRequest {
  TImage* Image = nullptr;         // the cut image drawn into
  TDIBSurface* Surface = nullptr;  // the window's 8-bit surface
  // Colours of the surface (entries c + 10 for colour index c); without one
  // the surface keeps its colour table.
  const TLogPalette256* Palette = nullptr;

  bool FromFile = false;      // a 2D line read from DataFileName
  std::string DataFileName;   // empty: nothing is drawn
  // Column u, row k of the cut at CutValues[(u - 1) * CutRowStride + k - 1].
  const std::int32_t* CutValues = nullptr;
  std::int32_t CutRowStride = kCutArraySide;
  std::int32_t ColumnCount = 0; // C
  std::int32_t RowCount = 0;    // R

  double ViewXStart = 0, ViewXEnd = 0, ViewYStart = 0, ViewYEnd = 0;
  double DataXStart = 0, DataYStart = 0, DataXIncrement = 0, DataYIncrement = 0;

  TRect DataRect;                 // in image pixels
  std::int32_t ScrollBoxWidth = 0, ScrollBoxHeight = 0;
  std::int32_t AxisMarginLeft = 0, AxisMarginTop = 0;
  std::int32_t CutImageOffsetX = 0, CutImageOffsetY = 0;

  // The window shows the three cuts of the xyz layout, and this cut is a
  // time slice: with an upward y axis a slice is mirrored there, the x- and
  // y-cuts are not.
  bool XyzCutsLayout = false;
  bool ShowsSlice = false;

  bool HistogramEqualization = false;
  bool ContrastStretching = false;
  // A 3D volume is loaded (otherwise the window shows 2D lines, where the
  // distortion-free view applies).
  bool VolumeInRam = true;
  bool DistortionFree = false;
};

struct TSliceRenderResult {
  bool Drawn = false;
  float XUnitsPerPixel = 0, YUnitsPerPixel = 0;
  float BitmapStretchX = 1, BitmapStretchY = 1;
  std::int32_t InterpolationX = 1, InterpolationY = 1; // Fh, Fv
  std::int32_t ColumnStep = 1, RowStep = 1, TraceRowStep = 1;
  std::int32_t FirstColumn = 0;                        // i0
  std::int32_t FirstRow = 0;                           // j0 after the row step
  std::int32_t Columns = 0, Rows = 0;                  // nx, ny
  std::int32_t BitmapWidth = 0, BitmapHeight = 0, Stride = 0;
  // Lowest and highest colour index present before equalization or
  // stretching (-1 while none was counted).
  double HistogramMinIndex = -1, HistogramMaxIndex = -1;
  std::int64_t HistogramPixelCount = 0;
};

// Column v[1..R] of integer cut values resampled in time by Fv into
// out[1..R * Fv]: Fv - 1 values between neighbouring rows (the integer
// difference times the step, then divided), the last row repeated.
void ResampleCutColumn(const std::int32_t* v, int R, int Fv, float* out);

// Data columns before the first drawn column of a view starting at
// viewStart: trunc((viewStart - dataStart) / increment), plus 1 when the
// view starts after the data.
std::int32_t SliceFirstColumn(double viewStart, double dataStart, double increment);

// The contrast stretch of colour indexes: the frequencies give the lowest
// and highest index present (below 128); every byte b becomes
// round((b - min) * 127 / (max - min) + min) clamped to 0..127, the unset
// bytes 255 included.
void StretchColorIndexes(std::vector<std::uint8_t>& buffer, double& minIndex, double& maxIndex);
// Histogram equalization of the colour indexes below 128; bytes of 128 or
// more (unset pixels) stay.
void EqualizeColorIndexes(std::vector<std::uint8_t>& buffer, double& minIndex, double& maxIndex);

// The data rectangle is mirrored vertically for an upward y axis: always
// outside the xyz layout, there only for slices.
bool CutImageMirrored(bool flipYAxis, bool xyzCutsLayout, bool showsSlice);

// Draws the cut; messages for a range or window that cannot be drawn and a
// bitmap that would be too big. The header's sample count and time
// increment are as before the call when it returns.
void RenderSliceImage(TSliceRenderRequest request, TSliceRenderResult& result);
