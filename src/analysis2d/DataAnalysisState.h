// The state of the 2D data-analysis window `TDataAnalysis`: its four display
// boxes and everything the loading, drawing, layout, zoom and scroll routines
// of the window keep between calls. The window holds no state of its own
// beyond its Qt controls; those mirror this struct (the window copies a
// box's picture to the screen and its scroll bars follow the values here),
// so the routines run and are tested without a window. One instance,
// `DataAnalysisState`; a test resets it with
// `DataAnalysisState = TDataAnalysisState{}`.
//
// Values the window shares with other units are not repeated here; they
// stay where the plot engine and the settings file read them:
// - the data file of each slot: `Header.DataFileNames` (datafile/FileHeader.h);
// - `DisplayedLineCount` and the split flags `HorizontalSplit`,
//   `VerticalSplit`, `OverlaySplit`: `DisplayWindows` (model/DisplayWindows.h);
// - `ShowSecondLine`, `ZoomX`, `ZoomY`, `WindowScaleX3D`, `WindowScaleY3D`,
//   `Rotate90Degree`, `PixelsPerTraceMode`: `PlotSettings` (model/PlotSettings.h);
// - `RecentFiles` and the window size: `Settings.DataAnalysis`, the name
//   filters `FileNameFilter`, `SecondFileNameFilter` and the fonts:
//   `Settings` (model/Settings.h); `CompactEdition` is
//   `Settings.CompactLayout`, `CrossholeLayout` is `Settings.CrossholeLayout`
//   and `CrossholeTestMode` is `Settings.CrossholeFromModuleMenu`;
// - `StartupImportFormat` and `StartupFileKind`: `MainWindowState`
//   (model/StartupGlobals.h: `SelectedImportFormatCode`, `CommandLineOpenMode`);
// - the per-window view arrays (`WindowActXStart`, `PlotYMin`, scroll
//   offsets, pixel scales): `DisplayWindows`.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/ScreenPlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kDataAnalysisBoxCount = 4;

// The control (or window) whose event runs a shared handler: the handlers of
// the window choose their path by it, and other windows pass one of these to
// select a path.
enum class TDataAnalysisSender {
  None,
  // Open commands of the File menu: primary line, secondary line, 1.-4. line.
  rohdata1,
  procdata1,
  procdatafilter1,
  rohdata2,
  procdata2,
  procdatafilter2,
  rohdata14,
  procdata14,
  procdatafilter14,
  // The interactive line choice of the map window (it has set the names).
  IntChoiceForm,
  // Replots: full extent (menu item and its button), current zoom.
  Reset1,
  SpeedButton10,
  Plot1,
  SpeedButton6,
  // Batch-print load, import result, a recent-file entry.
  print1,
  import1,
  RecentFile,
  // Other windows and controls that call in.
  PlotOptions,
  PlotOptionsAutoScale,
  N1DFilter1,
  StaticCorrectionmuting1,
  PredefinedPalettes,
  DataImport,
  SpeedButton24,
  // The boxes' images (a click handed to a dialog; Image1 also ends a
  // dialog's point list) and the window itself.
  Image1,
  Image2,
  Image3,
  Image4,
  DataAnalysis,
};

// Where the loaded line crosses a line of another box: receiver x and y of
// the trace, its box (slot) and its trace number within the file.
struct CrossingPoint {
  double X = 0;
  double Y = 0;
  std::int32_t Slot = 0;
  std::int32_t Trace = 0;
};

// The info line above a box ("File1 Info" .. "File4 Info").
struct TInfoLabel {
  std::string Caption;
  bool Visible = false;
  int Left = 0;
  int Top = 0;
  int Width = 0;
};

// One display box n (1..4): `Image<n>`, its work copy `Image<n>Work` (the
// clean picture the mouse handlers restore overlays from), `Image<n>Info`,
// the colour bar (`ColorBarsImage` for box 1, `ColorBarsImage<n>` else), the
// scroll bars `HorScrollBar<n>` and `VerScrollBar<n>`, and the place of the
// image in the window.
struct TDataAnalysisBox {
  std::unique_ptr<TImage> Image = std::make_unique<TImage>();
  std::unique_ptr<TImage> Work = std::make_unique<TImage>();
  std::unique_ptr<TImage> ColorBar = std::make_unique<TImage>();
  TInfoLabel Info;
  TScrollBar HorScrollBar;
  TScrollBar VerScrollBar;
  bool HorScrollBarVisible = false;
  bool VerScrollBarVisible = false;
  bool ImageVisible = false;
  bool ColorBarVisible = false;
  int Left = 1;
  int Top = 0;
  // Place of the colour bar (its size is ColorBar's).
  int ColorBarLeft = 0;
  int ColorBarTop = 0;
};

