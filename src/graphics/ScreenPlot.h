// The screen plot of one profile into the image of one display window: the
// view geometry of the window at its zoom and scroll position, the trace
// pass (TracePass.h), and the composition with palettes, flips, markers,
// axes and colour bar (PlotComposition.h). An incremental scroll shifts the
// image already drawn and renders only the strip the shift exposes. The
// per-window state lives in DisplayWindows (indexed by the window number).
#pragma once
#include "graphics/Canvas.h"

#include <functional>
#include <string>
#include <vector>

class TDIBSurface;
class TPalette;

// What the plot reads and sets of a window's scroll bar.
struct TScrollBar {
  int Min = 0;
  int Max = 100;
  int Position = 0;
};

// The parameters of one PlotProfile call.
struct TPlotProfileRequest {
  TImage* Image = nullptr;
  // The data area of the last rendering; the source of incremental
  // scrolls. It may be left with a zero dimension.
  TBitmap* ProfileBitmap = nullptr;
  TScrollBar* HorScrollBar = nullptr;
  TScrollBar* VerScrollBar = nullptr;
  bool DrawAxes = true;
  // Colour mapping by an explicit amplitude range.
  bool UseRange = false;
  float RangeMin = 0;
  float RangeMax = 0;
  // Colour bar into ColorBarImage (windows 1 and 7 only).
  bool ShowColorBar = false;
  bool KeepScrollPosition = false;
  // Compose only: the bitmap is copied and axes and colour bar redrawn.
  bool ReuseBitmap = false;
  // Clear: incremental scroll.
  bool FullReplot = true;
  bool ReadHeader = true;
  // Install the display settings stored with the profile.
  bool DecodeDisplaySettings = false;
  float OverviewYMax = 0, OverviewYMin = 0, OverviewXMax = 0, OverviewXMin = 0;
  int WindowNumber = 1;
  std::string DataFileName;
  // The records of DataFileName as the file holds them, when its writer
  // still has them: the trace pass takes its traces from here instead of
  // reading them back (the three-component colours read the file).
  const std::vector<unsigned char>* Records = nullptr;
  TImage* OverviewImage = nullptr;
  TImage* ColorBarImage = nullptr;
  // The application palette and the two palette surfaces of point mode.
  const TPalette* Palette = nullptr;
  TDIBSurface* WorkSurface = nullptr;
  TDIBSurface* DisplaySurface = nullptr;
  // Called when the display surface gets a new size, so that the window can
  // size its control alike.
  std::function<void(int width, int height)> DisplaySurfaceResized;
};

// The window's data rectangle being drawn: whole bitmap (0, 0, width,
// height) or the exposed strip of a scroll; its extents count inclusively
// (right - left + 1 columns).
struct TPlotDataRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

void PlotProfile(TPlotProfileRequest& Request);

// Full view geometry of window w for the image and bitmap (margins, bitmap
// size, visible distances, times, traces and samples, units per pixel).
void PrepareProfileImage(TImage& Image, TBitmap& ProfileBitmap, TScrollBar* HorScrollBar,
                         const std::string& DataFileName, int WindowNumber, bool KeepScrollPosition,
                         TScrollBar* VerScrollBar);
// Geometry of an incremental scroll; NeedsFullPlot is set when the shift
// cannot be done incrementally.
void PrepareScrolledProfileImage(TImage& Image, TBitmap& ProfileBitmap, TScrollBar* HorScrollBar,
                                 int WindowNumber, bool KeepScrollPosition, bool& NeedsFullPlot,
                                 TScrollBar* VerScrollBar);

// Time t on the sample grid of the current header (negative times one
// sample lower than rounding alone gives).
double SnapToSampleGrid(double t);
// Whether the profile is drawn in point mode.
bool IsPointMode();
