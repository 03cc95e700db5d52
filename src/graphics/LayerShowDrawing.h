// Drawing a layer show: its boundary times as lines over the profile in the
// source window, and the layer image in the target window with depth
// downwards, one line per boundary in its colour, thickness and dash,
// optionally filled with the colour of each layer's base, with a legend of
// the layer names. At most one record is read per pixel column, entered by
// seeking, so a long layer show costs what the screen is wide.
#pragma once
#include "graphics/Canvas.h"
#include "interpretation/LayerShowFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// What the host window's controls say about the drawing.
struct TLayerShowDrawOptions {
  bool ShowPicks = true;           // "show picks": time lines over the profile
  bool UseLayerColors = true;      // "use colors": time lines in layer colours
  std::int32_t LegendPosition = 0; // 0 above image, 1 upper left, 2 lower left
  bool Fill = false;               // "fill layers"
  bool FillWithVelocities = false;
  std::string VelocityText; // the host's velocity edit
  std::string LegendPrefix; // "" = no legend
  std::int32_t LegendRows = 3;
  std::int32_t LegendSize = 10;
  bool CloseFile = true;
  bool DistAxis = true; // "dist.axis": the distance axis labelled
  bool Grid = false;    // "grid": grid lines over the layer image
  // "view 1.-4." or "2. line/lay" down: the boxes share the profile's top
  // margin, so the layer images line up with the profiles.
  bool KeepTopMargin = false;
  // The profile whose trace markers go onto the layer image (its header
  // loaded); empty: no markers.
  std::string MarkerDataFile;
  // With "fill layers" and "with velocities": draws the velocity section
  // behind the boundaries into the freshly cleared layer image, in the
  // target window's distance and depth frame (the host knows its slots).
  std::function<void(TImage& layers, int target)> VelocityBackground;
};

struct TLayerShowDrawResult {
  std::array<bool, kLayerShowLayers + 1> LayerPresent{}; // [1..100]
  std::int32_t LayerTopMargin = 0;
  std::int64_t RecordsRead = 0;
};
inline TLayerShowDrawResult LayerShowDrawing;

// Draws name into profile (window source) and layers (window target), and
// copies both onto their work images. Every failure is shown and sets error;
// a velocity of 0 or less stops before anything is drawn.
void DrawLayerShow(const std::string& name, TImage& profile, TImage& profileWork, TImage& layers,
                   TImage& layersWork, int source, int target, bool& error, TLayerCodeTableFile& codes,
                   const TLayerShowDrawOptions& options);

// The axes of the layer image: distances along the top at LayerTopMargin -
// 5, depths along the left, and with the plot options' depth axis a depth
// or elevation axis on the right.
void DrawLayerShowAxes(TImage& layers, int source, int target, float depthFactor,
                       const TLayerShowDrawOptions& options);

// The fill of the layer image's data area: every run of background pixels
// takes the colour of the boundary pixel below it, which turns black; below
// the deepest boundary nothing changes.
void FillLayerShowColumns(TCanvas& canvas, int left, int right, int top, int bottom, TColor background);
