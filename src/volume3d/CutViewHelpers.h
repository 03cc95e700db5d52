// Helpers of the 3D window's cut views: the image size of a cut window and
// the choices of how many cut windows go across and down.
#pragma once
#include "datafile/RectRoutines.h"

#include <cstdint>
#include <string>
#include <vector>

class TImage;

// The view kind of the cut windows: cuts across x, across y, or slices.
enum class TCutView { XCut, YCut, Slice };

struct TCutImageLayout {
  std::int32_t ScrollBoxWidth = 0, ScrollBoxHeight = 0;
  std::int32_t AxisMarginLeft = 0, AxisMarginRight = 0, AxisMarginTop = 0, AxisMarginBottom = 0;
  std::int32_t CutImageOffsetX = 0, CutImageOffsetY = 0;
  // Several cut windows share the image (windows mode).
  bool WindowsMode = false;
  // Columns and rows of the cut (used in pixels-per-trace mode).
  std::int32_t ColumnCount = 0, RowCount = 0;
};

// Sizes the cut image and its work image for the scroll box: scaled to the
// window by the zoom, or in pixels-per-trace mode by the window scales (which
// clears the rotation). DataRect, Width and Height describe the data area.
// A bitmap wider or taller than 32767 pixels is refused with the largest
// usable scale and leaves the images as they are; returns false then.
// With keepPicture the image keeps its picture.
bool SizeCutImage(TImage& image, TImage& workImage, const TCutImageLayout& layout, TRect& DataRect,
                  std::int32_t& Width, std::int32_t& Height, bool keepPicture);

struct TWindowCombinations {
  std::vector<std::string> Texts; // "across/down" or "down/across"
  std::string Selected;
  std::int32_t FirstCount = 0, SecondCount = 0;
};

// The combinations of n cut windows in rows and columns; the most nearly
// square one is selected (ties to the later entry).
TWindowCombinations FillWindowCombinations(std::int32_t n);

// Origin and node spacing of the volume grid along x, y and z.
struct TVolumeGrid {
  double OriginX = 0, OriginY = 0, OriginZ = 0;
  double IncrementX = 1, IncrementY = 1, IncrementZ = 1;
};

// Moves the point to the nearest grid node (half-way goes to the node with
// the even index); an axis without spacing is left alone.
void SnapPointToVolumeGrid(double& x, double& y, double& z, const TVolumeGrid& grid);

// A volume point in the axes of a cut view: slices show x across and y down
// with z across the cut, x-cuts y and z with x across the cut, y-cuts x and
// z with y across the cut. Thickness is the span of the averaged cuts
// (smoothing count times the spacing across the cut).
struct TCutAxesPoint {
  double Horizontal = 0, Vertical = 0, Depth = 0, Thickness = 0;
};
TCutAxesPoint MapVolumeAxesToCutAxes(TCutView view, double x, double y, double z, const TVolumeGrid& grid,
                                     std::int32_t cutSmoothingCount);
// The inverse: increment is the spacing across the cut.
void MapCutAxesToVolumeAxes(TCutView view, double& x, double& y, double& z, double horizontal, double vertical,
                            double depth, double& increment, const TVolumeGrid& grid);
// A point lies in the shown cut when its depth is at most half the
// thickness away from the cut's coordinate (bounds included).
bool LiesInCut(double depth, double cutCoordinate, double thickness);
