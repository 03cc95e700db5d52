// What the plot options dialog keeps beside its controls: the code of the
// window it serves, the pending-change flags that decide whether that window
// is redrawn, the settings that have no other home, the copies the 3D views
// take, and the table through which the display windows let the dialog
// redraw them. Plain routines over the plot settings live here too, so that
// code without the dialog (the amplitude-scale edits of other windows, the
// colour editing, tests) can use them. One instance, `PlotOptionsGlobals`;
// a test resets it with `PlotOptionsGlobals = TPlotOptionsGlobals{}`.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Codes of the window the dialog serves (`ActiveLayerShowWindow`).
inline constexpr std::int32_t kPlotCallerDataAnalysis = 1;
inline constexpr std::int32_t kPlotCaller3DInterpretation = 2;
inline constexpr std::int32_t kPlotCallerVelocityAnalysis = 3;
// A window without a profile display: ranges and increments are not taken.
inline constexpr std::int32_t kPlotCallerNoDisplay = 5;
inline constexpr std::int32_t kPlotCallerTravelTime = 6;
inline constexpr std::int32_t kPlotCallerModelling = 7;
inline constexpr std::int32_t kPlotCallerOther = 10;
inline constexpr std::int32_t kPlotCallerCodeCount = 11;

// Who opened the dialog: the Sender of TPlotOptions::FormShow.
enum class TPlotOptionsSender {
  PlotOptions,  // the dialog itself (its own Show)
  DataAnalysis, // the 2D window, its Options button, the print setup
  FileHeader,
  MultiFileHeader,
  TimeSlices, // passes the data import as Sender, as that tool always did
  DataImport,
  KorNmoForm,
  TravelTimeAnalysisForm,
  ModellingForm,
  Kor3DAnalysis,
  FixedArray3D_Form,
  GeometryProcessing,
};

// How the dialog redraws a window of one caller code. Each window fills its
// entry while it exists and clears it when it goes; an empty entry draws
// nothing.
struct TPlotOptionsCallerHooks {
  // The window's application palette recreated, selected and realised.
  std::function<void()> RecreateAppPalette;
  // The window's "Reset" (2D window: with the dialog as Sender, zoom kept;
  // travel-time and modelling windows: their plot reset).
  std::function<void()> Reset;
  // Replot with the current zoom.
  std::function<void()> Replot;
  // The vertical-scroll handler of display window n (2D window).
  std::function<void(int window)> VerticalScroll;
  // The 3D window's distortion-free option is checked.
  std::function<bool()> DistortionFree;
};

struct TPlotOptionsGlobals {
  // Code of the window served, set by FormShow.
  std::int32_t ActiveLayerShowWindow = kPlotCallerOther;

  // Pending changes, cleared together after every apply.
  bool PlotOptionsChanged = false;
  bool PlotGeometryChanged = false;
  bool PlotLayoutChanged = false;
  bool PlotVelocityChanged = false;
  // The fifth flag, that the colour column was edited, is
  // PaletteColourEditing.PaletteColorsChanged of the colour editing.

  // Velocity of the hyperbola adaptation (taken from the velocity edit).
  float AdaptationVelocity = 0;
  // Palette of the overlaid second line (1..50).
  std::int32_t OverlayPaletteIndex = 1;
  // Gap between data area and axes on paper, in cm ("no axis space": 0).
  float PrintAxisSpace = 0.1f;
  // "load from fileheader": item 1 sets the first, item 2 the second.
  bool PlotOptionsFromPrimaryFileHeader = true;
  bool PlotOptionsFromEachFileHeader = false;
  // Set by the 3D window while it has the dialog open.
  bool PlotOptionsFrom3DWindow = false;
  // A 3D volume is held in memory.
  bool Volume3DInRam = false;
  // "zoom sec.files": 0 "yes", 1 "no", 2 "x", 3 "y".
  std::int32_t SecondaryZoomBox = 0;
  // The boxes "individual scale" and "FlipYAxis only slices".
  bool IndividualScale = false;
  bool FlipYAxisOnlyTimeSlices = false;

