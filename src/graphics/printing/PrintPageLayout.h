// Where a profile print goes on the paper: the bands of the axes and the
// comment, the total size, and the division of a profile into pages, by
// page blocking (a given profile length per page) or automatically when
// the profile at its axis length is wider than the page; then, for every
// page, the profile range it shows and its data rectangle.
#pragma once
#include "datafile/RectRoutines.h"
#include "graphics/printing/PrinterMetrics.h"

// The run's values the layout depends on: colour bars (one for the
// printout or one a panel), the left axis (off on banner pages after the
// first) and the lines printed. A layer show filled "with velocities" gives
// its velocity section a colour bar of its own.
struct TPrintLayoutOptions {
  bool ShowColorBars = false, SeveralColorBars = false, LeftAxis = true, VelocityLayerShow = false;
  int LinesToPrint = 1;
};
inline TPrintLayoutOptions PrintLayoutOptions;

struct TPrintPageLayout {
  TPrintMargins Margins; // cm of the bands; the layout origin in pixels
  float TotalWidth = 0, TotalHeight = 0;
  int PageCount = 1;
  // Profile length of one page (distance units) and its axis length (cm).
  float PageBlockLength = 0, PageXLength = 0;
  std::int32_t PageWidthPx = 0;
  bool Divided = false;
  // Band of the colour bar at the right or below the panels (cm).
  float ColorBarWidth = 0, ColorBarHeight = 0;
};

// A print is divided into at most this many pages.
inline constexpr int kMaxPrintPages = 9999;
inline constexpr const char* kPrintXLengthMessage = "print size in x-direction <= 0 - abort";
inline constexpr const char* kPrintYLengthMessage = "print size in y-direction <= 0 - abort";
inline constexpr const char* kTooManyPrintPagesMessage =
    "print size in x-direction needs more than 9999 pages - enter a longer profile length / page or a shorter "
    "x-axis length";

// The layout of a print of a profile maxXRange long (distance units).
// A layout that cannot be printed shows its message and gives false; the
// centred borders it set already keep their values.
bool ComputePrintLayout(float maxXRange, TPrintPageLayout& layout);

// Page p (1..PageCount): the profile range xMin + (p - 1) * block to one
// block and half a trace increment on, the last page shortened to what is
// left of the profile, and its data rectangle in printer pixels.
struct TPrintPageGeometry {
  float XStart = 0, XEnd = 0;
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  // The sheet's layout rectangle of the page (frame, texts).
  std::int32_t LayoutLeft = 0, LayoutTop = 0, LayoutWidth = 0, LayoutHeight = 0;
};
TPrintPageGeometry PrintPageGeometry(const TPrintPageLayout& layout, int page, float xMin, float xMax);

// The data rectangle of line w (2..) beside, below or over that of line 1:
// side by side with the horizontal split, stacked with the vertical one,
// two by two for more than two lines without either, and on line 1's
// rectangle for an overlaid second line.
TRect PrintLineRect(const TPrintPageLayout& layout, const TPrintPageGeometry& first, int line);
