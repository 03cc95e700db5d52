// The view state of the 3D window: which cuts are shown (x-cuts, y-cuts,
// time slices, the three at once), how (windows, one scrolled cut, cube),
// the geometry of a cut, the scroll axis with step and smoothing, the
// per-box ranges, the window combination and the window rectangles, and
// the read-outs of the last replot. The window writes its controls from
// here and back; the routines below derive the state from the loaded
// volume's header globals and never touch a control. One instance,
// `View3D`; `View3D = TView3DState{}` gives the state of a new window.
#pragma once
#include "datafile/RectRoutines.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class T3DCutKind { XCuts, YCuts, Slices };

inline constexpr int kMax3DWindows = 25;

struct TView3DState {
  // Presentation: windows, scroll or cube (one of them).
  bool ThreeDDisplayMode1 = false; // "Windows"
  bool ThreeDDisplayMode2 = true;  // "Scroll"
  bool ThreeDCubeMode = false;     // "3D-cube"
  // Cut kind (one of them) and the xyz view on top.
  bool ThreeDXCutsMode = true;
  bool ThreeDYCutsMode = false;
  bool ThreeDSlicesMode = false;
  bool ThreeDXYZCutsMode = false;

  // Cut geometry.
  std::int32_t CutWidthPoints = 0, CutHeightPoints = 0, CutCount = 0;
  double CutHorizontalIncrement = 0, CutVerticalIncrement = 0;
  double CutHorizontalLength = 0, CutVerticalLength = 0;
  // Scroll axis: cut k lies at ScrollOrigin + (k - 1) * ScrollIncrement.
  double ScrollOrigin = 0, ScrollStart = 0, ScrollEnd = 0, ScrollIncrement = 0;
  std::int32_t CutStep = 1, CutSmoothing = 1;
  std::int32_t PreviousCutStep = 1, LastScrollPosition = 0;
  // The display interpolation factors handed to the renderer.
  std::int32_t CutInterpolationX = 1, CutInterpolationY = 1;

  // Per box (1..3) and, with 2D lines in windows, per file (1..25).
  std::array<double, kMax3DWindows + 1> BoxXStart{}, BoxXEnd{}, BoxYStart{}, BoxYEnd{}, BoxXOrigin{}, BoxYOrigin{};

  // Windows mode.
  std::int32_t WindowCount = 1, WindowColumns = 1, WindowRows = 1;
  std::array<TRect, kMax3DWindows + 1> WindowRects{};
  std::int32_t WindowWidth = 0, WindowHeight = 0, WindowOffsetX = 0, WindowOffsetY = 0;
  // 0 numbering by rows, 1 by columns ("SortGroup1"); window names shown.
  std::int32_t ThreeDSorting = 0;
  bool ThreeDShowName = false;

  bool ViewVerticalAxisIsTime = true;
  bool ViewAxesBothDistance = false;
  bool TimeSliceInAdditionActive = false;

  // Read-outs and statistics of the last replot.
  std::string CutPositionText, CutDepthText;
  std::array<double, kMax3DWindows + 1> WindowCutCoordinate{};
  std::int32_t CurrentWindowIndex = 1;
  double CutMeanAbs = 0, CutMin = 0, CutMax = 0;
  std::array<float, 4> BoxMeanAmplitude{};
  bool ImageHoldsWindows = false;
  float ZoomFractionXStart = 0, ZoomFractionXEnd = 1, ZoomFractionYStart = 0, ZoomFractionYEnd = 1;

  // Layout.
  std::int32_t ViewAreaWidth = 0, ViewAreaHeight = 0, ViewChromeHeight = 0;
  std::int32_t LastViewAreaWidth = 0, LastViewAreaHeight = 0;
  std::int32_t AxisMarginLeft = 0, AxisMarginRight = 0, AxisMarginTop = 0, AxisMarginBottom = 0;
  double XYZAxisStartX = 0, XYZAxisStartY = 0, XYZAxisStartZ = 0;
  double XYZAxisIncrementX = 0, XYZAxisIncrementY = 0, XYZAxisIncrementZ = 0;
  bool SavedShowDepthAxis = false;
  bool XYZDistortionWarningShown = false;

  // Guards of handlers that setting a control from code would raise.
  bool TrackBar2ChangeEnabled = true;
  bool DistortionFreeClickEnabled = true;

