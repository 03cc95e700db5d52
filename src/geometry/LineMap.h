// The plan view of a project's lines (the line-choice window's map): which
// lines are listed and chosen, how their ends are read from the parameter
// files or from the receiver positions of their traces, the coordinate
// range and its pixel mapping, the drawing onto a canvas, and the choice of
// lines by a click or a check. The window (windows/geometry/IntChoiceForm)
// keeps its lists and options here and shows them.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kMaxMapLines = 3000;
// The range before any line was read.
inline constexpr double kUnsetMapMinimum = 1e20;
inline constexpr double kUnsetMapMaximum = -1e20;

// What the window's check boxes say while the map is read and drawn.
struct TLineMapOptions {
  bool UseTraceHeaderCoordinates = false;
  // "z-coord. as sec.coor.", taken only while the line-position panel shows.
  bool UseZCoordinates = false;
  bool ProfileLinePanelVisible = false;
  bool ShowShotPositions = false;
  bool CrossholeMode = false;
  bool ShowMarkers = false;
  bool ShowAllCoordinates = false;
  bool UseLineparts = false;
  bool ViewAsPoints = false;
  bool ShowFilenames = false;
  bool DistortionFree = false;
  bool ShowPicks = false;
  bool PickInterpolation = false;
  // "show other lines" of the line-position view is down.
  bool ShowOtherLines = false;
  // "use layershow colors" of the line-position view: line n in layer-show
  // colour n (beyond the 100th the colours start again).
  bool UseLayerShowColors = false;
  // The fixed-array viewer's "contour lines": only these (its first and
  // last line) are drawn whole, every other line by its end traces (empty:
  // every line whole).
  std::vector<std::string> ContourLines;
  // "manual scaling" with the six edits of the coordinate-scaling box.
  bool ManualScaling = false;
  double ManualXMin = 0, ManualYMin = 0, ManualXMax = 0, ManualYMax = 0;
  float ManualDx = 0, ManualDy = 0;
};

struct TLineMapState {
  std::int32_t LineChoiceMode = 1;
  std::int32_t LineChoiceMaxLines = 2;
  std::int32_t ProfileLineCount = 1;
  // Put in front of every name of the input list; ends with "/".
  std::string LineDirectory;
  // The input list (names) with its check marks, and the chosen lines
  // (full names) of OutputListBox.
  std::vector<std::string> InputLines;
  std::vector<bool> InputChecked;
  std::vector<std::string> ChosenLines;
  std::int32_t ChosenLineCount = 0;
  // Lines read into the map: line n (1-based) has its horizontal start at
  // n-1, end at 3000+n-1, vertical start at 6000+n-1, end at 9000+n-1.
  std::int32_t MapLineCount = 0;
  std::vector<double> ProjectLineEnds = std::vector<double>(4 * kMaxMapLines, 0.0);
  // Per line: 0 not in the plane, -1/-2/-3 listed along X/Y/Z, +1/+2/+3
  // chosen.
  std::vector<std::int32_t> LineStates = std::vector<std::int32_t>(kMaxMapLines, 0);

  double MapXMin = kUnsetMapMinimum, MapYMin = kUnsetMapMinimum;
  double MapXMax = kUnsetMapMaximum, MapYMax = kUnsetMapMaximum;
  double FullMapXMin = kUnsetMapMinimum, FullMapYMin = kUnsetMapMinimum;
  double FullMapXMax = kUnsetMapMaximum, FullMapYMax = kUnsetMapMaximum;
  double MapXUnitsPerPixel = 0, MapYUnitsPerPixel = 0;
  std::int32_t MapMarginLeft = 0, MapMarginRight = 0, MapMarginTop = 0, MapMarginBottom = 0;
  std::string MapHorizontalAxis = "X", MapVerticalAxis = "Y";
  float MapAxisStepX = 0, MapAxisStepY = 0;
  bool ZeroTraceCoordinatesFound = false;
  // The distance unit of the last line read, for the axis titles.
  std::string DistanceDimension = "METER";

  TotalLineGraphRecord MapPicks;
  std::int32_t MapPickCount = 0;

