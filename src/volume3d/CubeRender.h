// `RenderCubeDisplay`: the loaded volume drawn as a rotated cube into an
// image of the 3D window — the outline and axes, the data on the front or
// back faces, on chosen cuts, on the scrolled cut or on every cut of one
// direction ("full"), with the corner notch of cube cutting, the shading
// pass of the full display, pick surfaces, cores and picks. The data are
// plotted once at 100 % (or smaller with the fill scale) into the 8-bit
// surface and stretched onto the magnified cube by one blit.
#pragma once
#include "volume3d/CubeCores.h"
#include "volume3d/CubePicks.h"
#include "volume3d/CubeRenderState.h"

#include <memory>
#include <string>
#include <vector>

class TPalette;
struct TImageEffects;
struct TCubeAxisTexts;

struct TCubeRenderRequest {
  TImage* Image = nullptr;
  TDIBSurface* Surface = nullptr;
  std::unique_ptr<TPalette>* AppPalette = nullptr;
  // The colour bar's image (drawn when the controls ask for it).
  TImage* ColorBarImage = nullptr;
  // The volume plotted when no processed volume is present, and the two
  // volumes the plot modes choose from when one is.
  const T3DSmallIntArray* Volume = nullptr;
  const T3DSmallIntArray* Volume3D = nullptr;
  const T3DSmallIntArray* Volume3DWork = nullptr;
  bool ProcessedVolumeValid = false;
  bool ThreeDShowSlices = false;
  // Pick codes of the pick surfaces (0 where there is none).
  const T3DSmallIntArray* PickSurfaceVolume = nullptr;
  bool VolumeInRam = false;
  // The image could not be sized for the scroll box (its own message shown).
  bool ImageSizeFailed = false;
  std::int32_t Window = 1;
  bool Interactive = true, OutlineOnly = false;
  TCubeControls Controls;
  TCubeGrid3D Grid;
  const TCubeAxisTexts* Axes = nullptr;
  const TImageEffects* Effects = nullptr;
  bool EffectsOn = false;
  bool EffectsRestrictToFrontFaces = false;
  // The picks drawn on the visible surface when the controls ask for them
  // (Grid and the cube controls are filled in by the render).
  TCubePickInput Picks;
  // The cores, drawn when the controls ask for them.
  TCubeCoreInput Cores;
};

struct TCubeRenderResult {
  // The data pass ran (false: outline only, no volume, or refused).
  bool DataDrawn = false;
  // The buffers would not fit: "bitmap too big - decrease plot size".
  bool Refused = false;
  // Cuts of the full display plotted before a cancel.
  std::int32_t CutsPlotted = 0;
  // Line pieces of the cores drawn (in front of the data).
  std::int32_t CorePieces = 0;
  std::vector<std::string> MemoLines;
};

inline constexpr const char* kCubeBitmapTooBigMessage = "bitmap too big - decrease plot size";

void RenderCubeDisplay(const TCubeRenderRequest& request, TCubeRenderResult& result);

// The drawn faces as polygons, black pen; white, or with shaded grey by depth.
void DrawCubeFacePolygons(TCubeRenderContext& c, bool shaded);

// The shading pass's shades from the depth buffer (cells 2..W' x 2..H') and
// their filter; returns the maximum the colours are scaled by.
float ComputeCubeShades(TCubeRenderContext& c);
