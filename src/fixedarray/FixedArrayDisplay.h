// The display of the fixed-array viewer: its four views (current line,
// next line, transverse section, time slice) each plotted by the shared
// profile plot into its image with its palette and mode, the line overview
// and the cross lines that follow the cursor. The window owns the images
// and states which controls are set; everything drawn happens here.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>

// The images of the viewer: each view with its hidden work copy (the plot
// without the overlays that follow the mouse).
struct TFixedArrayImages {
  TImage ProfileImage1, ProfileImage1Work;
  TImage ProfileImage2, ProfileImage2Work;
  TImage TransverseImage, TransverseImageWork;
  TImage TimeSliceImage, TimeSliceImageWork, TimeSliceImagePick;
  TImage ProfileOverview;
  TImage ProfileViewColorBarsImage;
};

// The controls the display looks at.
struct TFixedArrayViewControls {
  // "nr. of profiles" and the slice track bar.
  std::int32_t LineNumber = 1;
  std::int32_t SliceNumber = 1;
  bool ShowSecondProfile = false;
  bool ShowTransverseProfile = false;
  bool ShowColorBars = false;
  bool ViewCrossLines = true;
  // The point/wiggle switch is down (wiggle mode) and "only transverse".
  bool WiggleButtonDown = false;
  bool WiggleOnlyTransverse = true;
};

// One view of window w (9 to 12) into its image from DataFileNames[w].
void PlotFixedArrayWindow(TFixedArrayImages& images, const TFixedArrayViewControls& controls, int w, bool redraw);
// Replots the views the flags name, then the cross lines (after a line or
// slice plot). Nothing while no lines are loaded.
void ReplotFixedArrayViews(TFixedArrayImages& images, const TFixedArrayViewControls& controls, bool redraw,
                           bool slice, bool transverse, bool line);
// The line overview: one row per line, the visible part of the current line
// marked red (the next line green with the second profile shown). height is
// the room the control panel leaves for it.
void DrawLineOverview(TImage& overview, const TFixedArrayViewControls& controls, int width, int room);
// The cross lines at the cursor distance, the cursor time and the current
// line's cross position, over the clean plots of the work images.
void DrawCrossLines(TFixedArrayImages& images, const TFixedArrayViewControls& controls);
// The palette of a window made active (its colour tables and the
// application palette of the plot).
void RealizeFixedArrayPalette(std::int32_t paletteIndex);