  TLineMapOptions Options;
};

inline TLineMapState LineMap;

// Horizontal start, horizontal end, vertical start, vertical end of line n.
double& LineHStart(std::int32_t n);
double& LineHEnd(std::int32_t n);
double& LineVStart(std::int32_t n);
double& LineVEnd(std::int32_t n);

// The parameter file and data file of a listed name: "…D??" (a raw "DAT")
// gives "PAR"/"DAT", every other name its last letter as "R"/"T".
void MapLineFileNames(const std::string& name, std::string& parameterFile, std::string& dataFile);

// Reads the parameter file of a listed name (LineDirectory in front) into
// the header globals without a message; gives its data file. False when
// the parameter file cannot be read.
bool ReadMapLineHeader(const std::string& name, std::string& dataFile);

// The data files of a project folder for "show all lines": names matching
// filter whose last letter is "T" and whose extension fits the folder
// (rawFolder: DAT; else a processed extension), in name order.
std::vector<std::string> ListLinesOfFolder(const std::string& directory, const std::string& filter,
                                           bool rawFolder);

// A range value still at its unset mark.
bool MapRangeUnset(const TLineMapState& map);

// Reads the listed lines (the first 3000), computes the range with its 5 %
// margin (and the distortion-free stretch for a plot of plotWidth x
// plotHeight), and marks the chosen ones. With reset the chosen list is
// emptied first. Lines outside the plane leave the input list in modes
// other than 3, 7 and 8. The header globals are as before afterwards.
void UpdateLineMapLines(bool reset, int plotWidth, int plotHeight);

// The pick projections (modes 4 and 6) draw no lines; mode 6, the
// travel-time window's, spans receivers and shots of the current picks
// (ActualPicks). The range is also the full range; an axis without extent
// gets 1 on either side.
bool IsPickProjectionMode(std::int32_t mode);
void SetPickProjectionRange();

// Takes the manual range and increments when "manual scaling" is on.
void ApplyManualCoordinateScaling();

// Pixel of a map position within the rectangle (top, left, plot height).
TPoint MapPixel(double x, double y, int top, int left, int plotHeight);
// Map coordinates of a screen pixel.
void MapCoordinatesOfPixel(int px, int py, double& x, double& y);
// "xc: …" / "yc: …" value text: |v| > 1000 two decimals, |v| > 10 three,
// else five.
std::string FormatCursorCoordinate(double value);

// The measure of a map point to line n (smaller is nearer).
double LineDistanceToPoint(std::int32_t n, double x, double y);
// Lines whose four end values all equal those of line n.
std::int32_t CountCoincidentLines(std::int32_t n);
std::vector<std::int32_t> ListCoincidentLines(std::int32_t n);

// A click at map point (x, y) in "set" or "remove" mode along the direction
// letter d. Returns the coincident lines when the click hit several lines
// with identical ends (the choice is then left to the caller's box), else
// an empty list.
std::vector<std::int32_t> ChooseLineAtPoint(std::int32_t maxLines, double x, double y, char d, bool setMode,
                                            bool removeMode);
// The check of input entry i changed to checked in "set"/"remove" mode.
void InputLineCheckChanged(std::int32_t i, bool checked, bool setMode, bool removeMode);
// Removes chosen entry i (0-based) and unmarks its lines.
void RemoveChosenLine(std::int32_t i);

// Draws the map (axes, lines, end marks, trace-header paths, markers,
// picks) onto canvas with the map rectangle. onDataFileError is told the
// name of a data file that cannot be opened, which ends the drawing.
void PaintLineMap(TCanvas& canvas, int top, int left, int plotHeight, int plotWidth);

// A mark at a map position: one pixel for size 1, else a diagonal cross.
void DrawMapPosition(TCanvas& canvas, TColor color, double x, double y, int size);

// The trace sample step of a drawn trace-header path.
std::int32_t MapTraceSampleStep(std::int32_t traceCount, bool showAllCoordinates);

// Hands the chosen lines to the 2D window's slots (mode 1): slots 1..4,
// DisplayedLineCount and ShowSecondLine.
void HandChosenLinesToDataAnalysis();