// Controls of the window whose state the routines read; the window keeps
// them in step (a menu item's checked state, a speed button's down state).
struct TDataAnalysisControls {
  // View > "&FileInfo": the info label above each box.
  bool ImageInfo1 = true;
  // Plot > "show crossing points": crossings of the loaded lines.
  bool crossingpoints1 = false;
  // The percentages of boxes 2..4 (`ManScaling2`..4) under the plot
  // options' "individual scale" (PlotOptionsGlobals, as every plot option).
  std::array<float, kDataAnalysisBoxCount + 1> ManScaling{0, 100, 100, 100, 100};
  // "keep" (`SpeedButton20`): saved zoom values are applied again.
  bool SpeedButton20 = false;
  // Which lines "next"/"prev." step: "1/2." (`SpeedButton22`) the primary
  // and the further lines shown, "2." (`SpeedButton23`) only the further
  // lines; neither down, only the primary. At most one is down.
  bool SpeedButton22 = false;
  bool SpeedButton23 = false;
  // Captions of the repeat-open buttons: `SpeedButton8` (primary
  // processed), `SpeedButton24` (primary raw / import), `SpeedButton25`
  // (secondary line).
  std::string SpeedButton8Caption = "proc";
  std::string SpeedButton24Caption = "raw";
  std::string SpeedButton25Caption = "raw";
  // The smooth-zoom track bar `TrackBar1`.
  bool TrackBar1Enabled = false;
  bool TrackBar1Visible = false;
  int TrackBar1Position = 0;
  // The working-info label of the status panel.
  std::string WorkingInfo;
  bool WorkingInfoVisible = false;
  // The start picture `Image0`, hidden as soon as data are shown.
  bool Image0Visible = true;
  // `NoSplit` pressed (compact layout).
  bool NoSplit = false;
  // "reset 3D picks" of the pick panel: 3D picks are emptied on an open.
  bool PickUse3DResetPicks = false;
  // `SpeedButton10` (replot at full extent) and `SpeedButton6` (replot
  // with the current zoom) shown pressed while their replot runs.
  bool SpeedButton10Down = false;
  bool SpeedButton6Down = false;
  // File > "create mpeg file" (a movie is recorded) and View > "gps map".
  bool creatempegfile1 = false;
  bool gpsmap1 = false;
  // Picking is on (`SpeedPick` down), and View > "show xyz-traceheader
  // coordinates" is checked.
  bool SpeedPick = false;
  bool ShowXyzCoordinates = false;
};

struct TDataAnalysisState {
  // Boxes 1..4 at [1..4]; [0] unused.
  std::array<TDataAnalysisBox, kDataAnalysisBoxCount + 1> Boxes{};
  // Off-screen bitmap of each box (`BoxBitmaps`[1..4]), created by
  // SetInitialValues, sized by the layout, filled by the plot engine; a
  // bitmap marked new gets its size at the next layout.
  std::array<std::unique_ptr<TBitmap>, kDataAnalysisBoxCount + 1> BoxBitmaps{};
  std::array<bool, kDataAnalysisBoxCount + 1> BoxBitmapIsNew{};
  // Plot cache handed to the plot engine; invalid after a reset.
  std::unique_ptr<TBitmap> CachedPlotBitmap;
  bool CachedPlotValid = false;

  // Scaling or window size changed: the "Plot" replot prepares the view anew.
  bool PlotRebuildRequested = false;
  // The modelling window was active: the next activation replots.
  bool ReplotOnActivate = false;
  // The plot found receiver x = y = 0 on every plotted trace of slot 1.
  bool ReceiverGeometryAllZero = false;

  // Crossings between the loaded lines; 0 = not computed for this open.
  // CrossingPointsComputed tells "none found" from "not computed", so that
  // lines without crossings are not searched again at every replot.
  std::int32_t CrossingPointCount = 0;
  std::vector<CrossingPoint> CrossingPoints;
  bool CrossingPointsComputed = false;

  // Trace of slot 1 shifted in time by the mouse, and its shifts.
  std::int32_t MoveTraceNumber = 1;
  float MoveTraceShift = 0;
  float MoveTracePreviousShift = 0;

  // Drag state of the mouse gestures: the press pixel, the last drag pixel
  // (0 after a finished zoom or line), the distance and time of the press,
  // and whether a rectangle, line or trace move is being dragged.
  std::int32_t MouseDownX = 0;
  std::int32_t MouseDownY = 0;
  std::int32_t MouseMoveX = 0;
  std::int32_t MouseMoveY = 0;
  double MouseDataX = 0;
  double MouseDataY = 0;
  bool RangeDragActive = false;

  // "secondraw", "secondproc" or "secondprocf".
  std::string LastSecondOpenMode;
  // 1: an import result becomes the primary line, else the secondary line.
  std::int32_t ImportTargetSlot = 1;

  // Height of the window chrome plus the visible tool panels, and the plot
  // area of the last layout.
  std::int32_t ToolPanelsHeight = 0;
  std::int32_t LastPlotAreaHeight = 0;
  std::int32_t LastPlotAreaWidth = 0;
  // Client width and height of the window as the layout sees them.
  std::int32_t WindowWidth = 0;
  std::int32_t WindowHeight = 0;