  // Window life.
  bool Kor3DSetupPending = true;
  std::int32_t LastActivatedWindow = 0;
  bool ManualZoomArmed = false;
  // "&Amplitudes": the cursor read-out names the amplitude.
  bool ShowAmplitudes = false;
  float ManualZoomX = 1, ManualZoomY = 1;
};

inline TView3DState View3D;

T3DCutKind Current3DCutKind();
void Set3DCutKind(T3DCutKind kind);

// True for lines along X across Y ("X"/"Y", any case) and for lines along
// Y across X ("Y"/"X").
bool LinesAreXY();
bool LinesAreYX();

// The cut geometry, the scroll axis and box `box`'s ranges of the current
// cut kind from the header globals of the loaded volume (the table of the
// set-up), with ScrollEnd, ScrollOrigin and the cut lengths derived.
void Compute3DCutGeometry(std::int32_t box);

// The set-up over loaded 2D lines (no volume in memory): cut k is line k
// (scroll start and increment 1), a cut holds the most traces and samples
// of any line; smoothing 1 and the presentation's first step.
void Compute2DLinesGeometry(std::int32_t lineCount, std::int32_t maxTraces, std::int32_t maxSamples, bool windowsMode);

// The order of the loaded 2D lines: item 1 ("const.coord.") and item 2
// ("prof.coord.") by the line's key ascending, an exchange sort that swaps
// only when the later key is strictly smaller (keys as 32-bit floats);
// any other item by name.
void Sort2DLineFiles(std::vector<std::string>& files, std::int32_t item, const std::vector<float>& keys);

// The step a set-up starts with: 1 in the scroll and cube presentations,
// else 1 up to 25 cuts and cutCount div 25 + 1 beyond.
std::int32_t Default3DCutStep(std::int32_t cutCount, bool windowsMode);

struct T3DTrackRange {
  std::int32_t Min = 1, Max = 1;
};
// The scroll bar's range in steps of CutStep over ScrollStart..ScrollEnd.
T3DTrackRange Compute3DTrackRange();
// The position that shows the same cut after the step changed.
std::int32_t Rescaled3DTrackPosition(std::int32_t position, std::int32_t previousStep, std::int32_t step);

// Windows shown in the windows mode (at most 25) and the cut of window k.
std::int32_t Windows3DCount();
std::int32_t Window3DCutNumber(std::int32_t k);

// "3/2" -> 3 columns, 2 rows. An empty text, or parts that are not whole
// numbers, give 1 x 1 (a typed text never raises).
void ParseWindowCombination(const std::string& text, std::int32_t& columns, std::int32_t& rows);

struct T3DRangeCaptions {
  const char *XStart, *XEnd, *YStart, *YEnd, *ScrollStart, *ScrollEnd;
};
T3DRangeCaptions RangeLabelCaptions(T3DCutKind kind, const std::string& dataTypeName);

// The info line above the boxes: the first one of a set-up (all cuts, one
// increment) or the final one (the shown cuts at the step). secondFile: the
// name of the second file when it is shown, else empty.
std::string View3DInfoLine(bool final, const std::string& fileName, const std::string& secondFile);

// The smoothing and step edits: a non-empty text gives its integer; 0, a
// negative number or a text that is no integer gives 1 and sets rewrite.
// An empty text keeps `current`.
std::int32_t Parse3DCutCount(const std::string& text, std::int32_t current, bool& rewrite);

// One zoom step of the scroll presentation: x 1.1 or x 0.9, never below 1.
float Step3DZoom(float zoom, bool increase);

// A track bar of the xyz view moved from `edit` to `position`: a single
// step goes on by stepRange - 1 in the same direction (clamped to the bar).
std::int32_t XYZTrackPosition(std::int32_t edit, std::int32_t position, std::int32_t stepRange, std::int32_t minimum,
                              std::int32_t maximum);

// The step that shows at most 25 windows over the typed scroll range.
std::int32_t ScrollRangeCutStep(double scrollStart, double scrollEnd, double increment);

// Where the other two cuts of the xyz view cross a cut of `kind`, in that
// cut's horizontal and vertical axes: xCutAt, yCutAt and sliceAt are the
// coordinates of the shown x-cut, y-cut and slice on their scroll axes.
struct T3DCutCrossing {
  double Horizontal = 0, Vertical = 0;
};
T3DCutCrossing XYZCutCrossing(T3DCutKind kind, double xCutAt, double yCutAt, double sliceAt);
