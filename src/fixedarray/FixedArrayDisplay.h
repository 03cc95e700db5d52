// The display of the fixed-array viewer: its four views (current line,
// next line, transverse section, time slice) each plotted by the shared
// profile plot into its image with its palette and mode, the line overview
// and the cross lines that follow the cursor. The window owns the images
// and states which controls are set; everything drawn happens here.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/ScreenPlot.h"

#include <cstdint>
#include <string>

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
  // Layer-show mode: the second image hosts the layer show.
  bool LayerShowMode = false;
  // Pick mode shows 3D picks: the slice's clean picture with its picks is
  // TimeSliceImagePick.
  bool SlicePicksShown = false;
};

// The scroll bars of the line windows (HorScrollBar1 along the line,
// VerScrollBar1 in time): the plot reads their ranges for its scroll steps,
// the window shows them. The transverse section has bars of its own, which
// never scroll: it always shows all lines.
struct TFixedArrayScrollBars {
  TScrollBar Hor{0, 10, 0};
  TScrollBar Ver{0, 10, 0};
  TScrollBar TransverseHor{0, 10, 0};
  TScrollBar TransverseVer{0, 10, 0};
};
inline TFixedArrayScrollBars FixedArrayScroll;

// One view of window w (9 to 12) into its image from DataFileNames[w].
void PlotFixedArrayWindow(TFixedArrayImages& images, const TFixedArrayViewControls& controls, int w, bool redraw);
// Replots the views the flags name, then the cross lines (after a line or
// slice plot). Nothing while no lines are loaded.
void ReplotFixedArrayViews(TFixedArrayImages& images, const TFixedArrayViewControls& controls, bool redraw,
                           bool slice, bool transverse, bool line);
// Zoom and scroll of the line window (10) before the replot of every view
// that completes a view reset. With keepPosition the scroll offsets start
// from 0, the zoom factors are multiplied by xFactor and yFactor, and
// horPosition/verPosition are a distance and a time on the line; otherwise
// they are the offsets to keep. The bars get the ranges of the zoom; a view
// with nothing left to scroll shows its start. The second line takes window
// 10's offsets, the slice its offset along the line.
void PrepareFixedArrayView(TFixedArrayImages& images, const TFixedArrayViewControls& controls, bool keepPosition,
                           double verPosition, double horPosition, float yFactor, float xFactor);
// The offsets of windows 10 to 12 from the bars' positions; true when
// window 10's offset changed (then the views need a replot).
bool TakeFixedArrayHorScrollPosition();
bool TakeFixedArrayVerScrollPosition();
// Receiver x and y of the first and last visible trace of window 10 from
// the line's file into ShownLineStart/ShownLineEnd.
void ReadShownLineEnds(const std::string& dataFile);
// The first and last trace whose position lies in the shown section of the
// current line (its header loaded); false without traces or increment.
bool ShownTraceRange(std::int32_t& first, std::int32_t& last);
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
