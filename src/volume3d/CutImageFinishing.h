// The finishing passes of a cut image after its data are drawn: the axis
// bands and axes (with the depth axis and the elevation mode), the
// overlays that need nothing of the window but their switches (isolines of
// the cut, model contours, the symbol file, the crossing cuts of the xyz
// layout), the colour bar and the frame. The window's own overlays (picks,
// cores) go through hooks it sets; unset, they are left out.
#pragma once
#include "datafile/RectRoutines.h"
#include "volume3d/CutViewHelpers.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCanvas;
class TImage;

struct TCutFinishRequest {
  TImage* Image = nullptr;
  TRect DataRect;
  // Data-area width and height of SizeCutImage.
  std::int32_t DataWidth = 0, DataHeight = 0;
  std::int32_t AxisMarginLeft = 0, AxisMarginRight = 0, AxisMarginTop = 0, AxisMarginBottom = 0;
  std::int32_t CutImageOffsetX = 0, CutImageOffsetY = 0;
  double ViewXStart = 0, ViewXEnd = 0, ViewYStart = 0, ViewYEnd = 0;
  float XUnitsPerPixel = 1, YUnitsPerPixel = 1;

  TCutView View = TCutView::Slice;
  // The three cuts of the xyz layout are shown (its button is down).
  bool XyzCutsLayout = false;
  // Vertical values shown as ElevationReference - v (not for slices).
  bool ElevationMode = false;
  double ElevationReference = 0;
  // Axis increments of the window, in and out (0: chosen by the axis).
  float AxisIncrementX = 0, AxisIncrementY = 0;
  // The manual depth-axis increment (used when positive and the plot
  // options take manual increments).
  float AxisIncrementZ = 0;

  // The cut in memory for its isolines (column u, row k at
  // CutValues[(u - 1) * CutRowStride + k - 1]); in file mode the data file.
  bool FromFile = false;
  std::string DataFileName;
  const std::int32_t* CutValues = nullptr;
  std::int32_t CutRowStride = 2048;
  std::int32_t ColumnCount = 0, RowCount = 0;
  double CutHorizontalStart = 0, CutHorizontalIncrement = 1;
  double CutVerticalStart = 0, CutVerticalIncrement = 1;

  // Model contours (menu item and the model block), drawn in slices of
  // ordinary data and in y-cuts of FD snapshots.
  bool ShowModelContours = false;
  const std::vector<std::uint8_t>* Model = nullptr;
  // The user's symbol file (menu item and name).
  bool ShowSymbols = false;
  std::string SymbolFileName;
  // The track point of the xyz layout in this view's axes.
  double TrackHorizontal = 0, TrackVertical = 0;

  // The colour bar beside the cut (menu item and its image).
  bool ShowColorBars = false;
  TImage* ColorBarImage = nullptr;

  // The window's picks and cores, drawn between the axes and the isolines.
  std::function<void(TCanvas&)> DrawPicks;
  std::function<void(TCanvas&)> DrawCores;
  // The image effects window holds the picture: it is not shown again here.
  bool EffectsDown = false;
};

// An upward y axis outside the xyz layout puts the horizontal axis into the
// bottom band (in the xyz layout it stays at the top).
bool CutAxisAtBottom(bool flipYAxis, bool xyzCutsLayout);

// Runs the passes in their order on the request's image (and colour-bar
// image) and repaints them. Axis increments come back in the request.
void FinishCutImage(TCutFinishRequest& request);
