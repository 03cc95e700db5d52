// How the 2D window changes the zoom of its boxes and sets the scroll bars
// to match: GenerateNewPlotScaleAndPlotData multiplies the zoom factors,
// gives the bars their new ranges and positions and redraws the boxes; the
// rectangle zoom (armed by ManualZoom1Click, ended by the mouse-up in box 1)
// and the smooth-zoom track bar end there or act on the factors directly.
// Also the palette choice box, the plot-scale field and the split buttons
// of the tool panel, and the small Plot, File and Help commands that open
// other dialogs.
#pragma once
#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TPlotScaleZoomGlobals {
  // Zoom factors saved when the rectangle or smooth zoom starts.
  float ManualZoomX = 1;
  float ManualZoomY = 1;
  // Rectangle zoom armed: the next drag in box 1 selects the new range.
  bool ManualZoomActive = false;

  // Tool-panel controls this unit sets; the window shows them.
  // "enable manual zoom" (SpeedButton9) and "switch between pointmode and
  // wigglemode" (SpeedButton21) pressed.
  bool SpeedButton9 = false;
  bool SpeedButton21 = false;
  // The plot-scale field.
  std::string PlotscaleEdit;
  // The palette choice box: one item per palette, and its text.
  std::vector<std::string> PredefinedPalettesItems;
  std::string PredefinedPalettesText;
  // Visible split buttons and the one shown pressed.
  bool FourSplit1Visible = false;
  bool FourSplit2Visible = false;
  bool OverlaySplitVisible = true;
  bool NoSplitVisible = true;
  TSplitCommand PressedSplitButton = TSplitCommand::NoSplit;
  // The layer-show colour entry of the tool panel: the chosen code
  // (LayerShowColorEdit, 1..100), the font colour of its colour button and
  // its "thick" and "dash" boxes.
  std::int32_t LayerShowColorEdit = 1;
  std::uint32_t LayerShowColorA = 0;
  bool LayerShowThickA = false;
  bool LayerShowDashA = false;
};

inline TPlotScaleZoomGlobals PlotScaleZoom;

// What this unit needs of other windows; the window sets them, unset they
// are left out.
struct TPlotScaleZoomServices {
  // Saves the zoom at once ("keep" down after a rectangle zoom).
  std::function<void()> SaveZoomValues;
  // Shows the plot options dialog for the 2D window.
  std::function<void()> ShowPlotOptions;
  // Runs the project-directory dialog and the about box modally.
  std::function<void()> RunProjectDirectory;
  std::function<void()> RunAboutBox;
};

inline TPlotScaleZoomServices PlotScaleZoomServices;

// --- the arithmetic ---

// Zoom of the boxes 2..4 while box 1 zooms, by the plot options' "zoom
// sec.files": 0 "yes" follows in both axes, 1 "no" in neither, 2 "x" in
// distance, 3 "y" in time.
void SecondaryZoomFactors(std::int32_t choice, float& zoomX, float& zoomY);
bool SecondaryFollowsDistance(std::int32_t choice);
bool SecondaryFollowsTime(std::int32_t choice);

// Scroll-bar maximum for a zoom factor: ScrollSize x zoom, rounded.
std::int32_t ZoomScrollMax(float zoom);

// The zoom rectangle between press and release: the upper-left corner
// (the right one with FlipXAxis, the lower one with FlipYAxis) and its size.
struct TZoomRectangle {
  std::int32_t CornerX = 0;
  std::int32_t CornerY = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
TZoomRectangle ZoomRectangleOf(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Factors that make the rectangle fill the data area of an image of the
// given size (the margins of DisplayWindows left out).
void ZoomRectangleFactors(const TZoomRectangle& r, std::int32_t imageWidth, std::int32_t imageHeight,
                          float& rhelpx, float& rhelpy);

// Smooth-zoom factor of a track-bar position: (position + 50) x 0.02.
float TrackBarZoomFactor(int position);

// Prepares the view of one window (the shown section and its scroll steps
// for the bars' new ranges).
using TPrepareWindowView = std::function<void(int window)>;
// Steps 2 to 8 of a zoom change on the boxes' bars and offsets: new factors
// (with newActValues), bar ranges, views prepared by prepare, and the bars
// and offsets put where (actX, actY) asks: with newActValues the data
// position that becomes the upper-left corner of box 1, else the offsets to
// restore. Boxes 2 to 4 follow by "zoom sec.files".
void UpdateZoomAndScroll(float rhelpx, float rhelpy, float actX, float actY, bool newActValues,
                         const TPrepareWindowView& prepare);

// --- the window's commands ---

// Applies a zoom change and redraws every shown box.
void GenerateNewPlotScaleAndPlotData(float rhelpx, float rhelpy, float ActX, float ActY,
                                     bool GenerateNewActValues, int WindowNumber);

// Plot > "&ManualZoom" and "enable manual zoom": arms the rectangle zoom.
void ManualZoom1Click();
// End of a drag with the zoom armed, at the release pixel (x, y) of box 1:
// erases the rubber rectangle and zooms into it when it has a size; the
// armed state ends either way. False when no zoom drag was running.
bool ZoomRectangleMouseUp(std::int32_t x, std::int32_t y);

// Plot > "&SmoothZoom" and the track bar.
void SmoothZoom1Click();
void TrackBar1Change(int position);

// Refills the palette choice box (after the palette table changed).
void ActualizePredefinedPalettes();
// The palette box (unless called from the plot options' automatic scale),
// the plot scale and the split buttons.
void ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender sender);

// Shows the colour, thickness and dash of layer-show code LayerShowColorEdit.
void ShowLayerShowColorEntry();

// Plot > "&Options", File > "&ProjectDir", Help > "&About".
void Options1Click();
void ProjectDir1Click();
void AboutClick();
