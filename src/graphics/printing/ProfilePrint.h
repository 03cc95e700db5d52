// The print of the profile the 2D window shows: the checks of the run, the
// conversion of print scales into axis lengths, the print job on the
// current printer (platform/PrintDevice.h) and the page with the data, the
// frame, the file name and the comments. A size-only run prints nothing and
// leaves the total size and page count of the layout.
#pragma once
#include <functional>
#include <string>

class TBitmap;
class TImage;

// What the print takes from the window above it.
struct TProfilePrintHooks {
  // The rendered data area of line w as the window shows it; null: none.
  std::function<const TBitmap*(int line)> DisplayedData;
  // The palette box and plot scale shown again after a run that printed
  // further lines with their own plot options.
  std::function<void()> RefreshPaletteAndPlotScale;
  // Replot at full extent after a run that reached its page loop.
  std::function<void()> ReplotFullExtent;
};
inline TProfilePrintHooks ProfilePrintHooks;

// The layout of the last run (cm, pages).
struct TPrintLayoutResult {
  float PrintTotalWidth = 0, PrintTotalHeight = 0;
  int PrintPageCount = 0;
};
inline TPrintLayoutResult PrintLayout;

void PrintProfile(TImage& image, bool showColorBars, const std::string& fileTitle, bool withHeaderBoxes,
                  bool sizeOnly, int legendPosition, int screenDataWidth, const std::string& secondTitle);

// "use current zoom": the plot ranges of windows 1..4 become the sections
// they show; with the layer show window 2 takes window 1's. The run puts
// the full ranges back at its end.
void ApplyCurrentZoomToPlotRanges();

// The message of the first check the current settings fail, or empty.
std::string FirstFailedPrintCheck(bool sizeOnly);

// "korvex output", or the file title upper-cased after its last separator
// with ",", ".", "/" and ":" as "_".
std::string PrintJobTitle(const std::string& fileTitle, bool fromFileName);
