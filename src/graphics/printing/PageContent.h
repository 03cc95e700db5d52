// What one printed page holds, in the order it is drawn: the traces of
// line 1 with its axes, depth axis, file name and comment, the general
// comment, the further lines in their panels (split or overlaid), the
// frame with the divider of two panels, and the colour bars. Texts go to
// the device as texts.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/printing/PrintPageLayout.h"

#include <string>

namespace platform {
class TPrintDevice;
}

struct TPageRun {
  TImage* Image = nullptr;
  float ScreenScale = 1;
  std::string FileTitle, SecondTitle;
  int Page = 1, PageCount = 1;
  // The depth axis and colour bars the run began with (a banner roll
  // prints them only on its last page).
  bool DepthAxis = false, ColorBars = false;
};

// False when a line could not be printed (its message is shown); the run
// then ends its document.
bool PrintPageContent(platform::TPrintDevice& printer, const TPrintPageLayout& layout,
                      const TPrintPageGeometry& first, const TPageRun& run);

// Depth per time unit of the depth axis: half the plot velocity in header
// units, 1 when the vertical unit is a length.
float PrintHalfVelocity();