  // What the 2D window's 3D views take when the dialog applies (code 1).
  bool Kor3DManualRange = false;
  bool Kor3DShowRightAxis = false;
  bool Kor3DShowAxis = true;
  float Kor3DAxisIncrementX = 0;
  float Kor3DAxisIncrementY = 0;
  float Kor3DAxisIncrementZ = 0;
  std::int32_t Kor3DPaletteIndex = 3;
  // The same for the 3D interpretation window (code 2).
  bool Scan3DManualRange = false;
  bool Scan3DShowRightAxis = false;
  bool Scan3DShowAxis = true;
  float Scan3DAxisIncrementX = 0;
  float Scan3DAxisIncrementY = 0;
  float Scan3DAxisIncrementZ = 0;
  std::int32_t Scan3DPaletteIndex = 3;

  // Redraw entries by caller code (0..10).
  std::array<TPlotOptionsCallerHooks, kPlotCallerCodeCount> CallerHooks{};

  // What the dialog reaches of other windows; unset entries do nothing
  // (a window that does not exist).
  // Writes the 2D window's adaptation-velocity edit (HypEdit1).
  std::function<void(const std::string& text)> SetAdaptationVelocityText;
  // Writes the 2D window's own velocity edit.
  std::function<void(const std::string& text)> SetDataAnalysisVelocityText;
  // The file-header editor exists and is visible.
  std::function<bool()> FileHeaderEditorVisible;
  // The 3D interpretation window exists; it shows its rotatable cube.
  std::function<bool()> ThreeDWindowExists;
  std::function<bool()> ThreeDCubeDisplay;
};

inline TPlotOptionsGlobals PlotOptionsGlobals;

// The caller's redraw entry for a code (unknown codes share the entry of
// code 0, which no window uses).
TPlotOptionsCallerHooks& PlotOptionsCallerHooks(std::int32_t callerCode);

// Keeps the clip range and the colour scale consistent. FromRange true (a
// min or max was entered): AmplitudeZeroLevel := middle of the range and,
// unless the half range is 0, PlotScale := 2048 / half range. FromRange
// false: nothing while PlotScale is 0; else the range that PlotScale and
// AmplitudeZeroLevel give (rounded to integers when it spans 100 or more).
void SyncPlotScaleAndClipRange(bool FromRange);

// "Fill:" items ("no", "positive", "negative", "colors", "pos./neg.") and
// the stored WiggleFillMode.
std::int32_t FillBoxItemOfMode(std::int32_t wiggleFillMode);
std::int32_t FillModeOfFillBoxItem(std::int32_t item);

// Point-mode scaling item (0 "XYScaledPlot", 1 "PixelPerSample",
// 2 "PixelsPerTrace") of the scaling flags, and the flags of an item.
std::int32_t PointmodeScaleItemOfFlags();
void SetPointmodeScaleFlags(std::int32_t item);

// "display split" item (0 vertical, 1 horizontal, 2 overlay, 3 none) of
// the split flags, and the flags of an item.
std::int32_t DisplaySplitItemOfFlags();
void SetDisplaySplitFlags(std::int32_t item);

// Manual axis increments into element 1 of the three increment arrays and
// copied to the windows 2..12.
void TakeManualAxisIncrements(float dx, float dy, float dz);
// The manual plot range into window 1 and copied to 2..12, each window's
// slot checked (its header read) as the plot does before drawing.
void TakeManualPlotRange(float yMin, float yMax, float xMin, float xMax);
// Every loaded slot back to the full range of its profile; unless the
// caller is the velocity analysis, the header of slot 1 is read again.
void ResetPlotRangesToFullExtent(std::int32_t callerCode);

// Step 4 of an apply: redraws the caller of the current code when an
// option changed (the caller code 5 is never redrawn).
void RedrawPlotOptionsCaller();
// The five pending-change flags cleared (the colour-column flag too).
void ClearPlotOptionChanges();
