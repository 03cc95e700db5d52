// The model image of the modelling window: the shown range and its pixel
// scales, the one redraw every change of the model ends in (clean the
// model, flat top, points outside the range, layers as lines with the
// actual one in red, points as crosses, parameter labels, the reflector
// adaptation bar, axes in metres or feet), and the zoom rectangle and
// scroll bars that move the shown range.
#pragma once
#include "modelling/ModelRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCanvas;
class TImage;

struct TModelImageGlobals {
  // The model range of the panel and the part of it shown.
  float ModelXMin = 0, ModelXMax = 0, ModelZMin = 0, ModelZMax = 0;
  float ZoomXMin = 0, ZoomXMax = 0, ZoomZMin = 0, ZoomZMax = 0;
  std::int32_t PlotAreaWidth = 0, PlotAreaHeight = 0;
  std::int32_t AxisMarginLeft = 0, AxisMarginTop = 0, AltitudeAxisWidth = 0;
  float XPerPixel = 0, ZPerPixel = 0, ModelXPerPixel = 0, ModelZPerPixel = 0;
  float HorScrollStep = 0, VerScrollStep = 0;
  // The view menu's ticks.
  bool ShowPoints = true, ShowLayers = true, ShowParameters = false;
  // "adapt reflector" down and enabled: the bar of MODEL\ADAPTATION.REP.
  bool ShowAdaptationBar = false;
  // "show additional models" and "show 1D models" with the files chosen
  // for them: the models dotted, each in its layer-show colour, the 1D
  // models as crosses with their velocities at their positions.
  bool ShowAdditionalModels = false, Show1DModels = false;
  std::vector<std::string> AdditionalModelFiles, OneDModelFiles;
  // Space increment of the ray tracing (half a bin around each position).
  float RaySpaceIncrement = 0;
  // Set by a redraw that found no range to draw (all four values 0).
  bool Skipped = false;
  // Draws what lies under the layers (an additional raster) into the plot
  // area (left, top, width, height) after the picture was cleared.
  std::function<void(TCanvas& c, int left, int top, int width, int height)> DrawUnderlay;
};

inline TModelImageGlobals ModelImage;

// Pixel of a model position in the shown range.
int ModelPixelX(float x);
int ModelPixelZ(float z);

// Redraws image from the model. Nothing at all when the panel range is all
// zeros. checkBounds removes points outside the range (with the warning);
// refreshTable refreshes the point table when the flat top changed it.
void DrawModelLayers(TImage& image, TModelRecord& m, bool checkBounds, bool refreshTable, bool newBitmap);
// The model into a canvas of the given plot size and margins.
void DrawModellingImage(TCanvas& c, TModelRecord& m, int plotWidth, int plotHeight, int top, int right,
                        int left);
// The grey bar of the reflector adaptation report (at most 50,000 entries
// are read). Nothing when the file is missing or every count is 0.
void DrawAdaptationBar(TCanvas& c, const std::string& reportFile, int plotHeight, int top, int left);

// The additional models dotted over the plot (each file loaded into
// Modelling.AdditionalModel), the k-th in layer-show colour k (black beyond
// 100), as lines with "model&layers"; files that cannot be read are passed
// over.
void DrawAdditionalModels(TCanvas& c, const std::vector<std::string>& files);
// The 1D models: at each file's position a cross at the depth of every
// layer top (odd node i) in layer-show colour (i + 1) / 2 (black beyond
// 100) with its velocity 10 pixels right of it.
void Draw1DModels(TCanvas& c, const std::vector<std::string>& files);

// The label text of a parameter value: 0, 1, 2, 3 or 5 decimals by size.
std::string ModelLabelText(float v);

// The zoom rectangle from pixel corners (any order); false when it has no
// width or height (the range then stays).
bool ZoomToRectangle(int x1, int y1, int x2, int y2);

struct TModelScrollBars {
  std::int32_t HorMax = 0, HorPosition = 0, VerMax = 0, VerPosition = 0;
};
// Ranges and positions of the two bars for the shown range (minimum 0);
// a bar whose range is 0 gets the step 0.
TModelScrollBars ModelScrollBarsForZoom(std::int32_t scrollSize);
// A bar released at position: the shown range moves, its size kept.
void ScrollModelHorizontally(std::int32_t position);
void ScrollModelVertically(std::int32_t position);
// The shown range becomes the model range.
void ResetModelZoom();