  // What each slot was drawn with (display windows 1..4).
  std::array<double, kDataAnalysisBoxCount + 1> WindowProfileStart{};
  std::array<float, kDataAnalysisBoxCount + 1> WindowTraceIncrement{};
  std::array<float, kDataAnalysisBoxCount + 1> WindowTimeIncrement{};
  // Mean absolute amplitude (x 10) of each slot's file, for normalised and
  // automatically scaled plots.
  std::array<float, kDataAnalysisBoxCount + 1> WindowMeanAmplitude{};

  // Palette of slot 2 when it is drawn over box 1. The primary line's is
  // the plot options' Kor3DPaletteIndex: one number, whichever of the
  // dialog, the palette box or a 3D window chose it last.
  std::int32_t SecondLinePaletteIndex = 1;
  // Display settings the 3D windows hand over at activation. They set
  // Kor3DBlockPending when they wrote the block; the 2D window takes the
  // block over once, so a setting changed in the plot options is not
  // overwritten by a stale block at the next activation.
  bool Kor3DBlockPending = false;
  bool Kor3DManualRange = false;
  bool Kor3DShowRightAxis = false;
  bool Kor3DShowAxis = true;
  std::array<float, 3> Kor3DAxisIncrements{};
  // Code of the window activated last (10 = this window).
  std::int32_t LastActivatedWindow = 0;

  // Layer shows drawn in box 1 and box 3.
  std::string LayerShowFileName;
  std::string SecondLayerShowFileName;

  // Plot mode, plot scale, wiggle scale and wiggle fill mode of box 1 while
  // each file's header gives the plot options of an overlay: kept from the
  // drawing of box 1 until the overlaid boxes are drawn.
  std::string SavedPlotMode = "Pointmode";
  float SavedPlotScale = 1;
  float SavedWiggleScale = 0;
  std::int32_t SavedWiggleFillMode = 50;

  // A scroll is being drawn: the info labels wait.
  bool ScrollInProgress = false;
  // Picks are drawn over the boxes.
  bool PickDrawingEnabled = true;

  // 256-entry application palette of the window's drawing surface, and
  // the two 8-bit surfaces of point-mode plots (`Dpb1`, `dpbHelp1`).
  std::unique_ptr<TPalette> AppPalette;
  std::unique_ptr<TDIBSurface> DisplaySurface;
  std::unique_ptr<TDIBSurface> WorkSurface;

  // The adjust-trace-gain mode, and whether its menu item is enabled (data
  // formats 2 and 3 only).
  bool AdjustTraceGainMode = false;
  bool adjusttracegain1Enabled = false;

  // The open dialog `OpenFileDialog1` as the load commands set it up, and
  // the names it returned (full paths).
  // Filter is "caption|patterns" pairs joined by "|"; FilterIndex (from 1)
  // is the pair shown first and, after the dialog, the pair chosen.
  struct TOpenFileDialog {
    std::string InitialDir;
    std::string Filter;
    bool AllowMultiSelect = false;
    std::int32_t FilterIndex = 1;
    std::vector<std::string> Files;
    // A title of its own for one question ("" the dialog's own).
    std::string Title;
  } OpenFileDialog1;

  TDataAnalysisControls Controls;

  // The line in hand came from an instrument file opened with the compact
  // layout's "load": "Enter Geometry_Processing menu" then opens the
  // geometry and processing panel instead of the header editor.
  bool LineFromInstrumentImport = false;
  // Set while "load" runs its import.
  bool ImportFromLoadButton = false;
  // Filter index of the "load" dialog (1..10; 0 = none chosen yet).
  std::int32_t LoadFilterIndex = 0;
};

inline TDataAnalysisState DataAnalysisState;

// Box n (1..4) of the window.
inline TDataAnalysisBox& DataAnalysisBox(int n) {
  return DataAnalysisState.Boxes[static_cast<std::size_t>(n)];
}

// What the routines need of the window itself. The window sets these when
// it is created and clears them when it goes; unset, the routines carry on
// without a window (tests, start-up).
struct TDataAnalysisHooks {
  // The window that set these (another 2D window may replace it).
  const void* Owner = nullptr;
  // Runs the open dialog on DataAnalysisState.OpenFileDialog1 and returns
  // the modal result (mrOk with Files filled when files were chosen).
  std::function<int()> ExecuteOpenFileDialog;
  // The controls show the state again (pictures, labels, scroll bars).
  std::function<void()> SyncControls;
  // The recent-file entries of the File menu follow Settings.DataAnalysis.
  std::function<void()> RebuildRecentFileMenu;
  // Width in pixels of a text in the font of the info labels.
  std::function<int(const std::string& text)> InfoLabelTextWidth;
  // Whether the window is visible.
  std::function<bool()> WindowVisible;
  // The repeat-open button (open by the last way; in the compact and
  // crosshole layouts the instrument-file load), with the button pressed.
  // Filled by the unit of the file buttons; unset, nothing opens.
  std::function<void(TDataAnalysisSender sender)> SpeedButton8Click;
  // One slide of the movie being recorded (File > "create mpeg file").
  std::function<void()> MovieSlide;
};

inline TDataAnalysisHooks DataAnalysisHooks;
