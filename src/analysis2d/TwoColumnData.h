// Additional two-column data: a text table of position and value shown as a
// curve over the primary profile or in a strip of its own, and the plain
// trace curve of the velocity windows. The reading and the pixel geometry
// are kept apart from the drawing so they can be checked without a window.
#pragma once
#include "graphics/Canvas.h"

#include <functional>
#include <string>
#include <vector>

// The settings of the two-column display, kept while its window is hidden.
struct TTwoColumnDataSettings {
  std::string TwoColumnDataFileName;
  bool TwoColumnOverlay = false;
  bool TwoColumnManualScaling = false;
  bool TwoColumnFlipYAxis = true;
  float TwoColumnMinValue = 0;
  float TwoColumnMaxValue = 0;
  // View > "add. 2colum data" is checked.
  bool Shown = false;
};

inline TTwoColumnDataSettings TwoColumnData;

// The columns the settings window holds; the drawing asks for them each
// time (set by the 2D window, unset: the first two numbers of a line).
struct TTwoColumnColumns {
  bool MultiColumns = false;
  int FirstColumn = 1;
  int SecondColumn = 2;
};
struct TTwoColumnDataHooks {
  std::function<TTwoColumnColumns()> Columns;
};
inline TTwoColumnDataHooks TwoColumnDataHooks;

// The strip `Add2ColumData` of the 2D window.
TImage& TwoColumnStripImage();

// Lines beyond this many are not used.
inline constexpr int kTwoColumnMaxLines = 64999;

struct TTwoColumnPoint {
  double Position = 0;
  double Value = 0;
};

// The points of the file: per line the numbers separated by blanks or tabs;
// with useColumns the position is column xColumn and the value column
// yColumn (1-based), otherwise the first two numbers. A line without the
// columns asked for is passed over. False when the file cannot be opened.
bool ReadTwoColumnPoints(const std::string& fileName, bool useColumns, int xColumn, int yColumn,
                         std::vector<TTwoColumnPoint>& points);

// The value range of TwoColumnDataFileName; with useColumn the value is
// column `column`. Failed (and "error during assignment of file <name>")
// when it cannot be opened; an empty file leaves the range as it was.
void ReadTwoColumnDataFile(float& minValue, float& maxValue, bool& failed, bool useColumn, int column);

// Where the curve goes: the drawing area and the displayed distance range.
struct TTwoColumnFrame {
  int ImageHeight = 0;
  int DrawWidth = 0;
  int AxisMarginLeft = 0;
  int AxisMarginTop = 0;
  bool OwnPanel = false;
  bool Reverse = false;
  double DistanceStart = 0;
  double DistanceEnd = 0;
  bool ManualRange = false;
  float RangeMin = 0;
  float RangeMax = 0;
};

struct TTwoColumnCurve {
  float MinValue = 0;
  float MaxValue = 0;
  int Top = 0;
  int Height = 0;
  double ValueScale = 0;
  double PositionScale = 0;
  std::vector<TPoint> Points;
};

// Scales and kept pixels of the curve (the points outside the drawing width
// fall out; at most 65000 are kept).
TTwoColumnCurve ComputeTwoColumnCurve(const std::vector<TTwoColumnPoint>& points,
                                      const TTwoColumnFrame& frame);

// Draws TwoColumnDataFileName into image, when the profile is neither
// rotated nor flipped: ownPanel fills and frames the image first, drawAxis
// adds the value axis (none when all values are equal), reverse puts larger
// values higher. The frame comes from display window 1.
void PlotTwoColumnDataIntoImage(TImage& image, bool ownPanel, bool drawAxis, bool reverse, bool useColumns,
                                int xColumn, int yColumn);

// The pixels of a sampled curve: values[0..count-1] at origin + i *
// increment, the part start..end; empty unless end > start, increment > 0
// and more than one sample lies in the part. Samples outside the curve lie
// on the centre line.
std::vector<TPoint> TraceCurvePoints(const std::vector<float>& values, double origin, double start,
                                     double end, double increment, bool horizontal, bool oneSided,
                                     float maxAbs, int width, int height, int marginTop);

// Draws that curve into image with its title (at most 20 characters); with
// computeMax maxAbs becomes max |value| (halved when oneSided).
void PlotTraceIntoImage(const std::vector<float>& values, TImage& image, double origin, double start,
                        double end, double increment, bool horizontal, bool oneSided, bool computeMax,
                        float& maxAbs, const std::string& title, bool clearImage);

// With the display on: the curve over box 1 when it overlays the primary
// section, else into the strip (framed, with its value axis).
void DrawTwoColumnDataOfPrimary();
